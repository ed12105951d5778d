// imageconvert: a page from any format the tools read into an image file
// of the viewer, or an image file (or any page) out to PBM, PGM, PPM, PNG or
// TIFF. The steps are small so the tests can reach each one.
#pragma once

#include <cstdint>
#include <string>

#include "tools/imageio/image_file_io.h"

enum class OutputFormat { unknown, pbm, pgm, ppm, png, tiff, image_file };

// How grey and colour input is made bi-level: through a fixed threshold,
// or by the page itself (binarize.h).
enum class Binarization { fixed, otsu, sauvola };

struct ConvertOptions {
    std::string input;
    std::string output;
    OutputFormat format = OutputFormat::unknown;  // unknown: from the output's name
    bool coded = true;          // image file output: line records, not raw rows
    bool tiff_compress = true;  // TIFF output: compression 2, not none
    bool plain_pbm = false;     // PBM output as P1
    uint8_t threshold = 128;    // grey and colour input: ink below this grey
    Binarization binarization = Binarization::fixed;  // otsu or sauvola: `threshold` unused
    uint32_t width = 0;         // non-zero: keep only the leftmost `width` pixels
    ImageRows image_rows = ImageRows::detect;  // image file input
};

// The format an output name's extension asks for (case ignored):
// .pbm .pgm .ppm .png .tif .tiff, and .img or .raw for an image file;
// unknown otherwise.
OutputFormat format_from_name(const std::string& name);

// OutputFormat by its --to name (pbm, pgm, ppm, png, tiff, img).
OutputFormat format_from_word(const std::string& word);

enum class ParseResult { convert, help, version, bad };

// Reads the command line into *options. bad: *error says why. An output
// named .raw is an image file of raw rows unless --coded is given.
ParseResult parse_options(int argc, char** argv, ConvertOptions* options, std::string* error);

// The --help text.
const char* usage_text();

// The leftmost `width` pixels of every row of `page` (width at most the
// page's), padding bits clear.
Bitmap crop_width(const Bitmap& page, uint32_t width);

// Reads the input, checks it against the output's limits and writes the
// output whole or not at all. False with one line of message.
bool convert_page(const ConvertOptions& options, std::string* error);
