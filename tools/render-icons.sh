#!/usr/bin/env bash
# Renders the application icon's PNG sizes from its SVG; run after changing the SVG
# and commit the result. Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
ICONS=$(cd "$(dirname "${BASH_SOURCE[0]}")/../data/icons/hicolor" && pwd)
SVG="$ICONS/scalable/apps/com.rendolia.Rendolia.svg"
for size in 16 32 48 64 128 256; do
    mkdir -p "$ICONS/${size}x${size}/apps"
    rsvg-convert -w "$size" -h "$size" "$SVG" -o "$ICONS/${size}x${size}/apps/com.rendolia.Rendolia.png"
done
