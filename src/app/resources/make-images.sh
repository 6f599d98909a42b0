#!/usr/bin/env bash
# Draws the start picture (400 x 200, opaque), the window icon (32 x 32, 16 colours) and the
# "Confirm" mark (16 x 16) with ImageMagick, as raw pixels, top row first: 8-bit RGB for the
# picture, 8-bit RGBA for the others. The program makes them into pixmaps without an image reader,
# so nothing is decoded at start; the resource compiler packs them. Their sizes are fixed in
# MainWindowLayout.cpp. The raw files are committed; run this only to change them.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
plain=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf

# Town silhouette: houses with roofs, a church tower, blocks and a chimney, in light blue on a pale sky.
skyline="rectangle 0,150 400,200
rectangle 10,120 50,200  polygon 6,120 30,102 54,120
rectangle 58,132 92,200  polygon 55,132 75,116 95,132
rectangle 98,92 120,200  polygon 96,92 109,58 122,92
rectangle 124,126 170,200 polygon 121,126 147,108 173,126
rectangle 176,104 214,200
rectangle 218,118 250,200 polygon 215,118 234,100 253,118
rectangle 256,86 280,200 rectangle 263,70 273,86
rectangle 286,124 330,200 polygon 283,124 308,106 333,124
rectangle 336,110 362,200
rectangle 366,128 400,200 polygon 363,128 383,112 403,128"
windows=""
for x in 16 30 64 80 130 150 182 198 224 240 292 314 342 372 388; do
  for y in 136 152; do windows+="rectangle $x,$y $((x+5)),$((y+7)) "; done
done

convert -size 400x200 gradient:'#f4f9ff'-'#cfe6fa' \
  -fill '#8fc3ec' -draw "$skyline" \
  -fill '#cfe6fa' -draw "$windows" \
  -fill '#1d4f91' -font "$font" -pointsize 30 -annotate +12+38 'DORVANE' \
  -fill '#3a6fb0' -font "$plain" -pointsize 10 -annotate +14+54 'access control' \
  -fill '#1d4f91' -font "$plain" -pointsize 11 -gravity southeast -annotate +8+6 'www.dorvane.example' \
  -alpha off -depth 8 RGB:start.rgb

# Icon: a card with a chip and the letter D, in 16 colours.
convert -size 32x32 xc:none \
  -fill '#1d4f91' -draw 'roundrectangle 2,6 29,25 3,3' \
  -fill '#8fc3ec' -draw 'rectangle 5,10 11,16' \
  -fill '#ffffff' -font "$font" -pointsize 14 -annotate +15+22 'D' \
  -colors 16 -depth 8 RGBA:icon.rgba

# The "Confirm" button's mark: a green tick, drawn here so that the start screen needs no icon theme.
convert -size 16x16 xc:none -fill none -stroke '#2b8a2b' -strokewidth 2.4 \
  -draw 'polyline 2.5,8.5 6.2,12 13.5,3.8' -depth 8 RGBA:ok.rgba
