#!/usr/bin/env bash
# Installs the Debian 12 packages Tarnwick needs to build, run, test and package, and
# nothing when they are all present already. Used by ./tarnwick, ./run-tests and
# scripts/package.sh; `--dev` adds the tools for looking at the program in a virtual
# display (Xvfb, screenshots, xdotool).
set -euo pipefail

packages=(
  g++ make cmake pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins
  libqscintilla2-qt6-dev
  libsqlite3-dev sqlite3
  libsimpleini-dev
  libgtest-dev
  fontconfig libfontconfig-dev fonts-dejavu-core fonts-liberation
  poppler-utils
  qt6-image-formats-plugins
  # The Debian package and its test: dpkg-shlibdeps, strip, the desktop entry, metainfo,
  # MIME and man page checkers.
  dpkg-dev binutils desktop-file-utils appstream shared-mime-info groff-base
)
if [ "${1:-}" = "--dev" ]; then
  packages+=(xvfb xauth imagemagick xdotool)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  case "$status" in
    *"install ok installed"*) ;;
    *) missing+=("$p") ;;
  esac
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
