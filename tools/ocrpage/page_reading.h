// Reading a whole page: layout, scale, framing and recognition of every
// character, with the font already prepared in the engine.
#pragma once

#include <string>
#include <vector>

#include "tools/ocrpage/font_print.h"

#include "tools/ocrpage/frame_memo.h"
#include "tools/ocrpage/layout.h"
#include "tools/ocrpage/recognize_frame.h"
#include "tools/ocrpage/sample_frame.h"
#include "tools/ocrpage/look_alikes.h"
#include "tools/ocrpage/near_twins.h"
#include "tools/ocrpage/pieces.h"
#include "tools/ocrpage/twins.h"

struct LineReading {
    double text_height = 0;  // of the page's line, in pixels
    double scale = 1;        // its characters' resampling factor
    uint8_t font = 0;        // which of the fonts read it (keep_better_lines)
};

struct PageReading {
    PageLayout layout;
    std::vector<LineReading> lines;  // one a layout line
    std::vector<CharReading> chars;  // one a layout character
    TwinTable twins;                 // of the font it was read with
    NearTwinTable near_twins;        // of the font it was read with
    PieceCounts pieces;              // of the font it was read with
    LookAlikeTable look_alikes;      // of the font it was read with
    // The font those were found for: a page read with the same font keeps
    // them, so that pages and zones read one after another find each
    // reference's twins and look-alikes once.
    FontPrint tables_font;

    FrameMemo frames;                // read with the font it was read with
};

struct ReadOptions {
    int reject_above = 0;  // the best candidate's error up to which it is read
    // When given, only the lines marked true are read (the page laid out as
    // ever); the others' characters are left rejected.
    const std::vector<bool>* lines = nullptr;
    // When given, the page's components as find_components found them.
    const PageInk* ink = nullptr;
    // When given, the grey the page was cut from (the same size), which
    // frames small print (frame_page_character).
    const Greymap* grey = nullptr;
};

// The sample frame of one character of a laid-out page at `scale`, its
// line's baseline on page row `baseline`. A character enlarged (scale over
// 1) on a page cut from grey is enlarged from the grey (grey_frame.h),
// unless it was split out of touching ink.
SampleFrame frame_page_character(const PageLayout& layout, int32_t baseline, const PageChar& c,
                                 double scale, int32_t baseline_row);

// The same on the line's own baseline where the character stands.
SampleFrame frame_on_its_line(const PageLayout& layout, const PageLine& line, const PageChar& c, double scale,
                              int32_t baseline_row);

// A filler cut flat and light can measure as a hyphen, and a zone's run
// of fillers then reads "<-<-<-". A hyphen within a run of fillers and
// hyphens, blanks nowhere in it, four long and two of them fillers at
// least, is taken for the font's filler: no text strings hyphens among
// "<"; so is every hyphen of a line shaped as a zone's (30, 36 or 44
// characters, no blank, beginning with a capital or a digit, a run of
// three fillers), whose alphabet has none. A flatter filler can read as
// one mark throughout ("=", "*"): in a line so shaped but for the run of
// fillers, whose one mark outside the zone's alphabet (no small letter
// either) stands in a run of three with fillers or itself, every instance
// of that mark is a filler too.
// The font of the reading is the one in the engine.
void decide_filler_runs(PageReading* reading);

// A zone holds only capitals, digits and fillers: every character of a
// zone's line read as anything else (a blurred "S" as "$") is measured
// against those references alone and takes the nearest. A zone's line
// shows itself one by its shape (decide_filler_runs), or is one of two
// lines of one zone length under one another, each with a filler and no
// blank. The font of the reading is the one in the engine, of geometry
// `font`.
void decide_zone_alphabet(PageReading* reading, const FontGeometry& font);


// Reads every character of the page with the font in the engine (accepted
// by OCR0, its references centred: centre_references), whose geometry is
// `font`.
// Notes:
//   1. A line is read at the scale its text height gives and on the
//      baseline the layout found; then the references it accepted tell the
//      scale (their ink height over the characters' as framed) and the baseline
//      (where their bottom rows put it, and its slope). When any differs,
//      the line is read again. A line whose scale is within 15 % of 1 is also read at
//      the font's own scale, one whose scale is more than 15 % from the
//      median of the page's lines at that median, and one that took the
//      page's text height (line_text_heights) at its own. The reading kept accepts
//      the most characters, then has the lowest sum of errors; the layout's
//      line then holds its baseline.
void read_page(const Bitmap& page, const FontGeometry& font, const ReadOptions& options,
               PageReading* reading);
