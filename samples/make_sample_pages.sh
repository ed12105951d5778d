#!/bin/sh
# Rebuilds the sample pages of ocrpage next to this script: page-ocrb.png,
# travel-document lines in OCR-B, and page-mono.png, an invoice in DejaVu
# Sans Mono, both 10 point type at 300 dpi, set by textpage from their true
# texts page-ocrb.txt and page-mono.txt; and dejavu-sans-mono.fnt, the
# font that reads the second page, built by fontbuild.
#
#     samples/make_sample_pages.sh [BUILD]
#
# BUILD is the build folder holding tools/textpage/textpage and
# tools/fontbuild/fontbuild (default: build/ beside this folder).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
textpage=$build/tools/textpage/textpage
fontbuild=$build/tools/fontbuild/fontbuild

font_file() {
    dpkg -L "$1" 2>/dev/null | grep -E "/$2\$" | head -n 1
}
ocrb=$(font_file fonts-ocr-b OCRB.otf)
mono=$(font_file fonts-dejavu-core DejaVuSansMono.ttf)

"$textpage" --dpi 300 --points 10 "$ocrb" "$here/page-ocrb.txt" -o "$here/page-ocrb.png"
"$textpage" --dpi 300 --points 10 "$mono" "$here/page-mono.txt" -o "$here/page-mono.png"
"$fontbuild" --verbose --title "DejaVu Sans Mono (Debian fonts-dejavu-core), codes 33-126" \
    "$mono" "$here/dejavu-sans-mono.fnt"
