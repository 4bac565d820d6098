#!/bin/sh
# Installs the Debian 12 packages the program needs to build, run and be tested, and the
# Bulgarian locale (bg_BG.UTF-8) the tests run in. Only what is missing is installed.
set -e
PACKAGES="build-essential cmake ninja-build pkg-config gzip
 qt6-base-dev qt6-base-dev-tools qt6-httpserver-dev qt6-websockets-dev qt6-qpa-plugins libgl-dev
 qt6-translations-l10n
 nlohmann-json3-dev libsimdjson-dev libssl-dev zlib1g-dev libzint-dev libquazip1-qt6-dev libqpdf-dev
 libcurl4-openssl-dev libcups2-dev
 fonts-liberation ca-certificates locales
 qpdf poppler-utils zbar-tools
 cups printer-driver-cups-pdf cups-client"
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
fi

# The users' locale. Enabled in /etc/locale.gen so that a later run of locale-gen (an
# upgrade of the locales package) keeps it.
has_bg_locale() {
  locale -a 2>/dev/null | grep -qix 'bg_BG\.utf-\{0,1\}8'
}
if ! has_bg_locale; then
  if [ -f /etc/locale.gen ] && command -v locale-gen >/dev/null 2>&1; then
    if grep -q '^[# ]*bg_BG\.UTF-8 UTF-8' /etc/locale.gen; then
      $SUDO sed -i 's/^[# ]*\(bg_BG\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    else
      echo 'bg_BG.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
    fi
    $SUDO locale-gen
  fi
  has_bg_locale || $SUDO localedef -i bg_BG -f UTF-8 bg_BG.UTF-8
  has_bg_locale || { echo "install-deps: the locale bg_BG.UTF-8 could not be generated" >&2; exit 1; }
fi
