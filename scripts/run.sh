#!/usr/bin/env bash
# Sets everything up, builds, and runs the game host on the bundled sample data.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
# The sample run: its data folder is the work folder, "gn=Sample" the game.
# Further words (such as -quit_after_frames=100) are passed on; without one
# the game runs until it is interrupted (Ctrl+C or SIGTERM end it cleanly).
words=(--wd -ami -noassert /norender /nosound /nobuild /notexturestreaming gn=Sample)
# --render: render on Mesa's lavapipe, for machines without a GPU.
if [ "${1:-}" = "--render" ]; then
  shift
  words=(--wd -ami -noassert /nosound /nobuild /notexturestreaming gn=Sample)
  icd=""
  for f in /usr/share/vulkan/icd.d/lvp_icd.x86_64.json /usr/share/vulkan/icd.d/lvp_icd.json; do
    if [ -f "$f" ]; then icd="$f"; break; fi
  done
  export VK_ICD_FILENAMES="$icd"
  XDG_RUNTIME_DIR="$(mktemp -d)"
  export XDG_RUNTIME_DIR
  export SDL_VIDEODRIVER=dummy
  export RENDERDX_VALIDATION=1
fi
cd "$root/data/sample"
exec "${BUILD_DIR:-$root/build}/bin/gamehost" "${words[@]}" "$@"
