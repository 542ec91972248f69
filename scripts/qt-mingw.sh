#!/usr/bin/env bash
# Builds, once, the Qt the Windows window links with: Debian's own qtbase
# source (the version of the host's qt6-base-dev), configured static and
# release for 64-bit Windows with Debian's MinGW-w64 (POSIX threads), with
# the host Qt's moc, rcc and uic as its host tools. Only what the window and
# its tests use is built: Core, Gui, Widgets, Test, the Windows and offscreen
# platform plugins. The result lives outside the repository, in
# $HALVESK_QT_MINGW (default ~/.cache/halvesk/qt6-mingw-<version>); when that
# folder is complete this script does nothing.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
install_packages g++-mingw-w64-x86-64 qt6-base-dev-tools ninja-build dpkg-dev xz-utils

host_version="$(dpkg-query -W -f='${Version}' qt6-base-dev)"   # e.g. 6.4.2+dfsg-10
upstream="${host_version%%+*}"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/halvesk"
prefix="${HALVESK_QT_MINGW:-$cache/qt6-mingw-$upstream}"
stamp="$prefix/.halvesk-complete"
if [ -f "$stamp" ]; then
  echo "Qt $upstream for MinGW-w64 is ready in $prefix"
  exit 0
fi

# apt-get source needs a deb-src entry (see setup.sh).
ensure_deb_src qt6-base

work="${HALVESK_QT_MINGW_WORK:-$cache/qt6-mingw-build}"
mkdir -p "$work"
src="$(find "$work" -maxdepth 1 -type d -name "qt6-base-$upstream*" | head -1)"
if [ -z "$src" ]; then
  # The host's exact version when the archive still has it, else its newest.
  (cd "$work" && { apt-get source "qt6-base=$host_version" || apt-get source qt6-base; })
  src="$(find "$work" -maxdepth 1 -type d -name "qt6-base-*" | head -1)"
fi
echo "Qt source: $src"

start=$SECONDS
build="$work/build"
rm -rf "$build"
mkdir -p "$build"
# Features: everything the window uses (file dialog, message boxes, completer,
# item views, tab widget, painter, settings, clipboard, drag and drop,
# accessibility) is on by default; modules and plugins it does not use are
# turned off. Debian's repack dropped the tablet library the Windows plugin
# would include, hence no tablet events. The third-party libraries Qt needs
# are its own bundled copies, built into the static libraries. Direct2D stays:
# without it Qt 6.4 leaves out the DirectWrite font database that its
# Windows plugin still calls.
(cd "$build" && "$src/configure" \
  -prefix "$prefix" -static -release -platform linux-g++ -xplatform win32-g++ \
  -qt-host-path /usr -nomake tests -nomake examples -no-pch \
  -no-opengl -no-dbus -no-feature-sql -no-feature-network -no-feature-printsupport \
  -no-feature-concurrent -no-feature-xml -no-feature-vulkan -no-feature-tabletevent \
  -qt-zlib -qt-pcre -qt-harfbuzz -qt-freetype -qt-libpng -qt-libjpeg -no-icu \
  -- -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
cmake --build "$build" --parallel "$(nproc)"
cmake --install "$build"
touch "$stamp"
minutes=$(( (SECONDS - start + 30) / 60 ))
echo "Qt $upstream for MinGW-w64 built in $minutes min on $(nproc) cores, installed in $prefix ($(du -sh "$prefix" | cut -f1))"
