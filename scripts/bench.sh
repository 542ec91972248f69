#!/usr/bin/env bash
# Builds and runs the speed and memory benchmarks, then prints every goal's
# ratio in one table: each subject beside its baseline, measured in the same
# run. Needs no display and no sound device.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

export QT_QPA_PLATFORM=offscreen
export SDL_AUDIODRIVER=dummy

build_tree build
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
"$ROOT/build/level_bench" --benchmark_repetitions=7 --benchmark_report_aggregates_only=true >"$out/level" 2>&1
"$ROOT/build/cli_bench" >"$out/cli" 2>&1
"$ROOT/build/start_bench" >"$out/start" 2>&1
"$ROOT/build/folder_bench" --benchmark_enable_random_interleaving=true >"$out/folder" 2>&1
"$ROOT/build/sound_table_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true >"$out/sounds" 2>&1
"$ROOT/build/bank_bench" >"$out/bank" 2>&1

echo
echo "== Level load and save (level_bench) =="
sed -n '/^Ratios/,$p' "$out/level"
echo
echo "== Command-line tool (cli_bench) =="
sed -n '/^Ratios/,$p' "$out/cli"
echo
echo "== The window's start (start_bench) =="
sed -n '/^Ratios/,$p' "$out/start"
echo
echo "== A game folder's scan (folder_bench) =="
sed -n '/^Ratios/,$p' "$out/folder"
echo
echo "== The sound table (sound_table_bench) =="
sed -n '/^Ratios/,$p' "$out/sounds"
echo
echo "== The sound bank (bank_bench) =="
sed -n '/^Ratios/,$p' "$out/bank"
