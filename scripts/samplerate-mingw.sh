#!/usr/bin/env bash
# Builds, once, the libsamplerate the Windows build resamples imported WAV
# files with: Debian's own libsamplerate source (the version of the host's
# libsamplerate0-dev), static, for 64-bit Windows with Debian's MinGW-w64.
# The result lives outside the repository, in $HALVESK_SAMPLERATE_MINGW
# (default ~/.cache/halvesk/samplerate-mingw-<version>); when that folder is
# complete this script does nothing. Its include/ and lib/libsamplerate.a
# are what scripts/windows.sh hands to CMake.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
install_packages g++-mingw-w64-x86-64 dpkg-dev xz-utils

host_version="$(dpkg-query -W -f='${Version}' libsamplerate0-dev)"   # e.g. 0.2.2-3
upstream="${host_version%%-*}"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/halvesk"
prefix="${HALVESK_SAMPLERATE_MINGW:-$cache/samplerate-mingw-$upstream}"
stamp="$prefix/.halvesk-complete"
if [ -f "$stamp" ]; then
  echo "libsamplerate $upstream for MinGW-w64 is ready in $prefix"
  exit 0
fi

work="$cache/samplerate-mingw-build"
debian_source libsamplerate "$host_version" "$work"
src="$(find "$work" -maxdepth 1 -type d -name "libsamplerate-*" | head -1)"
[ -n "$src" ] || { echo "no libsamplerate source could be had" >&2; exit 1; }
echo "libsamplerate source: $src"
cmake -S "$src" -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF -DLIBSAMPLERATE_EXAMPLES=OFF -DLIBSAMPLERATE_INSTALL=ON
cmake --build "$work/build" -j "$(nproc)"
cmake --install "$work/build"
touch "$stamp"
rm -rf "$work"
echo "libsamplerate $upstream for MinGW-w64 is ready in $prefix"
