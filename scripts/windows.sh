#!/usr/bin/env bash
# Cross-builds Halvesk for 64-bit Windows with MinGW-w64: halvesk.exe (the
# window, linked with a static Qt that scripts/qt-mingw.sh builds once) and
# halvesk-cli.exe, each one .exe that needs only Windows' own DLLs. Then, under
# wine: the platform layer's Windows tests, the window's tests (offscreen), and
# the command-line tool's end-to-end tests, the same ones the Linux build runs.
# Last it makes the installer (NSIS) and the portable zip, and checks under
# wine that the installer installs silently and the uninstaller removes what
# it installed. Everything lands in build-win/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
install_packages g++-mingw-w64-x86-64 libz-mingw-w64-dev wine nsis zip imagemagick librsvg2-bin

# The static Qt for MinGW-w64: built on the first run (about an hour on two
# cores), reused after.
bash "$ROOT/scripts/qt-mingw.sh"
qt_version="$(dpkg-query -W -f='${Version}' qt6-base-dev)"
qt="${HALVESK_QT_MINGW:-${XDG_CACHE_HOME:-$HOME/.cache}/halvesk/qt6-mingw-${qt_version%%+*}}"

# The libpng halvesk-cli.exe writes its texture pages with: built once too.
bash "$ROOT/scripts/libpng-mingw.sh"
png="${HALVESK_PNG_MINGW:-${XDG_CACHE_HOME:-$HOME/.cache}/halvesk/libpng-mingw-$(dpkg-query -W -f='${Version}' libpng-dev | sed 's/-.*//')}"

# The libsamplerate imported WAV files are resampled with: built once too.
bash "$ROOT/scripts/samplerate-mingw.sh"
sr="${HALVESK_SAMPLERATE_MINGW:-${XDG_CACHE_HOME:-$HOME/.cache}/halvesk/samplerate-mingw-$(dpkg-query -W -f='${Version}' libsamplerate0-dev | sed 's/-.*//')}"

# The libcsv recipes are read with: built once too.
bash "$ROOT/scripts/csv-mingw.sh"
csv="${HALVESK_CSV_MINGW:-${XDG_CACHE_HOME:-$HOME/.cache}/halvesk/csv-mingw-$(dpkg-query -W -f='${Version}' libcsv-dev | sed 's/-.*//')}"

# The Linux build holds the end-to-end tests that drive the .exe.
build_tree build
win="$ROOT/build-win"
# A tree configured before it knew of Qt starts again.
if [ -f "$win/CMakeCache.txt" ] && ! grep -q "^QT_CHAINLOAD_TOOLCHAIN_FILE" "$win/CMakeCache.txt"; then
  rm -rf "$win"
fi
cmake -S "$ROOT" -B "$win" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DPNG_LIBRARY="$png/lib/libpng16.a" -DPNG_PNG_INCLUDE_DIR="$png/include" \
  -DSAMPLERATE_LIBRARY="$sr/lib/libsamplerate.a" -DSAMPLERATE_INCLUDE_DIR="$sr/include" \
  -DCSV_LIBRARY="$csv/lib/libcsv.a" -DCSV_INCLUDE_DIR="$csv/include"
cmake --build "$win" -j "$(nproc)"

export WINEPREFIX="$win/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export SDL_AUDIODRIVER=dummy
if [ ! -d "$WINEPREFIX" ]; then wineboot -i >/dev/null 2>&1 || true; fi
quiet() { "$@" 2> >(grep -v '^ALSA lib' >&2); }
exe="$win/halvesk-cli.exe"
levels="$(cd "$ROOT/.." && pwd)/shared/levels"

echo "== The Windows platform layer, under wine"
(cd "$win" && quiet wine ./windows_platform_test.exe)

echo "== The window's tests, offscreen, under wine"
# Wine lays the window out larger than Linux does (its fonts come out at
# about twice the size): the offscreen screen is made as large as a desktop
# that holds such a window, instead of the plugin's 800 by 800. Wine passes
# no QT_QPA_PLATFORM on, so the test main takes it from a name of its own.
printf '{"screens": [{"name": "wine", "x": 0, "y": 0, "width": 2560, "height": 1600, "logicalDpi": 96}]}\n' >"$win/offscreen.json"
(cd "$win" && HALVESK_TEST_PLATFORM="offscreen:configfile=offscreen.json" quiet wine ./principal_test.exe)
# Every test folder is removed again, settings file and all.
left="$(find "$WINEPREFIX/drive_c" -maxdepth 4 -type d -name 'halvesk-test-*' | head -3)"
if [ -n "$left" ]; then echo "test folders were left behind: $left" >&2; exit 1; fi

echo "== halvesk-cli.exe end to end, under wine"
HALVESK_CLI="$exe" HALVESK_CLI_RUNNER=wine quiet "$ROOT/build/cli_test"
for script in check_test cues_test; do
  (cd "$win" && quiet cmake -DCLI="$exe" -DRUNNER=wine -DLEVELS="$levels" -P "$ROOT/tests/cli/$script.cmake")
done

echo "== The installer and the portable zip"
version="$(sed -n 's/^project(Halvesk VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")"
setup="$win/halvesk-setup-$version.exe"
makensis -V2 -DVERSION="$version" -DBUILD="$win" -DOUTFILE="$setup" "$ROOT/packaging/halvesk.nsi"
stage="$win/zip/Halvesk"
rm -rf "$win/zip" "$win/halvesk-win64.zip"
mkdir -p "$stage"
cp "$win/halvesk.exe" "$exe" "$win/trresources.lst" "$win/soundnames.lst" "$win/effectnames.lst" "$win/Readme.txt" "$stage/"
# The settings file beside the programs keeps the copy portable.
printf '; Halvesk keeps its settings here while this file lies beside halvesk.exe.\r\n' >"$stage/halvesk.ini"
(cd "$win/zip" && zip -qr9 "$win/halvesk-win64.zip" Halvesk)

echo "== The installer under wine: a silent install, then the uninstaller"
target='C:\Program Files\Halvesk'
installed="$(quiet winepath -u "$target")"
quiet wine "$setup" /S && wineserver -w
for f in halvesk.exe halvesk-cli.exe trresources.lst soundnames.lst effectnames.lst Readme.txt uninstall.exe; do
  [ -f "$installed/$f" ] || { echo "The installer left out $f" >&2; exit 1; }
done
menu="$(quiet winepath -u 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs')"
[ -f "$menu/Halvesk.lnk" ] || { echo "The installer made no Start-menu entry" >&2; exit 1; }
quiet wine "$installed/halvesk-cli.exe" --version
quiet wine "$installed/uninstall.exe" /S && wineserver -w
if [ -e "$installed" ] || [ -e "$menu/Halvesk.lnk" ]; then
  echo "The uninstaller left files behind" >&2
  exit 1
fi
if quiet wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Halvesk' >/dev/null 2>&1; then
  echo "The uninstaller left its entry in Apps" >&2
  exit 1
fi

ls -l "$win/halvesk.exe" "$exe" "$setup" "$win/halvesk-win64.zip"
echo "Halvesk for Windows passed its tests under $(wine --version)"
