#!/usr/bin/env bash
# Shared by run.sh and test.sh: installs the Debian packages the build needs
# (only those missing) and configures and builds into build/.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

PACKAGES=(
  g++ cmake make pkg-config
  zlib1g-dev libpng-dev qt6-base-dev libgl-dev libsdl2-dev libsamplerate0-dev libcsv-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev
  dpkg-dev file
)

# install_packages PKG...: installs those of the Debian packages not yet installed.
install_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

# ensure_deb_src SOURCE: makes `apt-get source SOURCE` work, adding a
# deb-src entry beside the existing entries when apt has none.
ensure_deb_src() {
  if apt-cache showsrc "$1" 2>/dev/null | grep -q "^Package: $1\$"; then return; fi
  echo "Adding a deb-src entry for Debian's sources"
  local sudo=() list=/etc/apt/sources.list.d/halvesk-deb-src
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | "${sudo[@]}" tee "$list.sources" >/dev/null
  else
    grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | "${sudo[@]}" tee "$list.list" >/dev/null
  fi
  "${sudo[@]}" apt-get update
}

install_packages "${PACKAGES[@]}"

# build_tree DIR [cmake options...]: configure and build one tree.
build_tree() {
  local dir="$1"
  shift
  cmake -S "$ROOT" -B "$ROOT/$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$ROOT/$dir" -j "$(nproc)"
}
