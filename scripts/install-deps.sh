#!/bin/sh
# Installs the Debian 12 packages the program needs to build, run and be tested.
# Only what is missing is installed.
set -e
PACKAGES="build-essential cmake ninja-build pkg-config gzip
 qt6-base-dev qt6-base-dev-tools qt6-httpserver-dev qt6-websockets-dev qt6-qpa-plugins libgl-dev
 nlohmann-json3-dev libsimdjson-dev libssl-dev zlib1g-dev libzint-dev libquazip1-qt6-dev libqpdf-dev
 fonts-liberation ca-certificates
 qpdf poppler-utils zbar-tools
 cups cups-pdf cups-client"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
fi
