#!/usr/bin/env bash
# Renders the transport icons and the back arrow into Assets/Textures as
# 8-bit RGBA PNGs, light on transparent, one image pixel per window pixel of
# the 1600 x 900 window. Glyphs come from Debian's Material Design Icons
# font, looked up by name in the font's own style sheet.
set -euo pipefail
resources=$1
textures="$resources/Assets/Textures"
package=/usr/share/fonts-materialdesignicons-webfont
font="$package/fonts/materialdesignicons-webfont.ttf"
css="$package/css/materialdesignicons.css"
mkdir -p "$textures"

# The code point of an icon of the style sheet, as hexadecimal digits.
code_point() {
  local point
  point=$(grep -A2 "^\.mdi-$1:before" "$css" | sed -n 's/.*content: *"\\\([0-9A-Fa-f]*\)".*/\1/p' | head -n 1)
  if [ -z "$point" ]; then
    echo "icons: no icon named $1 in $css" >&2
    exit 1
  fi
  echo "$point"
}

# render FILE ICON SIZE [ImageMagick drawing options...]
render() {
  local out="$textures/$1.png" icon=$2 size=$3
  shift 3
  if [ -f "$out" ] && [ "$out" -nt "$0" ] && [ "$out" -nt "$font" ]; then
    return
  fi
  local glyph
  glyph=$(printf "\\U$(printf '%08X' "0x$(code_point "$icon")")")
  convert -background none -fill '#F2F2F2' "$@" -font "$font" -pointsize "$size" -size "${size}x${size}" \
    -gravity center "label:$glyph" -depth 8 "PNG32:$out"
}

# The eight transport buttons and the pause state of the first one: 40 pixels.
render play play 40
render pause pause 40
render stop stop 40
render replay replay 40
render backup-restore backup-restore 40
render skip-previous skip-previous 40
render rewind rewind 40
render circle checkbox-blank-circle 40
render fast-forward fast-forward 40
# The back button: a dark outline keeps the arrow apart from the white tint
# that its hover and press looks lay over it.
render arrow-left-bold arrow-left-bold 48 -stroke '#202020' -strokewidth 2
