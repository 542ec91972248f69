#!/usr/bin/env bash
# Builds, once, the libpng the Windows halvesk-cli.exe writes its texture
# pages with: Debian's own libpng1.6 source (the version of the host's
# libpng-dev), static, for 64-bit Windows with Debian's MinGW-w64 and its
# zlib. The result lives outside the repository, in $HALVESK_PNG_MINGW
# (default ~/.cache/halvesk/libpng-mingw-<version>); when that folder is
# complete this script does nothing. Prints nothing but progress; the
# folder's include/ and lib/libpng.a are what scripts/windows.sh hands to
# CMake.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
install_packages g++-mingw-w64-x86-64 libz-mingw-w64-dev dpkg-dev xz-utils

host_version="$(dpkg-query -W -f='${Version}' libpng-dev)"   # e.g. 1.6.39-2+deb12u4
upstream="${host_version%%-*}"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/halvesk"
prefix="${HALVESK_PNG_MINGW:-$cache/libpng-mingw-$upstream}"
stamp="$prefix/.halvesk-complete"
if [ -f "$stamp" ]; then
  echo "libpng $upstream for MinGW-w64 is ready in $prefix"
  exit 0
fi

work="$cache/libpng-mingw-build"
debian_source libpng1.6 "$host_version" "$work"
src="$(find "$work" -maxdepth 1 -type d -name "libpng1.6-*" | head -1)"
[ -n "$src" ] || { echo "no libpng source could be had" >&2; exit 1; }
echo "libpng source: $src"
cmake -S "$src" -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON \
  -DZLIB_USE_STATIC_LIBS=ON
cmake --build "$work/build" -j "$(nproc)"
cmake --install "$work/build"
touch "$stamp"
rm -rf "$work"
echo "libpng $upstream for MinGW-w64 is ready in $prefix"
