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

# debian_source SOURCE HOST_VERSION WORK: Debian's source of SOURCE unpacked
# in the fresh folder WORK: the host's exact version when the archive still
# has it, else any version it lists; a mirror that serves the upstream
# tarball but not Debian's own files still gives the source, unpacked by
# hand into WORK/SOURCE-upstream (a static library needs none of Debian's
# patches).
debian_source() {
  local source="$1" version="$2" work="$3"
  ensure_deb_src "$source"
  rm -rf "$work"
  mkdir -p "$work"
  (
    cd "$work"
    apt-get source "$source=$version" && exit 0
    for v in $(apt-cache showsrc "$source" | sed -n 's/^Version: //p'); do
      apt-get source "$source=$v" && exit 0
    done
    orig="$(find . -maxdepth 1 -name "${source}_*.orig.tar.*" | head -1)"
    [ -n "$orig" ] && mkdir -p "$source-upstream" && tar -xf "$orig" -C "$source-upstream" --strip-components=1
  )
}

install_packages "${PACKAGES[@]}"

# build_tree DIR [cmake options...]: configure and build one tree.
build_tree() {
  local dir="$1"
  shift
  cmake -S "$ROOT" -B "$ROOT/$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$ROOT/$dir" -j "$(nproc)"
}
