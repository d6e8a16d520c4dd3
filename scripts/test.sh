#!/usr/bin/env bash
# Sets everything up, builds, and runs the whole test suite.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
# Every tracked source must match .clang-format.
"$root/scripts/check-format.sh"
"$root/scripts/build.sh"
# Every fuzz target once over each of its seeds (a separate clang build).
if command -v clang++ >/dev/null 2>&1; then
  "$root/scripts/fuzz.sh" check
else
  echo "test: clang++ is missing, the fuzz targets were not run" >&2
fi
ctest --test-dir "${BUILD_DIR:-$root/build}" --output-on-failure --parallel "$(nproc)" --timeout 600
