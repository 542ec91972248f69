#!/usr/bin/env bash
# Builds, once, the libcsv the Windows build reads recipes with: Debian's
# own libcsv source (the version of the host's libcsv-dev), static, for
# 64-bit Windows with Debian's MinGW-w64. The library is its one C file.
# The result lives outside the repository, in $HALVESK_CSV_MINGW (default
# ~/.cache/halvesk/csv-mingw-<version>); when that folder is complete this
# script does nothing. Its include/csv.h and lib/libcsv.a are what
# scripts/windows.sh hands to CMake.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
install_packages gcc-mingw-w64-x86-64 dpkg-dev

host_version="$(dpkg-query -W -f='${Version}' libcsv-dev)"   # e.g. 3.0.3+dfsg-6
upstream="${host_version%%-*}"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/halvesk"
prefix="${HALVESK_CSV_MINGW:-$cache/csv-mingw-$upstream}"
stamp="$prefix/.halvesk-complete"
if [ -f "$stamp" ]; then
  echo "libcsv $upstream for MinGW-w64 is ready in $prefix"
  exit 0
fi

work="$cache/csv-mingw-build"
debian_source libcsv "$host_version" "$work"
src="$(find "$work" -maxdepth 2 -name libcsv.c -printf '%h\n' | head -1)"
[ -n "$src" ] || { echo "no libcsv source could be had" >&2; exit 1; }
echo "libcsv source: $src"
mkdir -p "$prefix/include" "$prefix/lib"
x86_64-w64-mingw32-gcc -O2 -c "$src/libcsv.c" -I"$src" -o "$work/libcsv.o"
x86_64-w64-mingw32-ar rcs "$prefix/lib/libcsv.a" "$work/libcsv.o"
cp "$src/csv.h" "$prefix/include/"
touch "$stamp"
rm -rf "$work"
echo "libcsv $upstream for MinGW-w64 is ready in $prefix"
