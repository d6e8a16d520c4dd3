#!/usr/bin/env bash
# Fails when a tracked C/C++ source differs from what .clang-format gives.
# Third-party code is not in the tree (the LZMA SDK is compiled from
# /usr/include/lzma), so every tracked source is ours.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
if ! command -v clang-format >/dev/null; then
  echo "check-format: clang-format is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h' '*.c' '*.inl')
else
  mapfile -d '' files < <(find . -path ./build -prune -o -path './build-*' -prune -o \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.c' -o -name '*.inl' \) -print0)
fi
printf '%s\0' "${files[@]}" | xargs -0 -n 64 -P "$(nproc)" clang-format --dry-run -Werror
echo "check-format: ${#files[@]} files formatted"
