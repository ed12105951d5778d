// A page from its file to its reading, as scanners and phones deliver
// pages: grey or colour made bi-level by the page's own light, the skew
// measured and undone, every font read (each with a second pass of the
// page's own cut when it asks for one), the best reading kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/imageio/binarize.h"
#include "tools/imageio/page_image.h"
#include "tools/ocrpage/json_output.h"
#include "tools/ocrpage/page_learning.h"
#include "tools/ocrpage/page_reading.h"
#include "tools/ocrpage/skew.h"

struct PipelineOptions {
    int threshold = -1;            // a global threshold (1-255) forced, or -1: the page's own
    ReadOptions read;
    std::vector<uint8_t> codes;    // the fonts' codes to read, or all
    bool second_pass = true;
};

// How a page was made ready and read: what the JSON's "page" tells.
struct PageNotes {
    uint32_t width = 0, height = 0;  // as read, before straightening
    bool grey_source = false;
    bool surround_cleared = false;   // a photographed document's surround laid over with paper
    std::string binarization;        // "bilevel" (as stored), "threshold" (forced), "otsu", "otsu_dark" (Otsu below Otsu),
                                     // "ink_and_paper", "ink_and_paper_dark" (kSoftInkShare) or "sauvola"
    int threshold = -1;              // the global threshold used, or -1
    SkewEstimate skew;
    bool straightened = false;       // turned by -skew.degrees before the layout
    bool deblurred = false;          // sharpened by its blur (deblur.h) before the cut
    std::vector<SecondPass> second_pass;  // one a font
    bool ink_without_text = false;   // the page holds ink, but no text line was found
    // The grey as given (its surround not cleared), in the reading's frame
    // (turned level when straightened), until the next page is read; null
    // for a bi-level page.
    const Greymap* level_grey = nullptr;
};

// Skews smaller than this are left to the lines' own slopes: turning the
// page costs more than they do.
constexpr double kLeastStraightenedDegrees = 0.1;

// The page bi-level and level, as it is read: its grey cut at `threshold`
// (1-255) or at Otsu's (-1), its skew measured and, from
// kLeastStraightenedDegrees, undone.
Bitmap prepared_page(const PageImage& image, int threshold);

// The cut midway between a grey page's ink (the darkest `ink_share` of
// what Otsu's threshold calls ink) and its paper (the median of the rest),
// lowered off a printed picture's dark flank where it falls on one.
constexpr double kInkShare = 0.1;
int ink_and_paper_cut(const GreyStats& stats, double ink_share = kInkShare);

// A soft page's ink where the blur paled it least. Its darkest tenth are
// the strokes' centres, which a heavy blur pales (a blur of 2.5 pixels
// leaves a stroke of 4 at little more than half the ink's darkness), and
// midway between them and the paper the strokes come out a pixel fatter a
// side, an "S" filled out to a "$"; the crossings and bends of strokes keep
// nearly the printed grey, and they are about the darkest thirtieth. Thin
// strokes (a mono face's) cut there break, and a soft page that reads
// poorly at the first midway is cut at this one too, the better reading
// kept. A page first cut otherwise (under uneven light, below a picture)
// may owe its darkest greys to a shadow or the picture, and is not.
constexpr double kSoftInkShare = 0.03;

// What a page that holds ink but gave no text line is said to be.
constexpr const char* kInkWithoutText = "the page holds ink, but no line of text was found in it";

// Reads `image` with `fonts` (each prepared in the engine in turn; their
// geometry is filled in). The engine holds the last font afterwards.
//   error: a font cannot be read or holds none of the codes.
bool read_page_image_with(const PageImage& image, std::vector<FontUsed>* fonts, const PipelineOptions& options,
                          PageReading* reading, PageNotes* notes, std::string* error);
