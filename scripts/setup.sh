#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Idempotent and
# fast when everything is present: apt runs only for what is missing.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build ccache pkg-config flex bison
  zlib1g-dev lzma-dev libminizip-dev librapidxml-dev rapidjson-dev
  libcurl4-openssl-dev libsdl2-dev libvorbis-dev libogg-dev
  libgtest-dev libgmock-dev libbenchmark-dev libtbb-dev
  mesa-vulkan-drivers libvulkan-dev vulkan-validationlayers glslang-tools
  vulkan-tools
  clang libclang-rt-14-dev clang-format
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
