// A machine-readable zone read again from its own picture.
//
// On a photograph the page's cut and level are the whole card's: its
// security print sets the threshold, its perspective the skew, and the
// zone's characters may be only 10-20 pixels tall. Where a zone found on
// the page fails its checks, or lines that look like a zone's gave none,
// the zone's part of the grey page is taken again: turned level by its own
// lines, enlarged to the font's size when its characters are small, cut at
// its own thresholds, and read in the MRZ alphabet. The reading whose
// zones pass the most checks is kept.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/imageio/greymap.h"
#include "tools/ocrpage/mrz.h"
#include "tools/ocrpage/page_reading.h"

// The lines of the page's reading where a zone lies or seems to: those of
// every document that fails its checks, and runs of lines of zone length
// with fillers in them that gave no document.
struct ZoneRegion {
    size_t first_line = 0;
    size_t line_count = 0;
    int document = -1;  // the failing document found there, or -1
};
std::vector<ZoneRegion> zone_regions(const PageReading& reading, const std::vector<std::string>& lines,
                                     const std::vector<MrzDocument>& documents);

// The region's grey (from the grey the page was read from, in the
// reading's frame), turned by -degrees about its centre and enlarged by
// `factor`, paper beyond the page.
Greymap zone_picture(const Greymap& level, const Box& region, double degrees, double factor);

// Reads the zones again where zone_regions finds them and replaces the
// documents there by those of the better reading. `level` is the grey
// the page's reading was cut from; the font of the zone (the page's first)
// is prepared in the engine again with `codes`. Returns false with an
// error only when that font cannot be prepared.
bool reread_zones(const Greymap& level, const PageReading& reading, const std::vector<std::string>& lines,
                  const std::string& font_file, const std::vector<uint8_t>& codes, const ReadOptions& options,
                  std::vector<MrzDocument>* documents, std::string* error);
