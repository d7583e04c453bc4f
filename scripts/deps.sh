#!/usr/bin/env bash
# Installs what the build and the tests need, skipping what is already there.
# Safe to run twice; needs root (or sudo) only when something is missing.
#   deps.sh              the build and `make test`
#   deps.sh --desktops   also the real desktops of `make test-desktops`
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config clang
  libgtk-3-dev libwebkit2gtk-4.1-dev libkeybinder-3.0-dev libgtk-layer-shell-dev libwayland-dev
  nlohmann-json3-dev libpcre2-dev libcurl4-openssl-dev libsodium-dev libarchive-dev
  libssl-dev openssl
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xdg-utils xvfb xauth x11-utils xdotool imagemagick minisign xcompmgr
  desktop-file-utils appstream lintian fakeroot dpkg-dev
  dbus libglib2.0-bin python3 python3-dbus python3-gi gir1.2-gtk-3.0 sway grim wtype
  at-spi2-core python3-pyatspi
  nodejs npm chromium
  # The macOS backend's compile check: clang against GNUstep's AppKit headers,
  # which include GCC's Objective-C runtime headers (gobjc++) and <Block.h>.
  libgnustep-gui-dev gnustep-make gobjc++ libblocksruntime-dev
)
# KDE Plasma 5.27's compositor and portal, and GNOME 43's.
if [ "${1:-}" = --desktops ]; then
  packages+=(
    kwin-wayland xdg-desktop-portal xdg-desktop-portal-kde libkf5globalaccel-bin xwayland qtwayland5
    plasma-wayland-protocols gnome-shell mutter xdg-desktop-portal-gnome
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# A machine may carry its own node (for example under /usr/local); keep it.
if command -v node >/dev/null && command -v npm >/dev/null; then
  missing=("${missing[@]/nodejs/}"); missing=("${missing[@]/npm/}")
fi
read -r -a missing <<<"${missing[*]}"

if ((${#missing[@]})); then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "deps: installing ${missing[*]}"
  # Another install running at the same time (a second checkout's set-up)
  # holds dpkg's lock; wait for it rather than fail.
  lock=(-o DPkg::Lock::Timeout=900)
  $sudo apt-get "${lock[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm ci only when the lockfile changed since the last install.
stamp=frontend/node_modules/.velto-lock
if [ ! -f "$stamp" ] || ! cmp -s frontend/package-lock.json "$stamp"; then
  (cd frontend && npm ci --no-audit --no-fund)
  cp frontend/package-lock.json "$stamp"
fi
