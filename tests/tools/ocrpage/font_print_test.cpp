// The print of the font in the engine that lets a reading keep its twins,
// pieces and look-alikes from one page to the next: what changes it, what
// does not, and that a reading kept across pages reads as a fresh one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unistd.h>

#include "ocr/ocr.h"
#include "tests/support/paths.h"
#include "tests/tools/ocrpage/prepared_font.h"
#include "tests/tools/ocrpage/text_pages.h"
#include "tools/ocrpage/font_print.h"
#include "tools/ocrpage/page_reading.h"
#include "tools/ocrpage/reading_font.h"
#include "tools/ocrpage/text_output.h"

namespace {

struct Change {
    const char* what;
    std::function<void()> make;
    bool same_font;
};

TEST(OcrpageFontPrint, OnlyWhatTheTablesDependOnChangesIt)
{
    const Change changes[] = {
        {"nothing", [] {}, true},
        {"the search marks of every record", [] {
             for (int s = 0; s < ocr.record_count; ++s) ocr_record(static_cast<uint16_t>(s)).flags |= kSearchMarks;
         }, true},
        {"the same font prepared afresh", [] { prepared_font("samples/ocr-b.fnt"); }, true},
        {"a pixel of a reference", [] { ocr_record(5).bitmap[12] ^= 1u << 9; }, false},
        {"an abort limit", [] { ocr_record(0).hi_error_abort ^= 1; }, false},
        {"a flag other than the marks", [] { ocr_record(3).flags ^= 0x80; }, false},
        {"one record fewer", [] { --ocr.record_count; }, false},
        {"another font", [] { prepared_font("samples/ocr-a.fnt"); }, false},
    };
    for (const Change& c : changes) {
        prepared_font("samples/ocr-b.fnt");
        FontPrint print;
        EXPECT_FALSE(font_print_matches(print)) << "a print never taken";
        take_font_print(&print);
        c.make();
        EXPECT_EQ(font_print_matches(print), c.same_font) << c.what;
    }
}

// A reading that keeps its tables from an earlier page reads the next one
// as a fresh reading does, with each font in turn.
TEST(OcrpageFontPrint, AKeptReadingReadsAsAFreshOne)
{
    if (access(kOcrBFace, R_OK) != 0) GTEST_SKIP() << kOcrBFace << " is not installed";
    const Bitmap first = ocrb_page(U"P<UTOERIKSSON<<ANNA<MARIA\nL898902C36UTO7408122F\n", 32);
    const Bitmap second = ocrb_page(U"0O 8B 1I 5S 2Z 6G\nB80 O01 ISZ 25\n", 32);
    ReadOptions options;
    options.reject_above = 40;
    static PageReading kept, fresh;
    const auto read = [&](const char* font, const Bitmap& page, PageReading* reading) {
        const FontGeometry geometry = prepared_font(font);
        read_page(page, geometry, options, reading);
        return reading_text(*reading, "?");
    };
    for (const char* font : {"samples/ocr-b.fnt", "samples/ocr-a.fnt", "samples/ocr-b.fnt"}) {
        read(font, first, &kept);
        const std::string kept_text = read(font, second, &kept);
        fresh = PageReading{};
        EXPECT_EQ(kept_text, read(font, second, &fresh)) << font;
        EXPECT_EQ(kept.chars.size(), fresh.chars.size());
        for (size_t i = 0; i < kept.chars.size() && i < fresh.chars.size(); ++i) {
            EXPECT_EQ(kept.chars[i].record, fresh.chars[i].record) << font << " character " << i;
            EXPECT_EQ(kept.chars[i].total, fresh.chars[i].total) << font << " character " << i;
        }
    }
}

}  // namespace
