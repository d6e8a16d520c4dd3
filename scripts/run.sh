#!/usr/bin/env bash
# Sets everything up, builds, and runs the game host on the bundled sample data.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
cd "$root/data/sample"
exec "${BUILD_DIR:-$root/build}/bin/gamehost" "$@"
