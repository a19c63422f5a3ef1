#!/usr/bin/env bash
# Draws the button glyphs and the program icon. The PNGs are committed; run this only to
# change them (needs ImageMagick 6).
set -euo pipefail
cd "$(dirname "$0")"
im=$(command -v convert-im6.q16 || command -v convert)
opts=(-define png:exclude-chunks=date,time +set date:create +set date:modify)

check() { # colour, file
  "$im" -size 16x16 xc:none -fill none -stroke "$1" -strokewidth 2.6 \
    -draw "polyline 2.5,8.5 6,12 13.5,3.5" "${opts[@]}" "$2"
}
check '#1a9c1a' glyphs/enter.png
check '#a0a0a0' glyphs/enter-disabled.png
check '#d01818' glyphs/exit.png
check '#a0a0a0' glyphs/exit-disabled.png

calendar() { # band colour, ink colour, file
  "$im" -size 16x16 xc:none -fill white -stroke "$2" -strokewidth 1 \
    -draw "rectangle 1.5,2.5 14.5,14.5" -fill "$1" -stroke none -draw "rectangle 2,3 14,5" \
    -fill "$2" -draw "rectangle 4,1 5,3" -draw "rectangle 10,1 11,3" \
    -draw "point 4,8" -draw "point 7,8" -draw "point 10,8" -draw "point 13,8" \
    -draw "point 4,11" -draw "point 7,11" -draw "point 10,11" -draw "point 13,11" \
    "${opts[@]}" "$3"
}
calendar '#c83232' '#303030' glyphs/calendar.png
calendar '#b0b0b0' '#a0a0a0' glyphs/calendar-disabled.png

# The icon: a rating scale with one mark chosen, on a deep blue tile.
"$im" -size 256x256 xc:none -fill '#1f3f8f' -draw "roundrectangle 8,8 247,247 40,40" \
  -stroke white -strokewidth 12 -draw "line 40,170 216,170" \
  -draw "line 46,140 46,200" -draw "line 87,140 87,200" -draw "line 128,140 128,200" \
  -draw "line 169,140 169,200" -draw "line 210,140 210,200" \
  -stroke none -fill '#ff3b3b' -draw "circle 87,92 87,60" \
  "${opts[@]}" icons/velmora-256.png
for s in 16 22 24 32 48 64 128; do
  "$im" icons/velmora-256.png -resize ${s}x${s} "${opts[@]}" icons/velmora-$s.png
done
