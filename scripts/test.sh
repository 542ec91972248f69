#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest: once in
# the normal build and once under the address and undefined-behaviour
# sanitizers. Needs no display and no sound device.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

export QT_QPA_PLATFORM=offscreen
export SDL_AUDIODRIVER=disk

build_tree build
(cd "$ROOT/build" && ctest --output-on-failure -j "$(nproc)")

build_tree build-sanitize -DHALVESK_SANITIZE=ON -DHALVESK_BUILD_BENCH=OFF
(cd "$ROOT/build-sanitize" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp" \
  ctest --output-on-failure -j "$(nproc)")
