#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Quarvel needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-serialport-dev qt6-tools-dev qt6-tools-dev-tools
  libqt6opengl6-dev libgl-dev libxkbcommon-dev libvulkan-dev libfontconfig-dev libxcb1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev clang-format-14
  xvfb xauth imagemagick xdotool x11-utils fonts-liberation
  util-linux socat poppler-utils
  dpkg-dev lintian desktop-file-utils appstream
  # the package check: the unit checked offline, the recorder run as its user,
  # its event file rotated
  systemd init-system-helpers logrotate
  cups printer-driver-cups-pdf libcups2-dev
  # publishing: the MQTT client library; a broker and openssl for the tests
  libmosquitto-dev mosquitto openssl
  # The accessibility test: a real accessibility bus, a window manager, a private session bus.
  at-spi2-core python3-pyatspi openbox dbus dbus-x11
  # the trends window's SVG export
  qt6-svg-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
