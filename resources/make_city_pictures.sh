#!/bin/sh
# Draws the three placeholder city pictures the editor lays under the map:
# a plain city-coloured 512 x 512 sheet with the city's name and a few
# street-like lines. They only tell the cities apart; they are not maps.
# Run from the repository root: sh resources/make_city_pictures.sh
set -e
draw() { # file sheet street name
    convert -size 512x512 "xc:$2" \
        -stroke "$3" -strokewidth 6 \
        -draw "line 0,96 511,96" -draw "line 0,250 511,262" -draw "line 0,420 511,400" \
        -draw "line 120,0 110,511" -draw "line 300,0 320,511" -draw "line 450,0 430,511" \
        -strokewidth 3 -draw "line 0,0 511,511" \
        -stroke none -fill "#303030" -font DejaVu-Sans-Bold -pointsize 26 \
        -gravity southeast -annotate +14+34 "$4" \
        -font DejaVu-Sans -pointsize 12 -annotate +14+14 "Morvex2 placeholder picture" \
        -type Palette -compress None "BMP3:images/$1"
}
draw nyc.cmp.bmp   "#6f7f8f" "#c8ccd0" "Liberty City"
draw sanb.cmp.bmp  "#b09a6a" "#e8dcc0" "San Andreas"
draw miami.cmp.bmp "#3f9f8f" "#f0e0f0" "Vice City"
