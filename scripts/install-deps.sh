#!/usr/bin/env bash
# Installs what building, running and testing Quibli needs on Debian 12.
# Skips apt entirely when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libwxgtk3.2-dev libgl-dev libglu1-mesa-dev libosmesa6-dev
  libzip-dev zlib1g-dev libjpeg-turbo-progs
  libopencv-objdetect-dev libopencv-imgproc-dev opencv-data
  libdlib-dev libdlib-data libtinygltf-dev lib3mf-dev assimp-utils admesh nodejs
  libexif-dev libheif-dev libwebp-dev libheif-examples webp libimage-exiftool-perl
  libgtest-dev libgmock-dev libbenchmark-dev libtinyobjloader-dev libstb-dev
  view3dscene
  xvfb xdotool imagemagick x11-utils fonts-dejavu-core python3 libfreetype-dev xdg-utils
  lintian desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
