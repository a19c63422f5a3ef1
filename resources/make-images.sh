#!/usr/bin/env bash
# Draws the button glyphs and the program icon. The PNGs are committed; run this only to
# change them (needs ImageMagick 6).
set -euo pipefail
cd "$(dirname "$0")"
im=$(command -v convert-im6.q16 || command -v convert)
# Every picture at 8 bits per channel: the program decodes each straight to what it draws, with
# no 16-bit copy on the way.
opts=(-depth 8 -define png:exclude-chunks=date,time +set date:create +set date:modify)

# Each glyph at 16 px, as designed, and at 32 and 48 px for a window drawn larger or on a
# high-density screen: the same drawing scaled, not the small picture stretched.
scaled() { # factor: the drawing's transform, empty at the designed size
  [[ $1 -eq 1 ]] && return
  printf 'affine %s,0,0,%s,0,0 ' "$1" "$1"
}
dot() { # factor, x, y: one designed pixel
  if [[ $1 -eq 1 ]]; then printf 'point %s,%s' "$2" "$3"
  else printf '%srectangle %s,%s %s.9,%s.9' "$(scaled "$1")" "$2" "$3" "$2" "$3"; fi
}
named() { # file, factor
  [[ $2 -eq 1 ]] && { echo "$1"; return; }
  echo "${1%.png}-$((16 * $2)).png"
}

check() { # colour, file, factor
  local n=$3 line width
  # Scaled by hand: a scaled stroke of IM 6 frays at the line's end.
  line=$(awk -v n="$n" 'BEGIN { printf "polyline %g,%g %g,%g %g,%g", 2.5*n, 8.5*n, 6*n, 12*n, 13.5*n, 3.5*n }')
  width=$(awk -v n="$n" 'BEGIN { printf "%g", 2.6*n }')
  "$im" -size $((16 * n))x$((16 * n)) xc:none -fill none -stroke "$1" -strokewidth "$width" \
    -draw "$line" "${opts[@]}" "$(named "$2" "$n")"
}

calendar() { # band colour, ink colour, file, factor
  local n=$4 a
  a=$(scaled "$n")
  "$im" -size $((16 * n))x$((16 * n)) xc:none -fill white -stroke "$2" -strokewidth 1 \
    -draw "${a}rectangle 1.5,2.5 14.5,14.5" -fill "$1" -stroke none \
    -draw "${a}rectangle 2,3 14,5" \
    -fill "$2" -draw "${a}rectangle 4,1 5,3" -draw "${a}rectangle 10,1 11,3" \
    -draw "$(dot "$n" 4 8)" -draw "$(dot "$n" 7 8)" -draw "$(dot "$n" 10 8)" \
    -draw "$(dot "$n" 13 8)" -draw "$(dot "$n" 4 11)" -draw "$(dot "$n" 7 11)" \
    -draw "$(dot "$n" 10 11)" -draw "$(dot "$n" 13 11)" "${opts[@]}" "$(named "$3" "$n")"
}

for n in 1 2 3; do
  check '#1a9c1a' glyphs/enter.png "$n"
  check '#a0a0a0' glyphs/enter-disabled.png "$n"
  check '#d01818' glyphs/exit.png "$n"
  check '#a0a0a0' glyphs/exit-disabled.png "$n"
  calendar '#c83232' '#303030' glyphs/calendar.png "$n"
  calendar '#b0b0b0' '#a0a0a0' glyphs/calendar-disabled.png "$n"
done

# The icon: a rating scale with one mark chosen, on a deep blue tile. Drawn once at full depth,
# and each size made from that drawing.
icon=$(mktemp --suffix=.miff)
trap 'rm -f "$icon"' EXIT
"$im" -size 256x256 xc:none -fill '#1f3f8f' -draw "roundrectangle 8,8 247,247 40,40" \
  -stroke white -strokewidth 12 -draw "line 40,170 216,170" \
  -draw "line 46,140 46,200" -draw "line 87,140 87,200" -draw "line 128,140 128,200" \
  -draw "line 169,140 169,200" -draw "line 210,140 210,200" \
  -stroke none -fill '#ff3b3b' -draw "circle 87,92 87,60" "$icon"
"$im" "$icon" "${opts[@]}" icons/velmora-256.png
for s in 16 22 24 32 48 64 128; do
  "$im" "$icon" -resize ${s}x${s} "${opts[@]}" icons/velmora-$s.png
done
