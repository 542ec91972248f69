#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
build_tree build
exec "$ROOT/build/halvesk" "$@"
