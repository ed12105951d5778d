#!/bin/sh
# Rebuilds the sample pages of ocrpage next to this script, 10 point type at
# 300 dpi set by textpage from their true texts:
#   page-ocrb.png      travel-document lines in OCR-B (page-ocrb.txt)
#   travel-invoice.png those lines, then an invoice in DejaVu Sans Mono
#                      (travel-invoice.txt: page-ocrb.txt and invoice.txt)
# and dejavu-sans-mono.fnt, the font for the invoice, built by fontbuild.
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
"$textpage" --dpi 300 --points 10 "$ocrb" "$here/page-ocrb.txt" "$mono" "$here/invoice.txt" \
    -o "$here/travel-invoice.png"
cat "$here/page-ocrb.txt" "$here/invoice.txt" > "$here/travel-invoice.txt"
"$fontbuild" --verbose --title "DejaVu Sans Mono (Debian fonts-dejavu-core), codes 33-126" \
    "$mono" "$here/dejavu-sans-mono.fnt"
