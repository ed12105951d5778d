// Features derived from a reference's own bitmap, and error limits derived
// from its pair errors with the other references.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/ocr/bench_font.h"
#include "ocr/derive.h"
#include "ocr/engine.h"
#include "ocr/measure.h"
#include "ocr/ocr.h"
#include "ocr/pair_sides.h"
#include "ocr/sample.h"
#include "tests/ocr/reference_fixture.h"

namespace {

using reference_fixture::Bitmap;
using reference_fixture::block;
using reference_fixture::install;
using reference_fixture::Reference;
using reference_fixture::with_run;

// --- Features --------------------------------------------------------------

TEST(MeasureExtentTest, LeadingZerosAndSpan)
{
    struct Case { uint32_t v; uint8_t leading, span; };
    const Case cases[] = {
        {0x00000000, 32, 0}, {0x00000001, 0, 1},  {0x80000000, 31, 1},
        {0xFFFFFFFF, 0, 32}, {0x00100008, 3, 18}, {0x00000F00, 8, 4},
        {0x80000001, 0, 32},
    };
    for (const Case& c : cases) {
        const Extent e = measure_extent(c.v);
        EXPECT_EQ(e.leading, c.leading) << std::hex << c.v;
        EXPECT_EQ(e.span, c.span) << std::hex << c.v;
    }
}

Bitmap pixel(int row, int col) { return block(row, row, col, col); }

Bitmap columns_3_and_20()
{
    Bitmap b{};
    for (uint32_t& row : b) row = (1u << 3) | (1u << 20);
    return b;
}

// The first `n` pixels in reading order.
Bitmap first_pixels(int n)
{
    Bitmap b{};
    for (int i = 0; i < n; ++i) b[i / 32] |= 1u << (i % 32);
    return b;
}

TEST(DeriveFeaturesTest, ExtentsZoneCodeAndDefaultAbortOfABitmap)
{
    // Rectangle rows 2-9, columns 12-17: zone 4 holds 24 pixels (15 or more),
    // zone 5 8 (5-8), zone 8 12 (9-14), zone 9 4 and the rest 0 (0-4).
    // Columns 3 and 20: 8 pixels in each zone of column bands 0 and 2 (5-8),
    // none elsewhere; 64 pixels give floor(960 / 100) = 9.
    struct Case {
        const char* name; Bitmap bitmap;
        uint8_t ink_height, ink_width, left_margin, top_offset;
        uint16_t zone_low, zone_high; uint8_t hi_error_abort;
    };
    const Case cases[] = {
        {"empty", Bitmap{}, 0, 0, 32, 128, 0x0000, 0xFFFF, 0},
        {"pixel at row 5, column 9", pixel(5, 9), 1, 1, 9, 20, 0x0000, 0xFFFF, 0},
        {"full", block(0, 31, 0, 31), 32, 32, 0, 0, 0xFFFF, 0xFFFF, 30},
        {"columns 3 and 20", columns_3_and_20(), 32, 18, 3, 0, 0x0000, 0xF0F0, 9},
        {"rectangle", block(2, 9, 12, 17), 8, 6, 12, 8, 0x0110, 0xFEDF, 7},
    };
    for (const Case& c : cases) {
        Reference ref{.code = 'A', .bitmap = c.bitmap, .hi_error_abort = 77,
                      .accept_limit = 12, .display_char = 'a', .zone_low = 0x1234,
                      .zone_high = 0x5678, .lo_error_abort = 6, .flags = 0xC3};
        ASSERT_TRUE(install({ref}));
        ReferenceRecord& r = ocr_record(0);
        r.reserved = 0x5A;
        r.ink_width = r.left_margin = 0x77;
        ocr_derive_features('A');
        EXPECT_EQ(r.ink_height, c.ink_height) << c.name;
        EXPECT_EQ(r.ink_width, c.ink_width) << c.name;
        EXPECT_EQ(r.left_margin, c.left_margin) << c.name;
        EXPECT_EQ(r.top_offset, c.top_offset) << c.name;
        EXPECT_EQ(r.zone_low, c.zone_low) << c.name;
        EXPECT_EQ(r.zone_high, c.zone_high) << c.name;
        EXPECT_EQ(r.hi_error_abort, c.hi_error_abort) << c.name;
        // The sample's ZoneCode is the last reference's.
        EXPECT_EQ(ocr.sample.zone_low, c.zone_low) << c.name;
        EXPECT_EQ(ocr.sample.zone_high, c.zone_high) << c.name;
        // Nothing else of the record changes.
        EXPECT_EQ(r.mark, 0);
        EXPECT_EQ(r.code, 'A');
        EXPECT_EQ(r.reserved, 0x5A);
        EXPECT_EQ(r.accept_limit, 12);
        EXPECT_EQ(r.lo_error_abort, 6);
        EXPECT_EQ(r.flags, 0xC3);
        EXPECT_EQ(r.display_char, 'a');
        EXPECT_EQ(std::memcmp(r.bitmap, c.bitmap.data(), sizeof r.bitmap), 0) << c.name;
    }
}

TEST(DeriveFeaturesTest, SinglePixelCountsInItsZoneOnly)
{
    ASSERT_TRUE(install({Reference{.code = 'A', .bitmap = pixel(5, 9)}}));
    ocr_derive_features('A');
    for (int z = 0; z < 16; ++z) EXPECT_EQ(ocr.zone_counts[z], z == 4 ? 1 : 0) << z;
}

TEST(DeriveFeaturesTest, DefaultAbortIsFifteenPercentOfTheInkUpToThirty)
{
    struct Case { int ink; uint8_t hi_error_abort; };
    const Case cases[] = {{0, 0}, {6, 0}, {7, 1}, {100, 15}, {199, 29}, {200, 30}, {1024, 30}};
    for (const Case& c : cases) {
        ASSERT_TRUE(install({Reference{.code = 'A', .bitmap = first_pixels(c.ink)}}));
        ocr_derive_features('A');
        EXPECT_EQ(ocr_record(0).hi_error_abort, c.hi_error_abort) << c.ink;
    }
}

TEST(DeriveFeaturesTest, AllReferencesMeansEverySlotBeforeTheEndMark)
{
    // Code 255 is never in the code table and the second 'A' is hidden
    // behind the first; both are still processed.
    ASSERT_TRUE(install({Reference{.code = 'A', .bitmap = block(0, 31, 0, 31)},
                         Reference{.code = 255, .bitmap = pixel(5, 9)},
                         Reference{.code = 'A', .bitmap = columns_3_and_20()},
                         Reference{.code = 0, .bitmap = block(2, 9, 12, 17)}}));
    // A record-like slot after the end mark.
    ocr_record(5) = ocr_record(0);
    for (uint16_t slot : {0, 1, 2, 3, 5}) ocr_record(slot).left_margin = 0x99;

    ocr_derive_features('A');
    EXPECT_EQ(ocr_record(0).left_margin, 0);
    EXPECT_EQ(ocr_record(2).left_margin, 0x99);

    ocr_derive_features(kAllReferences);
    EXPECT_EQ(ocr_record(0).left_margin, 0);
    EXPECT_EQ(ocr_record(1).left_margin, 9);
    EXPECT_EQ(ocr_record(1).top_offset, 20);
    EXPECT_EQ(ocr_record(2).left_margin, 3);
    EXPECT_EQ(ocr_record(2).ink_width, 18);
    EXPECT_EQ(ocr_record(3).left_margin, 12);
    EXPECT_EQ(ocr_record(3).zone_low, 0x0110);
    EXPECT_EQ(ocr_record(5).left_margin, 0x99);
    // The last processed reference's ZoneCode is left in the sample.
    EXPECT_EQ(ocr.sample.zone_low, 0x0110);
    EXPECT_EQ(ocr.sample.zone_high, 0xFEDF);
}

TEST(DeriveFeaturesTest, FontWithoutEndMarkEndsAtTheLastWholeSlot)
{
    ASSERT_TRUE(install(std::vector<Reference>(kWholeSlots, Reference{.code = 'A', .bitmap = pixel(5, 9)})));
    for (uint8_t& byte : ocr.font.last_slot) byte = 0x77;
    ocr_derive_features(kAllReferences);
    EXPECT_EQ(ocr_record(kWholeSlots - 1).left_margin, 9);
    for (uint8_t byte : ocr.font.last_slot) EXPECT_EQ(byte, 0x77);
}

TEST(DeriveFeaturesTest, CodeWithoutRecordChangesNothing)
{
    ASSERT_TRUE(install({Reference{.code = 'A', .bitmap = pixel(5, 9)}}));
    ocr.sample.zone_low = 0x1111;
    ocr.zone_counts[3] = 42;
    const FontBuffer before = ocr.font;
    ocr_derive_features('B');
    EXPECT_EQ(std::memcmp(&before, &ocr.font, sizeof before), 0);
    EXPECT_EQ(ocr.sample.zone_low, 0x1111);
    EXPECT_EQ(ocr.zone_counts[3], 42);
}

// --- Limits ----------------------------------------------------------------

// The body every reference of these fonts shares: rows 16-23, columns 8-23.
const Bitmap kBody = block(16, 23, 8, 23);

// The body plus `extra` pixels in rows 2 and 4, far from its dilation: a
// pair error of `extra` with the body alone (all sample side one way, all
// reference side the other).
Bitmap body_plus(int extra)
{
    Bitmap b = with_run(kBody, 2, 4, extra < 20 ? extra : 20);
    return extra > 20 ? with_run(b, 4, 4, extra - 20) : b;
}

// Installs the references, derives their features, then puts back the
// limits they were given: the measurement needs true bands.
bool install_for_limits(const std::vector<Reference>& references)
{
    if (!install(references)) return false;
    ocr_derive_features(kAllReferences);
    for (size_t i = 0; i < references.size(); ++i) {
        ocr_record(static_cast<uint16_t>(i)).hi_error_abort = references[i].hi_error_abort;
    }
    return true;
}

struct Limits { uint8_t accept_limit, lo_error_abort, hi_error_abort; };

void expect_limits(uint16_t slot, Limits expected, const char* what)
{
    const ReferenceRecord& r = ocr_record(slot);
    EXPECT_EQ(r.accept_limit, expected.accept_limit) << what << ", slot " << slot;
    EXPECT_EQ(r.lo_error_abort, expected.lo_error_abort) << what << ", slot " << slot;
    EXPECT_EQ(r.hi_error_abort, expected.hi_error_abort) << what << ", slot " << slot;
}

TEST(DeriveLimitsTest, LoneReferenceGetsTheWidestLimits)
{
    struct Case { uint8_t code; uint8_t old_abort, hi_error_abort; };
    const Case cases[] = {{'A', 5, 30}, {'A', 30, 30}, {'A', 40, 40}, {kAllReferences, 12, 30}};
    for (const Case& c : cases) {
        ASSERT_TRUE(install_for_limits({Reference{.code = 'A', .bitmap = kBody,
                                                  .hi_error_abort = c.old_abort}}));
        ocr.best = BestMatch{7, 7, 7};
        ocr_derive_limits(c.code);
        expect_limits(0, {25, 13, c.hi_error_abort}, "lone");
        // Nothing was measured, so no sample was loaded.
        EXPECT_EQ(ocr.best.match_record, 7);
    }
}

TEST(DeriveLimitsTest, LowestPairErrorSetsTheLimits)
{
    // Pair errors: A-B 40, A-C 9, B-C 49 (B's 40 pixels one side, C's 9 the
    // other). hi_error_abort 5 is far below both: the pass must count
    // beyond it.
    const Bitmap c_bitmap = with_run(kBody, 30, 4, 9);
    ASSERT_TRUE(install_for_limits({Reference{.code = 'A', .bitmap = kBody, .hi_error_abort = 5},
                                    Reference{.code = 'B', .bitmap = body_plus(40), .hi_error_abort = 5},
                                    Reference{.code = 'C', .bitmap = c_bitmap, .hi_error_abort = 20}}));
    ocr_derive_limits(kAllReferences);
    expect_limits(0, {9, 5, 14}, "A");
    expect_limits(1, {25, 13, 30}, "B");
    expect_limits(2, {9, 5, 20}, "C");
}

TEST(DeriveLimitsTest, IdenticalBitmapsGetTheNarrowestLimits)
{
    ASSERT_TRUE(install_for_limits({Reference{.code = 'A', .bitmap = kBody, .hi_error_abort = 3},
                                    Reference{.code = 'B', .bitmap = kBody, .hi_error_abort = 40}}));
    ocr_derive_limits(kAllReferences);
    expect_limits(0, {6, 3, 11}, "A");
    expect_limits(1, {6, 3, 40}, "B");
}

TEST(DeriveLimitsTest, VariantsOfOneCharacterAreNeverMeasured)
{
    // Identical bitmaps: pair error 0 when measured, no candidate when not.
    struct Case { uint8_t a_display, b_display; bool measured; };
    const Case cases[] = {
        {0, 0, true},     {'B', 0, false}, {0, 'A', false},
        {'x', 'x', false}, {'x', 'y', true}, {'x', 0, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(install_for_limits(
            {Reference{.code = 'A', .bitmap = kBody, .hi_error_abort = 3, .display_char = c.a_display},
             Reference{.code = 'B', .bitmap = kBody, .hi_error_abort = 3, .display_char = c.b_display}}));
        ocr.best = BestMatch{7, 7, 7};
        ocr_derive_limits(kAllReferences);
        const Limits expected = c.measured ? Limits{6, 3, 11} : Limits{25, 13, 30};
        const std::string what = std::to_string(c.a_display) + "/" + std::to_string(c.b_display);
        expect_limits(0, expected, what.c_str());
        expect_limits(1, expected, what.c_str());
        EXPECT_EQ(ocr.best.match_record, c.measured ? kNoRecord : 7) << what;
    }
}

TEST(DeriveLimitsTest, SingleCodeTightensReferencesThatLieCloser)
{
    // R is the body; U adds `extra` pixels, so their pair error is `extra`.
    struct Case {
        int extra; uint8_t u_accept, u_abort;
        Limits u, r;
    };
    const Case cases[] = {
        {9, 20, 7, {9, 5, 14}, {9, 5, 14}},
        {9, 20, 50, {9, 5, 50}, {9, 5, 14}},
        {3, 20, 7, {6, 3, 11}, {6, 3, 11}},
        {30, 40, 10, {30, 15, 35}, {25, 13, 30}},
        {9, 9, 7, {9, 77, 7}, {9, 5, 14}},      // not below: unchanged
        {20, 20, 7, {20, 77, 7}, {20, 10, 25}},  // not below: unchanged
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(install_for_limits(
            {Reference{.code = 'A', .bitmap = kBody, .hi_error_abort = 5},
             Reference{.code = 'B', .bitmap = body_plus(c.extra), .hi_error_abort = c.u_abort,
                       .accept_limit = c.u_accept, .lo_error_abort = 77}}));
        ocr_derive_limits('A');
        const std::string what = "extra " + std::to_string(c.extra);
        expect_limits(0, c.r, what.c_str());
        expect_limits(1, c.u, what.c_str());
    }
}

TEST(DeriveLimitsTest, AllCodesChangeNoReferenceDuringAnotherOnesPass)
{
    // With one code, C is tightened to 30 and keeps hi_error_abort 35; with
    // all codes only C's own pass sets it: 25 and 30.
    const std::vector<Reference> font = {
        Reference{.code = 'A', .bitmap = kBody, .hi_error_abort = 10, .accept_limit = 40},
        Reference{.code = 'C', .bitmap = body_plus(30), .hi_error_abort = 10, .accept_limit = 40}};
    ASSERT_TRUE(install_for_limits(font));
    ocr_derive_limits('A');
    expect_limits(1, {30, 15, 35}, "single code");
    ASSERT_TRUE(install_for_limits(font));
    ocr_derive_limits(kAllReferences);
    expect_limits(0, {25, 13, 30}, "all codes");
    expect_limits(1, {25, 13, 30}, "all codes");
}

TEST(DeriveLimitsTest, AbortedSidesAndTheCapOfHiErrorAbort)
{
    // R has 512 pixels. Against an empty U every reference-side position
    // aborts (0xFE) and the sample side counts 0: pair error 254, below U's
    // accept_limit 255, and 254 + 5 is capped at 255. Against a heavy U
    // below it, both sides abort everywhere: no sum counts, pair error 255,
    // not below 255.
    struct Case { const char* name; Bitmap u; Limits u_after; };
    const Case cases[] = {
        {"empty", Bitmap{}, {254, 127, 255}},
        {"heavy and apart", block(18, 31, 0, 31), {255, 77, 200}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(install_for_limits(
            {Reference{.code = 'A', .bitmap = block(0, 15, 0, 31), .hi_error_abort = 0},
             Reference{.code = 'B', .bitmap = c.u, .hi_error_abort = 200, .accept_limit = 255,
                       .lo_error_abort = 77}}));
        ocr_derive_limits('A');
        expect_limits(0, {25, 13, 30}, c.name);
        expect_limits(1, c.u_after, c.name);
    }
}

TEST(DeriveLimitsTest, OnlyCodesOneTo253TakePart)
{
    // Codes 0 and 254 are never candidates, and all codes passes them over;
    // named on its own, 254 is derived against the others.
    const std::vector<Reference> font = {
        Reference{.code = 0, .bitmap = kBody, .hi_error_abort = 99, .accept_limit = 99, .lo_error_abort = 99},
        Reference{.code = 'A', .bitmap = kBody, .hi_error_abort = 99, .accept_limit = 99, .lo_error_abort = 99},
        Reference{.code = 254, .bitmap = kBody, .hi_error_abort = 99, .accept_limit = 99, .lo_error_abort = 99}};
    ASSERT_TRUE(install_for_limits(font));
    ocr_derive_limits(kAllReferences);
    expect_limits(0, {99, 99, 99}, "all codes");
    expect_limits(1, {25, 13, 99}, "all codes");
    expect_limits(2, {99, 99, 99}, "all codes");
    ASSERT_TRUE(install_for_limits(font));
    ocr_derive_limits(254);
    expect_limits(0, {99, 99, 99}, "254");
    expect_limits(1, {6, 3, 99}, "254");
    expect_limits(2, {6, 3, 99}, "254");
    // Named on its own, code 0 is derived too; the display_char 0 of the
    // others is none and does not make them variants of code 0.
    ASSERT_TRUE(install_for_limits(font));
    ocr_derive_limits(0);
    expect_limits(0, {6, 3, 99}, "0");
    expect_limits(1, {6, 3, 99}, "0");
    expect_limits(2, {99, 99, 99}, "0");
}

TEST(DeriveLimitsTest, CodeWithoutRecordChangesNothing)
{
    ASSERT_TRUE(install_for_limits({Reference{.code = 'A', .bitmap = kBody, .accept_limit = 20},
                                    Reference{.code = 'B', .bitmap = body_plus(9), .accept_limit = 20}}));
    ocr.best = BestMatch{7, 7, 7};
    const FontBuffer before = ocr.font;
    for (uint8_t code : {uint8_t{'Z'}, uint8_t{0}, uint8_t{254}}) ocr_derive_limits(code);
    EXPECT_EQ(std::memcmp(&before, &ocr.font, sizeof before), 0);
    EXPECT_EQ(ocr.best.match_record, 7);
}

TEST(DeriveLimitsTest, LeavesTheLastCandidateAsTheSample)
{
    ASSERT_TRUE(install_for_limits({Reference{.code = 'A', .bitmap = kBody, .flags = 0x07},
                                    Reference{.code = 'B', .bitmap = body_plus(9), .flags = 0xFF}}));
    ocr_derive_limits(kAllReferences);
    // B's pass comes last and its one candidate is A: A loaded, B dilated,
    // and the sample side of that pair (A lies inside B) left measured.
    EXPECT_EQ(std::memcmp(ocr.sample.rows, kBody.data(), sizeof ocr.sample.rows), 0);
    EXPECT_TRUE(ocr.dilated_reference.held);
    EXPECT_EQ(ocr.dilated_reference.code, 'B');
    for (int p = 0; p < 9; ++p) EXPECT_EQ(ocr.position_errors[p], 0) << p;
    EXPECT_EQ(ocr.best.match_code, 0);
    EXPECT_EQ(ocr.best.match_error, 0xFF);
    EXPECT_EQ(ocr.best.match_record, kNoRecord);
    EXPECT_EQ(ocr_record(0).flags, 0x04);
    EXPECT_EQ(ocr_record(1).flags, 0xFC);
}

// The realistic font with references linked as variants: two in the
// middle, and the last with the one before it, so that the last pass
// passes over its last candidate.
bool install_linked_font()
{
    if (!bench_font::install()) return false;
    const int last = bench_font::kReferences - 1;
    ocr_record(50).display_char = ocr_record(51).code;
    ocr_record(static_cast<uint16_t>(last)).display_char = ocr_record(static_cast<uint16_t>(last - 1)).code;
    for (int i = 0; i < bench_font::kReferences; ++i) {
        ocr_record(static_cast<uint16_t>(i)).hi_error_abort = static_cast<uint8_t>(i * 37 % 256);
    }
    return true;
}

TEST(DeriveLimitsTest, AllCodesGiveEachReferenceTheLimitsOfItsOwnPass)
{
    // A code derived on its own sets its limits by its one pass; with all
    // codes, every reference must come out as it does from that pass.
    Limits own[bench_font::kReferences];
    for (int i = 0; i < bench_font::kReferences; ++i) {
        ASSERT_TRUE(install_linked_font());
        const ReferenceRecord& r = ocr_record(static_cast<uint16_t>(i));
        ocr_derive_limits(r.code);
        own[i] = {r.accept_limit, r.lo_error_abort, r.hi_error_abort};
    }
    ASSERT_TRUE(install_linked_font());
    ocr_derive_limits(kAllReferences);
    for (int i = 0; i < bench_font::kReferences; ++i) {
        expect_limits(static_cast<uint16_t>(i), own[i], "all codes");
    }
}

TEST(DeriveLimitsTest, AllCodesLeaveTheLastPairOfTheLastPassMeasured)
{
    // The last pass is the last reference's; its last candidate is linked
    // to it, so the pair left measured is its one before that.
    ASSERT_TRUE(install_linked_font());
    const int last = bench_font::kReferences - 1;
    ReferenceRecord& reference = ocr_record(static_cast<uint16_t>(last));
    const ReferenceRecord& candidate = ocr_record(static_cast<uint16_t>(last - 2));
    const uint8_t abort = reference.hi_error_abort;
    reference.hi_error_abort = 253;
    reference_fixture::load_sample(std::to_array(candidate.bitmap));
    uint8_t reference_side[9];
    ASSERT_TRUE(compare_both_sides(reference.code, reference_side));
    uint8_t expected[9];
    std::memcpy(expected, ocr.position_errors, sizeof expected);
    const bool expected_all_aborted = ocr.all_aborted;

    ASSERT_TRUE(install_linked_font());
    ASSERT_EQ(ocr_record(static_cast<uint16_t>(last)).hi_error_abort, abort);
    ocr_derive_limits(kAllReferences);
    EXPECT_EQ(std::memcmp(ocr.sample.rows, candidate.bitmap, sizeof ocr.sample.rows), 0);
    EXPECT_TRUE(ocr.dilated_reference.held);
    EXPECT_EQ(ocr.dilated_reference.code, reference.code);
    EXPECT_EQ(std::memcmp(ocr.position_errors, expected, sizeof expected), 0);
    EXPECT_EQ(ocr.all_aborted, expected_all_aborted);
}

// Every code's pass one after another, each measuring its reference against
// every candidate, as the derivation of all codes was first written; kept
// here as it was, for the derivation that measures each pair once.
void plain_passes()
{
    std::vector<uint8_t> codes;
    for (unsigned code = 1; code <= 253; ++code)
        if (ocr_find_reference(static_cast<uint8_t>(code)) < kWholeSlots) codes.push_back(static_cast<uint8_t>(code));
    const auto variants = [](uint8_t rc, const ReferenceRecord& r, uint8_t uc, const ReferenceRecord& u) {
        return (r.display_char != 0 && r.display_char == uc) || (u.display_char != 0 && u.display_char == rc) ||
               (r.display_char != 0 && r.display_char == u.display_char);
    };
    bool reset = false;
    for (uint8_t rc : codes) {
        ReferenceRecord& r = ocr_record(ocr_find_reference(rc));
        const uint8_t saved = r.hi_error_abort;
        r.hi_error_abort = 253;
        uint8_t lowest = 255;
        for (uint8_t uc : codes) {
            const ReferenceRecord& u = ocr_record(ocr_find_reference(uc));
            if (uc == rc || variants(rc, r, uc, u)) continue;
            const uint8_t* bitmap = reinterpret_cast<const uint8_t*>(u.bitmap);
            if (reset) prepare_sample(bitmap, 0, 32, 32, 4);
            else ocr_load_sample(bitmap, 0, 32, 32, 4);
            reset = true;
            uint8_t side[9];
            compare_both_sides(rc, side);
            lowest = std::min(lowest, combine_sides(side, ocr.position_errors).total);
        }
        const uint8_t a = std::clamp<uint8_t>(lowest, 6, 25);
        r.accept_limit = a;
        r.lo_error_abort = static_cast<uint8_t>((a + 1) / 2);
        r.hi_error_abort = std::max(saved, static_cast<uint8_t>(a + 5));
    }
}

// Fonts of random shapes: blocks of any density anywhere in the frame, some
// against its edges, near copies of one another, variants through
// display_char, duplicated codes and codes that never take part. The whole
// engine, not only the limits, must come out as those passes leave it.
TEST(DeriveLimitsTest, AllCodesAsEveryPassInTurn)
{
    std::mt19937 random(11);
    for (Kernel kernel : {OcrEngine{}.kernel, Kernel::table}) {
        for (int font = 0; font < 40; ++font) {
            std::vector<Reference> refs;
            const int n = 2 + static_cast<int>(random() % 30);
            for (int i = 0; i < n; ++i) {
                Reference ref{.code = static_cast<uint8_t>(i == 3 ? 0 : i == 5 ? 254 : i == 7 ? 40 : 40 + i)};
                const int left = static_cast<int>(random() % 32), top = static_cast<int>(random() % 32);
                const int right = font % 4 == 0 ? 31 : left + static_cast<int>(random() % (32 - left));
                const int bottom = top + static_cast<int>(random() % (32 - top));
                const unsigned density = random() % 100;
                for (int y = top; y <= bottom; ++y)
                    for (int x = left; x <= right; ++x)
                        if (random() % 100 < density) ref.bitmap[y] |= 1u << x;
                if (i > 0 && random() % 4 == 0) {
                    ref.bitmap = refs.back().bitmap;
                    ref.bitmap[random() % 32] ^= 1u << (random() % 32);
                }
                if (random() % 6 == 0) ref.display_char = static_cast<uint8_t>(40 + random() % n);
                ref.hi_error_abort = static_cast<uint8_t>(random() % 40);
                refs.push_back(ref);
            }
            ASSERT_TRUE(install_for_limits(refs));
            ocr.kernel = kernel;
            static OcrEngine want;
            std::memcpy(&want, &ocr, sizeof ocr);
            std::swap(want, ocr);
            plain_passes();
            std::swap(want, ocr);
            ocr_derive_limits(kAllReferences);
            ASSERT_EQ(std::memcmp(&want, &ocr, sizeof ocr), 0) << "font " << font;
        }
    }
}

}  // namespace
