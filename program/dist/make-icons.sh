#!/usr/bin/env bash
# Draws the program icon in the sizes desktops ask for (icons/NxN.png) from the one
# drawing, resources/skin/icon.svg (needs rsvg-convert, Debian package librsvg2-bin).
# The scalable icon is that drawing itself.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
svg="$here/../../resources/skin/icon.svg"
mkdir -p "$here/icons"
for size in 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" "$svg" -o "$here/icons/${size}x${size}.png"
done
