#!/bin/sh
# Redraws the heat maps of the bundled fonts, next to this script:
# sample-heatmap.png from sample.fnt, and ocr-a-heatmap.png and
# ocr-b-heatmap.png from the fonts built from real faces (FONTS.md).
#
#     samples/make_heatmaps.sh [FONTREPORT]
#
# FONTREPORT is the built fontreport program (default: the one in build/,
# or the first on PATH). A font that is not there is passed over.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
fontreport=${1:-}
if [ -z "$fontreport" ]; then
    if [ -x "$here/../build/tools/fontreport/fontreport" ]; then
        fontreport="$here/../build/tools/fontreport/fontreport"
    else
        fontreport=fontreport
    fi
fi

for name in sample ocr-a ocr-b; do
    if [ -r "$here/$name.fnt" ]; then
        "$fontreport" --png "$here/$name-heatmap.png" "$here/$name.fnt"
    else
        echo "make_heatmaps: $name.fnt not found; passed over" >&2
    fi
done
