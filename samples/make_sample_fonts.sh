#!/bin/sh
# Rebuilds the sample fonts ocr-a.fnt and ocr-b.fnt and their sheets
# ocr-a.png and ocr-b.png, next to this script, from the Debian packages
# fonts-ocr-a and fonts-ocr-b (see FONTS.md).
#
#     samples/make_sample_fonts.sh [FONTBUILD]
#
# FONTBUILD is the built fontbuild program (default: the one in build/, or
# the first on PATH). Each font holds printable ASCII, codes 33 to 126, at
# the largest size at which the whole set fits the 32 x 32 frame.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
fontbuild=${1:-}
if [ -z "$fontbuild" ]; then
    if [ -x "$here/../build/tools/fontbuild/fontbuild" ]; then
        fontbuild="$here/../build/tools/fontbuild/fontbuild"
    else
        fontbuild=fontbuild
    fi
fi

# The font files are found where the packages put them.
font_file() {
    dpkg -L "$1" 2>/dev/null | grep -E "/$2\$" | head -n 1
}

build() {
    package=$1 file=$2 name=$3 title=$4
    source=$(font_file "$package" "$file")
    if [ -z "$source" ] || [ ! -r "$source" ]; then
        echo "make_sample_fonts: $file not found; install the Debian package $package" >&2
        exit 1
    fi
    "$fontbuild" --verbose --title "$title" "$source" "$here/$name.fnt"
    "$fontbuild" --verbose --sheet "$here/$name.fnt" "$here/$name.png"
}

build fonts-ocr-a OCRA.ttf ocr-a "OCR-A (Debian fonts-ocr-a, OCRA.ttf), codes 33-126"
build fonts-ocr-b OCRB.otf ocr-b "OCR-B (Debian fonts-ocr-b, OCRB.otf), codes 33-126"
