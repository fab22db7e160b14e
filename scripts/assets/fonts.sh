#!/usr/bin/env bash
# Copies free Debian fonts under the file names the program reads:
# Arial (Regular, Bold, Italic, Bold Italic) from Liberation Sans, and the
# blocky title and menu font Minecrafter_3 from DotGothic16, a pixel-style
# TrueType font under the SIL Open Font License (copied unmodified).
set -euo pipefail
resources=$1
fonts="$resources/common/Fonts"
liberation=/usr/share/fonts/truetype/liberation
dotgothic=/usr/share/fonts/truetype/dotgothic16
mkdir -p "$fonts"
copy() {
  if [ ! -f "$fonts/$2" ] || [ "$1" -nt "$fonts/$2" ]; then
    cp "$1" "$fonts/$2"
  fi
}
copy "$liberation/LiberationSans-Regular.ttf" "Arial.ttf"
copy "$liberation/LiberationSans-Bold.ttf" "Arial Bold.ttf"
copy "$liberation/LiberationSans-Italic.ttf" "Arial Italic.ttf"
copy "$liberation/LiberationSans-BoldItalic.ttf" "Arial Bold Italic.ttf"
copy "$dotgothic/DotGothic16-Regular.ttf" "Minecrafter_3.ttf"
