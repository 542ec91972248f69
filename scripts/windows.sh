#!/usr/bin/env bash
# Cross-builds the core and halvesk-cli.exe for 64-bit Windows with
# MinGW-w64 (static runtime: the .exe needs only Windows' own DLLs), then
# runs under wine the platform layer's Windows tests and the command-line
# tool's end-to-end tests, the same ones the Linux build runs. The .exe and
# its data files land in build-win/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
install_packages g++-mingw-w64-x86-64 libz-mingw-w64-dev wine

# The Linux build holds the end-to-end tests that drive the .exe.
build_tree build
cmake -S "$ROOT" -B "$ROOT/build-win" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release
cmake --build "$ROOT/build-win" -j "$(nproc)"

export WINEPREFIX="$ROOT/build-win/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export SDL_AUDIODRIVER=dummy
if [ ! -d "$WINEPREFIX" ]; then wineboot -i >/dev/null 2>&1 || true; fi
exe="$ROOT/build-win/halvesk-cli.exe"
levels="$(cd "$ROOT/.." && pwd)/shared/levels"

echo "== The Windows platform layer, under wine"
(cd "$ROOT/build-win" && wine ./windows_platform_test.exe 2> >(grep -v '^ALSA lib' >&2))

echo "== halvesk-cli.exe end to end, under wine"
HALVESK_CLI="$exe" HALVESK_CLI_RUNNER=wine "$ROOT/build/cli_test" 2> >(grep -v '^ALSA lib' >&2)
for script in check_test cues_test; do
  (cd "$ROOT/build-win" && cmake -DCLI="$exe" -DRUNNER=wine -DLEVELS="$levels" -P "$ROOT/tests/cli/$script.cmake" \
    2> >(grep -v '^ALSA lib' >&2))
done

ls -l "$exe"
echo "halvesk-cli.exe passed its tests under $(wine --version)"
