/*
 * Holds one decoded page in either a bit buffer or a grey buffer, with keep_grey_ choosing which
 * one the later calls fill. Grey input begins with start_grey, which fixes that choice and the
 * width; rows must then be allocated before they are put. A finished bi-level page skips those
 * steps, and commit moves the result out, leaving the sink spent.
 */
#include "tools/imageio/page_sink.h"

#include <algorithm>
#include <utility>

#include "tools/imageio/page_limits.h"

void PageSink::put_bilevel(Bitmap&& page)
{
    keep_grey_ = false;
    height_ = page.height;
    bits_ = std::move(page);
    grey_ = Greymap();
}

bool PageSink::start_grey(uint32_t width, uint32_t height, bool whole, bool stored_bilevel, std::string* error)
{
    keep_grey_ = image_target_ != nullptr && !stored_bilevel;
    // A stored 1-bit page ignores the caller's threshold, so an unusual setting cannot turn it all
    // ink or all paper.
    use_threshold_ = stored_bilevel ? 128 : threshold_;
    height_ = height;
    bits_ = Bitmap();
    grey_ = Greymap();
    if (keep_grey_) {
        // Widened first, since a 32-bit product could wrap and pass the limit.
        if (uint64_t{width} * height > kMostColourPixels) {
            *error = "image too large for grey reading (" + std::to_string(width) + " x " +
                     std::to_string(height) + ")";
            return false;
        }
        grey_.width = width;
    } else {
        bits_.width = width;
        // Rounded up to whole bytes: 10 pixels take 2.
        bits_.stride = (width + 7) / 8;
    }
    grow_to(whole ? height : 0);
    return true;
}

void PageSink::grow_to(uint32_t rows)
{
    if (keep_grey_) {
        if (rows <= grey_.height) return;
        grey_.height = rows;
        grey_.grey.resize(size_t{grey_.width} * rows, 255);
    } else {
        if (rows <= bits_.height) return;
        bits_.height = rows;
        bits_.bits.resize(size_t{bits_.stride} * rows, 0);
    }
}

void PageSink::put_grey_row(uint32_t y, const uint8_t* grey)
{
    if (keep_grey_) {
        std::copy_n(grey, grey_.width, grey_.row(y));
        return;
    }
    threshold_grey_row(grey, bits_.width, use_threshold_, bits_.row(y));
}

void PageSink::put_grey_page(Greymap&& page)
{
    if (keep_grey_) {
        grey_ = std::move(page);
        return;
    }
    grow_to(page.height);
    for (uint32_t y = 0; y < page.height; ++y) put_grey_row(y, page.row(y));
}

void PageSink::commit()
{
    // Rows never delivered become white: 100 claimed and 60 grown adds 40.
    grow_to(height_);
    if (image_target_ != nullptr) {
        image_target_->grey_source = keep_grey_;
        image_target_->bilevel = std::move(bits_);
        image_target_->grey = std::move(grey_);
    } else {
        *bitmap_target_ = std::move(bits_);
    }
}
