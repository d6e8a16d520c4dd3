#!/usr/bin/env bash
# Regenerates the binary files of data/sample/ (packs and zips) byte for
# byte from our own builder. Run after changing the builder; commit the result.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
cmake --build "$build" --target sampledata_builder
"$build/bin/sampledata_builder" "$root/data/sample"
