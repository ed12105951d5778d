// Where a reader puts the page it decodes, so that one decoder a format
// serves both readings: bi-level files hand over their rows as they are;
// grey and colour files give grey rows (0 black to 255 white), which either
// go through a threshold into a bi-level page (read_page) or are kept grey
// (read_page_image). Nothing reaches the caller's page before commit().
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/imageio/bitmap.h"
#include "tools/imageio/greymap.h"
#include "tools/imageio/page_image.h"

class PageSink {
public:
    PageSink(Bitmap* page, uint8_t threshold) : bitmap_target_(page), threshold_(threshold) {}
    explicit PageSink(PageImage* image) : image_target_(image) {}

    // A bi-level file's page, whole.
    void put_bilevel(Bitmap&& page);

    // Starts a grey page of width x height (already weighed by
    // page_size_ok). `whole`: every row is allocated now; otherwise rows
    // come with grow_to, as the data bears them out. `stored_bilevel`: a
    // 1-bit file decoded through grey, which stays bi-level (ink below 128).
    // False with a message when grey is kept and the page is beyond
    // kMostColourPixels.
    bool start_grey(uint32_t width, uint32_t height, bool whole, bool stored_bilevel, std::string* error);

    // Rows 0 to rows - 1 are allocated (no-op for a whole page).
    void grow_to(uint32_t rows);

    // Row y (allocated) from `width` grey bytes.
    void put_grey_row(uint32_t y, const uint8_t* grey);

    // The whole grey page at once (after start_grey with `whole` false),
    // taken as it is when grey is kept.
    void put_grey_page(Greymap&& page);

    // The page moved to the caller's target.
    void commit();

private:
    Bitmap* bitmap_target_ = nullptr;
    PageImage* image_target_ = nullptr;
    uint8_t threshold_ = 128;
    bool keep_grey_ = false;  // the page being read is held as grey
    uint8_t use_threshold_ = 128;
    uint32_t height_ = 0;     // the height claimed by the file
    Bitmap bits_;
    Greymap grey_;
};

// The readers' cores, one a format, each filling a sink; their public
// entry points (pnm.h, png_io.h, tiff_io.h, jpeg_io.h) wrap them.
bool read_pnm_to(FILE* in, PageSink* sink, std::string* error);
bool read_png_to(FILE* in, PageSink* sink, std::string* error);
bool read_tiff_to(const uint8_t* data, size_t size, PageSink* sink, std::string* error);
bool read_jpeg_to(FILE* in, PageSink* sink, std::string* error);

// The file in `path` by its content into the sink (page_reader.cpp).
bool read_page_to(const std::string& path, ImageRows image_rows, PageSink* sink, PageFormat* format,
                  bool* coded, std::string* error);
