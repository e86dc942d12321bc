#!/bin/sh
# Renders the program icon and the logo from their SVG sources (needs librsvg2-bin).
# The PNG files are committed; the build uses them as they are.
set -e
cd "$(dirname "$0")"
rsvg-convert -w 256 -h 256 icon.svg -o icon.png
rsvg-convert -w 220 -h 220 logo.svg -o logo.png
