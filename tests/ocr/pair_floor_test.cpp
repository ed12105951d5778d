// The floor under a pair's error never lies above the error measured, and
// the limits derived with it are those of every pair measured: the bundled
// fonts (centred as the page reader centres them, too) and random bitmaps
// whose ink reaches every edge of the frame.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ocr/derive.h"
#include "ocr/measure.h"
#include "ocr/ocr.h"
#include "ocr/pair_error.h"
#include "ocr/pair_floor.h"
#include "ocr/sample.h"
#include "tests/support/paths.h"

namespace {

// The kernel that runs depends on the machine: the bundled font test takes the lower of each entry
// and the engine's own choice, so an entry may repeat an earlier one.
constexpr Kernel kKernels[] = {Kernel::table, Kernel::avx2, Kernel::avx512};
// A position aborts once its count reaches the limit, so counts up to 252 still come out exact.
constexpr uint8_t kPassLimit = 253;

// False when the file is missing, empty or too large for the buffer, or when OCR0 refuses it. The
// engine is reset before these checks, so the earlier font is lost either way.
bool install_font_file(const std::string& name)
{
    std::ifstream file(source_path("samples/" + name), std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ocr = OcrEngine{};
    if (bytes.empty() || bytes.size() > sizeof ocr.font) return false;
    std::memcpy(&ocr.font, bytes.data(), bytes.size());
    return OCR0();
}

// Each reference's ink moved to the middle columns of the frame.
void centre_every_reference()
{
    for (uint16_t slot = 0; slot < ocr.record_count; ++slot) {
        uint32_t columns = 0;
        // The union of all rows gives one shift for the whole bitmap; a shift worked out row by
        // row would bend the shape.
        for (uint32_t row : ocr_record(slot).bitmap) columns |= row;
        // ctz and clz have no defined result for 0, so a bitmap without ink must be skipped.
        if (columns == 0) continue;
        const int first = __builtin_ctz(columns), width = 32 - __builtin_clz(columns) - first;
        // Ink in columns 3-10 has first 3 and width 8, so it moves by 12 - 3 = 9 to columns 12-19.
        // Ink in columns 20-25 moves by 13 - 20 = -7 to columns 13-18.
        const int shift = (32 - width) / 2 - first;
        for (uint32_t& row : ocr_record(slot).bitmap) row = shift >= 0 ? row << shift : row >> -shift;
    }
    ocr_derive_features(kAllReferences);
}

// A font of `count` random blobs, some of them filling the frame to its
// edges.
void install_random_font(std::mt19937* random, int count)
{
    ocr = OcrEngine{};
    for (int i = 0; i < count; ++i) {
        ReferenceRecord& r = ocr_record(static_cast<uint16_t>(i));
        r = ReferenceRecord{};
        // Codes rise from '!' without a repeat, so each record is found by its own code; 40
        // records end at code 72.
        r.code = static_cast<uint8_t>('!' + i);
        const unsigned density = (*random)() % 4;
        // Ink may start in rows 0-11 and stops before a row from 21 to 32, so a blob spans 10 to
        // 32 rows.
        const unsigned top = (*random)() % 12, bottom = 32 - (*random)() % 12;
        for (unsigned row = top; row < bottom; ++row) {
            uint32_t bits = (*random)();
            // Each AND halves the share of set bits, from about 1/2 at density 0 to 1/16 at
            // density 3.
            for (unsigned k = 0; k < density; ++k) bits &= (*random)();
            r.bitmap[row] = bits;
        }
    }
    ocr_record(static_cast<uint16_t>(count)).mark = kEndMark;
    ASSERT_TRUE(OCR0());
    ocr_derive_features(kAllReferences);
}

InkCounts as_reference(const ReferenceRecord& r) { return reference_ink_counts(r); }

InkCounts as_sample(const ReferenceRecord& r) { return sample_ink_counts(r); }

// Every ordered pair of the font in the engine: the floor at most the error
// the pass limit measures.
void expect_floors_below_errors(const std::string& what)
{
    const uint16_t n = ocr.record_count;
    // A lower limit in a record would abort positions early and change the totals the floor is
    // held against.
    for (uint16_t s = 0; s < n; ++s) ocr_record(s).hi_error_abort = kPassLimit;
    int pairs = 0;
    for (uint16_t r = 0; r < n; ++r) {
        if (ocr_find_reference(ocr_record(r).code) != r) continue;
        for (uint16_t u = 0; u < n; ++u) {
            const InkCounts reference = as_reference(ocr_record(r)), sample = as_sample(ocr_record(u));
            const uint16_t floor = pair_error_floor(reference, sample);
            const PairError e = pair_error(u, r);
            // A pair with no usable position has total 255, so the floor may not pass 255 either.
            ASSERT_LE(floor, e.total) << what << ": reference " << r << ", sample " << u;
            // The yes-or-no form must agree with the floor at 0, which any floor reaches, at 6 and
            // 25, the ends of the clamp further down, and around the pass limit.
            for (unsigned limit : {0u, 1u, 6u, 25u, 253u, 254u})
                ASSERT_EQ(pair_error_floor_reaches(reference, sample, limit), floor >= limit) << what << ", limit " << limit;
            ++pairs;
        }
    }
    EXPECT_GT(pairs, 0) << what;
}

// Limits from every pair measured, without the floor: the lowest error of
// each reference with any other that is not its variant, clamped as the
// derivation clamps it.
std::vector<uint8_t> accept_limits_measuring_every_pair()
{
    const uint16_t n = ocr.record_count;
    std::vector<uint8_t> lowest(n, 255);
    for (uint16_t s = 0; s < n; ++s) ocr_record(s).hi_error_abort = kPassLimit;
    for (uint16_t r = 0; r < n; ++r) {
        const ReferenceRecord& a = ocr_record(r);
        if (ocr_find_reference(a.code) != r || a.code == 0 || a.code > 253) continue;
        for (uint16_t u = 0; u < n; ++u) {
            const ReferenceRecord& b = ocr_record(u);
            if (u == r || ocr_find_reference(b.code) != u || b.code == 0 || b.code > 253) continue;
            // Either record may name the other's code, or both may name the same third one. The
            // tests against 0 matter: without them two records with no display_char would count as
            // linked and their pair would be left out.
            const bool linked = (a.display_char != 0 && a.display_char == b.code) ||
                                (b.display_char != 0 && b.display_char == a.code) ||
                                (a.display_char != 0 && a.display_char == b.display_char);
            if (linked) continue;
            lowest[r] = std::min(lowest[r], pair_error(u, r).total);
        }
    }
    // A lowest error of 3 becomes 6, 14 stays, and 40 becomes 25, as does the 255 of a reference
    // that met no rival.
    for (uint8_t& l : lowest) l = std::clamp<uint8_t>(l, 6, 25);
    return lowest;
}

void expect_derived_limits_of_every_pair(const std::string& what)
{
    const auto saved = ocr.font;
    const std::vector<uint8_t> expected = accept_limits_measuring_every_pair();
    // Measuring overwrote hi_error_abort in every record, so the derivation starts again from the
    // saved font.
    ocr.font = saved;
    ASSERT_TRUE(OCR0());
    ocr_derive_limits(kAllReferences);
    for (uint16_t s = 0; s < ocr.record_count; ++s) {
        // These slots were not measured either; their expected value is only the clamped starting
        // value.
        if (ocr_find_reference(ocr_record(s).code) != s || ocr_record(s).code == 0 || ocr_record(s).code > 253) continue;
        EXPECT_EQ(ocr_record(s).accept_limit, expected[s]) << what << ", slot " << s;
    }
}

const char* const kFonts[] = {"sample.fnt", "ocr-a.fnt", "ocr-b.fnt", "dejavu-sans-mono.fnt"};

TEST(PairFloorTest, NeverAboveTheErrorOfABundledFontsPair)
{
    for (Kernel kernel : kKernels) {
        for (const char* name : kFonts) {
            for (bool centred : {false, true}) {
                ASSERT_TRUE(install_font_file(name)) << name;
                // Installing resets the engine, so the kernel is set afterwards. The minimum
                // relies on the enumerators rising from the table method to the widest kernel.
                ocr.kernel = std::min(kernel, ocr.kernel);
                if (centred) centre_every_reference();
                expect_floors_below_errors(std::string(name) + (centred ? " centred" : ""));
            }
        }
    }
}

TEST(PairFloorTest, NeverAboveTheErrorOfRandomBlobsReachingTheFrame)
{
    // The fixed seed gives the same fonts on every run, and one generator shared by the loop makes
    // each font differ from the last.
    std::mt19937 random(7);
    for (int font = 0; font < 20; ++font) {
        install_random_font(&random, 40);
        expect_floors_below_errors("random font " + std::to_string(font));
    }
}

TEST(PairFloorTest, DerivedLimitsAreThoseOfEveryPairMeasured)
{
    for (const char* name : kFonts) {
        for (bool centred : {false, true}) {
            ASSERT_TRUE(install_font_file(name)) << name;
            if (centred) centre_every_reference();
            expect_derived_limits_of_every_pair(std::string(name) + (centred ? " centred" : ""));
        }
    }
    std::mt19937 random(11);
    for (int font = 0; font < 10; ++font) {
        install_random_font(&random, 40);
        expect_derived_limits_of_every_pair("random font " + std::to_string(font));
    }
}

}  // namespace
