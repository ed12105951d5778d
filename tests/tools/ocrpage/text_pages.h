// Pages set by the textpage library (OCR-B unless another face is named)
// and worn the way scanners deliver them: grey, faint, soft-edged, blurred;
// written as PBM or PGM files.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/fonts/font_face.h"
#include "tools/imageio/bitmap.h"
#include "tools/imageio/greymap.h"
#include "tools/imageio/pnm.h"
#include "tools/textpage/text_render.h"

inline const char* const kOcrBFace = "/usr/share/fonts/opentype/ocr-b/OCRB.otf";

// `text` (lines ended by "\n") at `size` pixels to the em, with a margin
// wide enough that a page turned a few degrees keeps its corners.
// An ASCII text as the reader writes it.
inline std::string ascii_of(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text) out += static_cast<char>(c);
    return out;
}

// The characters a text prints, without its blanks and line ends: the
// layout's characters, in order.
inline std::u32string printed_of(const std::u32string& text)
{
    std::u32string printed;
    for (char32_t c : text)
        if (c != U' ' && c != U'\n') printed.push_back(c);
    return printed;
}

inline Bitmap ocrb_page(const std::u32string& text, unsigned size)
{
    FontFace face;
    std::string error;
    Bitmap page;
    EXPECT_TRUE(face.open(kOcrBFace, size, &error)) << error;
    TextPageLayout layout;
    layout.margin = 80;
    EXPECT_TRUE(render_text_page(face, text, layout, &page, &error)) << error;
    return page;
}

// Ink at grey `ink` on paper of grey `paper`, its edges softened by a box
// blur of `radius` pixels (0: none).
inline Greymap grey_page(const Bitmap& page, uint8_t ink, uint8_t paper = 255, int radius = 0)
{
    Greymap g(page.width, page.height, paper);
    for (uint32_t y = 0; y < page.height; ++y)
        for (uint32_t x = 0; x < page.width; ++x)
            if (page.ink(x, y)) g.row(y)[x] = ink;
    if (radius == 0) return g;
    Greymap out = g;
    const int w = static_cast<int>(g.width), h = static_cast<int>(g.height);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sum = 0, n = 0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
                    sum += g.at(static_cast<uint32_t>(xx), static_cast<uint32_t>(yy)), ++n;
                }
            out.row(static_cast<uint32_t>(y))[x] = static_cast<uint8_t>(sum / n);
        }
    return out;
}

// A page made small as a scanner or camera makes it: each square of
// `factor` pixels averaged into one, its edges grey.
inline Greymap reduced(const Greymap& g, uint32_t factor)
{
    Greymap out(g.width / factor, g.height / factor);
    for (uint32_t y = 0; y < out.height; ++y)
        for (uint32_t x = 0; x < out.width; ++x) {
            uint32_t sum = 0;
            for (uint32_t dy = 0; dy < factor; ++dy)
                for (uint32_t dx = 0; dx < factor; ++dx) sum += g.row(y * factor + dy)[x * factor + dx];
            out.row(y)[x] = static_cast<uint8_t>((sum + factor * factor / 2) / (factor * factor));
        }
    return out;
}

// A Gaussian blur of `sigma` pixels, across and then down, the page's
// edges held.
inline Greymap gaussian(const Greymap& g, double sigma)
{
    const int r = static_cast<int>(std::ceil(3 * sigma));
    std::vector<double> k(static_cast<size_t>(2 * r + 1));
    double sum = 0;
    for (int i = -r; i <= r; ++i) sum += k[static_cast<size_t>(i + r)] = std::exp(-i * i / (2 * sigma * sigma));
    for (double& v : k) v /= sum;
    const int w = static_cast<int>(g.width), h = static_cast<int>(g.height);
    std::vector<double> across(g.grey.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double v = 0;
            for (int i = -r; i <= r; ++i)
                v += k[static_cast<size_t>(i + r)] * g.at(static_cast<uint32_t>(std::clamp(x + i, 0, w - 1)), static_cast<uint32_t>(y));
            across[static_cast<size_t>(y) * g.width + static_cast<size_t>(x)] = v;
        }
    Greymap out(g.width, g.height);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double v = 0;
            for (int i = -r; i <= r; ++i)
                v += k[static_cast<size_t>(i + r)] *
                     across[static_cast<size_t>(std::clamp(y + i, 0, h - 1)) * g.width + static_cast<size_t>(x)];
            out.row(static_cast<uint32_t>(y))[x] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
        }
    return out;
}

// `text` in the face at `face_path`, `points` at `dpi`, set bi-level at four
// times that resolution (to be reduced as a scanner reduces it).
inline Bitmap set_four_times(const char* face_path, const std::u32string& text, double points, unsigned dpi,
                             int margin = 80)
{
    FontFace face;
    std::string error;
    Bitmap page;
    EXPECT_TRUE(face.open(face_path, pixel_size_for(points, 4.0 * dpi), &error)) << error;
    TextPageLayout layout;
    layout.margin = margin;
    EXPECT_TRUE(render_text_page(face, text, layout, &page, &error)) << error;
    return page;
}

inline void write_pbm_file(const std::string& path, const Bitmap& page)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::string error;
    EXPECT_TRUE(write_pbm(page, f, &error)) << error;
    std::fclose(f);
}

// P5 at maxval 255: imageio writes PGM of black and white only.
inline void write_pgm_file(const std::string& path, const Greymap& page)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fprintf(f, "P5\n%u %u\n255\n", page.width, page.height);
    EXPECT_EQ(std::fwrite(page.grey.data(), 1, page.grey.size(), f), page.grey.size());
    std::fclose(f);
}
