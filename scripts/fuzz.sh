#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default
# 600), two at a time, on seeds from the fixture writer and the shared levels.
# Findings (crashes, hangs, leaks, out-of-memory) land in build-fuzz/findings/.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SECONDS_EACH="${1:-600}"
shift || true

missing=()
for pkg in clang libclang-rt-14-dev cmake make zlib1g-dev libsdl2-dev; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if ((${#missing[@]})); then
  SUDO=()
  if [ "$(id -u)" -ne 0 ]; then SUDO=(sudo); fi
  "${SUDO[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

BUILD="$ROOT/build-fuzz"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALVESK_FUZZ=ON \
  -DHALVESK_BUILD_UI=OFF -DHALVESK_BUILD_TESTS=OFF -DHALVESK_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)"

CORPUS="$BUILD/corpus"
FINDINGS="$BUILD/findings"
mkdir -p "$CORPUS" "$FINDINGS"
"$BUILD/fuzz_seeds" "$CORPUS"
LEVELS="$ROOT/../shared/levels"
if [ -d "$LEVELS" ]; then
  for f in "$LEVELS"/*.phd "$LEVELS"/*.tr2; do
    [ -e "$f" ] || continue
    cp "$f" "$CORPUS/fuzz_level_load/" 2>/dev/null || true
    chmod u+w "$CORPUS/fuzz_level_load/$(basename "$f")" 2>/dev/null || true
    { cat "$f"; head -c 49 /dev/urandom; } > "$CORPUS/fuzz_edits/$(basename "$f")"
  done
fi

targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(fuzz_level_load fuzz_edits fuzz_sfx_index fuzz_catalogue fuzz_playback fuzz_wav_import fuzz_embedded_data fuzz_sound_edits)
fi

run() {
  local t="$1"
  mkdir -p "$CORPUS/$t" "$FINDINGS/$t"
  local max_len=4096
  case "$t" in fuzz_level_load|fuzz_edits|fuzz_sound_edits) max_len=3000000 ;; esac
  (cd "$FINDINGS/$t" && "$BUILD/$t" "$CORPUS/$t" -max_total_time="$SECONDS_EACH" -max_len="$max_len" \
    -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 >"$FINDINGS/$t.log" 2>&1) || true
  echo "$t: $(grep -E '^stat::number_of_executed_units' "$FINDINGS/$t.log" | awk '{print $2}') runs," \
       "$(find "$FINDINGS/$t" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'leak-*' -o -name 'oom-*' \) | wc -l) findings"
}

jobs_max="$(nproc)"
for t in "${targets[@]}"; do
  while (( $(jobs -r | wc -l) >= jobs_max )); do sleep 1; done
  run "$t" &
done
wait
