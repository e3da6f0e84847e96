#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the project needs.
# Safe to run again: packages already present are left alone.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache git openssl python3
  qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools libqt5sql5-sqlite
  libqt5svg5-dev qtmultimedia5-dev libqt5webkit5-dev qtwebengine5-dev
  libjsoncpp-dev libprotobuf-dev protobuf-compiler zlib1g-dev libminizip-dev
  libopencore-amrnb-dev gsoap libgsoap-dev libssl-dev libcurl4-openssl-dev libboost-dev
  libx11-dev libxss-dev libxtst-dev libqt5x11extras5-dev libvncserver-dev libxdamage-dev fonts-liberation
  googletest libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
  clang-14 libclang-rt-14-dev
  xvfb xauth dbus-x11 fonts-noto-cjk fonts-noto-color-emoji zbar-tools trayer xdotool
  pulseaudio libqt5multimedia5-plugins gstreamer1.0-plugins-good gstreamer1.0-pulseaudio
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "deps: all packages present"
  exit 0
fi

# sudo drops the environment, so the frontend is passed on the command line.
SUDO=(env DEBIAN_FRONTEND=noninteractive)
[ "$(id -u)" -eq 0 ] || SUDO=(sudo DEBIAN_FRONTEND=noninteractive)
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
