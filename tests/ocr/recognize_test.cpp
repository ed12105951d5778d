// The recognition search: preselection, the falling best error, acceptance,
// continuing a search, and calls that name no record or position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "ocr/engine.h"
#include "ocr/ocr.h"
#include "ocr/recognize.h"
#include "tests/ocr/reference_fixture.h"

namespace {

using reference_fixture::Bitmap;
using reference_fixture::block;
using reference_fixture::install;
using reference_fixture::load_sample;
using reference_fixture::Reference;
using reference_fixture::with_run;

// The sample: a 16 x 16 block filling zones 5, 6, 9 and 10 (class 15 or
// more); the other twelve zones are empty (class 0 to 4).
const Bitmap kSample = block(8, 23, 8, 23);
constexpr uint16_t kSampleLow = 0x0660;
constexpr uint16_t kSampleHigh = 0xFFFF;

// The sample's block plus `errors` pixels in row 1, far from its dilation:
// that many reference-side errors at every position.
Bitmap with_errors(int errors) { return with_run(kSample, 1, 2, errors); }

// A reference that passes the family test (the sample's own ZoneCode).
Reference candidate(uint8_t code, int errors, uint8_t accept_limit, uint8_t hi_error_abort = 99)
{
    return Reference{.code = code,
                     .bitmap = with_errors(errors),
                     .hi_error_abort = hi_error_abort,
                     .accept_limit = accept_limit,
                     .zone_low = kSampleLow,
                     .zone_high = kSampleHigh};
}

bool tried(uint16_t slot) { return (ocr_record(slot).flags & kTriedBit) != 0; }

void expect_best(uint8_t code, uint8_t error, uint16_t record)
{
    EXPECT_EQ(ocr.best.match_code, code);
    EXPECT_EQ(ocr.best.match_error, error);
    EXPECT_EQ(ocr.best.match_record, record);
}

TEST(ZoneFamilyTest, PassesNeighbouringClassesOnly)
{
    // Classes by ink pixels as (low bit, high bit): 0-4 (0,1), 5-8 (0,0),
    // 9-14 (1,0), 15 or more (1,1). Zone 6 varies; the other zones hold the
    // same mixed classes on both sides.
    struct ZoneClass { uint16_t low, high; };
    constexpr ZoneClass kClasses[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    constexpr uint16_t kOtherLow = 0x0A50, kOtherHigh = 0x3C3C;
    constexpr int kZone = 6;
    struct Case { int sample, reference; bool passes; };
    const Case cases[] = {
        {0, 0, true},  {0, 1, true},  {0, 2, false}, {0, 3, false},
        {1, 0, true},  {1, 1, true},  {1, 2, true},  {1, 3, false},
        {2, 0, false}, {2, 1, true},  {2, 2, true},  {2, 3, true},
        {3, 0, false}, {3, 1, false}, {3, 2, true},  {3, 3, true},
    };
    auto word = [](uint16_t other, uint16_t bit) {
        return static_cast<uint16_t>((other & ~(1u << kZone)) | (bit << kZone));
    };
    for (const Case& c : cases) {
        const ZoneClass s = kClasses[c.sample], r = kClasses[c.reference];
        EXPECT_EQ(zone_family_test(word(kOtherLow, s.low), word(kOtherHigh, s.high),
                                   word(kOtherLow, r.low), word(kOtherHigh, r.high)),
                  c.passes)
            << "sample class " << c.sample << ", reference class " << c.reference;
    }
    // Two zones each one class away still pass; one zone two classes away
    // among equal ones fails.
    EXPECT_TRUE(zone_family_test(0x0001, 0x0002, 0x0000, 0x0000));
    EXPECT_FALSE(zone_family_test(0x8000, 0xFFFF, 0x0000, 0xFFFF));
}

TEST(RecognizeTest, SampleZoneCodeAsTheFixtureAssumes)
{
    ASSERT_TRUE(install({candidate('A', 0, 10)}));
    load_sample(kSample);
    EXPECT_EQ(ocr.sample.zone_low, kSampleLow);
    EXPECT_EQ(ocr.sample.zone_high, kSampleHigh);
}

TEST(RecognizeTest, FamilyTestDecidesWhetherAPerfectRecordIsMeasured)
{
    // A record identical to the sample, with its ZoneCode changed in one zone.
    struct Case { const char* change; uint16_t low, high; bool accepted; };
    const Case cases[] = {
        {"none", kSampleLow, kSampleHigh, true},
        {"zone 0 at 5-8 against 0-4", kSampleLow, 0xFFFE, true},
        {"zone 0 at 9-14 against 0-4", 0x0661, 0xFFFE, false},
        {"zone 0 at 15+ against 0-4", 0x0661, 0xFFFF, false},
        {"zone 5 at 9-14 against 15+", kSampleLow, 0xFFDF, true},
        {"zone 5 at 5-8 against 15+", 0x0640, 0xFFDF, false},
        {"zone 5 at 0-4 against 15+", 0x0640, 0xFFFF, false},
    };
    for (const Case& c : cases) {
        Reference r = candidate('A', 0, 10);
        r.zone_low = c.low;
        r.zone_high = c.high;
        ASSERT_TRUE(install({r}));
        load_sample(kSample);
        uint16_t record = 0;
        EXPECT_EQ(ocr_recognize(0, 0, 0, &record), c.accepted) << c.change;
        EXPECT_EQ(record, c.accepted ? 0 : kNoRecord) << c.change;
        EXPECT_EQ(ocr.best.match_error, c.accepted ? 0 : 0xFF) << c.change;
        EXPECT_EQ(tried(0), c.accepted) << c.change;
    }
}

TEST(RecognizeTest, FirstAcceptableRecordInFileOrderWinsOverABetterOneLater)
{
    ASSERT_TRUE(install({candidate('A', 5, 10), candidate('B', 0, 10)}));
    load_sample(kSample);
    uint16_t record = kNoRecord;
    EXPECT_TRUE(ocr_recognize(0, 0, 0, &record));
    EXPECT_EQ(record, 0);
    expect_best('A', 5, 0);
    EXPECT_TRUE(tried(0));
    EXPECT_FALSE(tried(1));
}

TEST(RecognizeTest, CandidatesMustBeatTheBestSoFar)
{
    // C and D lie below their own accept_limit but not below the best error
    // of 6 (the abort limit by then); E beats it and is accepted.
    ASSERT_TRUE(install({candidate('A', 9, 0), candidate('B', 6, 0), candidate('C', 7, 50),
                         candidate('D', 6, 50), candidate('E', 5, 50)}));
    load_sample(kSample);
    uint16_t record = kNoRecord;
    EXPECT_TRUE(ocr_recognize(0, 0, 0, &record));
    EXPECT_EQ(record, 4);
    expect_best('E', 5, 4);
    for (uint16_t slot = 0; slot < 4; ++slot) EXPECT_FALSE(tried(slot)) << slot;
    EXPECT_TRUE(tried(4));
}

TEST(RecognizeTest, BestErrorCarriesOverToTheNextSearchOfTheSameSample)
{
    // The first search leaves a best error of 3; the second must beat it.
    ASSERT_TRUE(install({candidate('A', 3, 0), candidate('B', 4, 0), candidate('C', 2, 0)}));
    load_sample(kSample);
    uint16_t record = kNoRecord;
    EXPECT_FALSE(ocr_recognize(0, 0, 0, &record));
    EXPECT_EQ(record, 2);
    expect_best('C', 2, 2);
    ocr_record(1).accept_limit = 50;
    ocr_record(2).accept_limit = 50;
    EXPECT_FALSE(ocr_recognize(0, 0, 0, &record));
    EXPECT_EQ(record, 2);
    expect_best('C', 2, 2);
}

TEST(RecognizeTest, HiErrorAbortBoundsTheErrorsACandidateMayHave)
{
    struct Case { int errors; uint8_t hi_error_abort; bool completes; };
    const Case cases[] = {{0, 0, true}, {1, 0, false}, {4, 5, true}, {5, 5, false}, {5, 6, true}};
    for (const Case& c : cases) {
        ASSERT_TRUE(install({candidate('A', c.errors, 255, c.hi_error_abort)}));
        load_sample(kSample);
        uint16_t record = 0;
        EXPECT_EQ(ocr_recognize(0, 0, 0, &record), c.completes) << c.errors << "/" << +c.hi_error_abort;
        if (c.completes) {
            expect_best('A', static_cast<uint8_t>(c.errors), 0);
        } else {
            expect_best(0, 0xFF, kNoRecord);
            EXPECT_EQ(record, kNoRecord);
            EXPECT_FALSE(tried(0));
        }
    }
}

TEST(RecognizeTest, AcceptLimitZeroRunsToTheEndAndReportsTheBest)
{
    ASSERT_TRUE(install({candidate('A', 5, 0), candidate('B', 3, 0), candidate('C', 4, 0)}));
    load_sample(kSample);
    uint16_t record = kNoRecord;
    EXPECT_FALSE(ocr_recognize(0, 0, 0, &record));
    EXPECT_EQ(record, 1);
    expect_best('B', 3, 1);
    for (uint16_t slot = 0; slot < 3; ++slot) EXPECT_FALSE(tried(slot)) << slot;
}

TEST(RecognizeTest, BestErrorZeroWithoutAcceptanceLetsNothingElseIn)
{
    ASSERT_TRUE(install({candidate('A', 0, 0), candidate('B', 0, 10)}));
    load_sample(kSample);
    uint16_t record = kNoRecord;
    EXPECT_FALSE(ocr_recognize(0, 0, 0, &record));
    EXPECT_EQ(record, 0);
    expect_best('A', 0, 0);
    EXPECT_FALSE(tried(1));
}

TEST(RecognizeTest, NoRecordPassingTheFamilyTestLeavesAFreshSampleAsItWas)
{
    Reference far = candidate('A', 0, 10);
    far.zone_low = 0xFFFF;  // every zone 15 or more against the sample's empty zones
    Reference other = far;
    other.code = 'B';
    ASSERT_TRUE(install({far, other}));
    load_sample(kSample);
    ocr_record(0).flags = 0xA5;  // a stale tried bit and bits of no concern to the search
    ocr_record(1).flags = 0x01;
    uint16_t record = 0;
    EXPECT_FALSE(ocr_recognize(0, 0, 0, &record));
    EXPECT_EQ(record, kNoRecord);
    expect_best(0, 0xFF, kNoRecord);
    EXPECT_EQ(ocr_record(0).flags, 0xA4);
    EXPECT_EQ(ocr_record(1).flags, 0x00);
}

TEST(RecognizeTest, FontWithoutRecordsFailsAtOnce)
{
    ASSERT_TRUE(install({}));
    load_sample(kSample);
    uint16_t record = 0;
    EXPECT_FALSE(ocr_recognize(0, 0, 0, &record));
    EXPECT_EQ(record, kNoRecord);
    expect_best(0, 0xFF, kNoRecord);
}

TEST(RecognizeTest, FontWithoutEndMarkEndsAtTheLastWholeSlot)
{
    // 113 records that fail the family test; then the end mark in the
    // buffer's last partial slot is replaced by a record that would be
    // accepted at once (no ink, so no error) if the walk went on to it.
    Reference far = candidate('A', 5, 0);
    far.zone_low = 0xFFFF;
    ASSERT_TRUE(install(std::vector<Reference>(kWholeSlots, far)));
    ReferenceRecord partial{};
    partial.code = 'Z';
    partial.hi_error_abort = 255;
    partial.accept_limit = 255;
    partial.zone_low = kSampleLow;
    partial.zone_high = kSampleHigh;
    std::memcpy(ocr.font.last_slot, &partial, sizeof ocr.font.last_slot);
    load_sample(kSample);
    uint16_t record = 0;
    EXPECT_FALSE(ocr_recognize(0, 0, 0, &record));
    EXPECT_EQ(record, kNoRecord);
    // Without the family test every record is measured; the first one stays
    // the best.
    EXPECT_FALSE(ocr_recognize(0, 1, 0, &record));
    EXPECT_EQ(record, 0);
}

TEST(RecognizeTest, SkipTriedPassesOverTheAcceptedRecordAndDropsTheFamilyTest)
{
    Reference b = candidate('B', 2, 10);
    b.zone_low = 0xFFFF;  // fails the family test
    ASSERT_TRUE(install({candidate('A', 4, 10), candidate('C', 6, 10), b}));
    load_sample(kSample);
    uint16_t record = kNoRecord;
    ASSERT_TRUE(ocr_recognize(0, 0, 0, &record));
    ASSERT_EQ(record, 0);
    // C no longer beats A's 4; B is measured although its zones are far off.
    EXPECT_TRUE(ocr_recognize(0, 1, 0, &record));
    EXPECT_EQ(record, 2);
    expect_best('B', 2, 2);
    EXPECT_FALSE(tried(0));
    EXPECT_FALSE(tried(1));
    EXPECT_TRUE(tried(2));
}

TEST(RecognizeTest, StartCodeContinuesAfterItsRecord)
{
    ASSERT_TRUE(install({candidate('W', 3, 0), candidate('X', 2, 10), candidate('Y', 1, 10)}));
    load_sample(kSample);
    uint16_t record = kNoRecord;
    ASSERT_TRUE(ocr_recognize(0, 0, 0, &record));
    ASSERT_EQ(record, 1);
    // A tried bit that only a visit would clear shows that W is not visited.
    ocr_record(0).flags |= kTriedBit;
    EXPECT_TRUE(ocr_recognize('X', 0, 0, &record));
    EXPECT_EQ(record, 2);
    expect_best('Y', 1, 2);
    EXPECT_TRUE(tried(0));
    EXPECT_TRUE(tried(1));
    EXPECT_TRUE(tried(2));
    // Y is the last record: nothing follows it.
    EXPECT_FALSE(ocr_recognize('Y', 0, 0, &record));
    EXPECT_EQ(record, 2);
    expect_best('Y', 1, 2);
    EXPECT_TRUE(tried(2));
}

TEST(RecognizeTest, CallerErrorsFailWithoutChangingAnything)
{
    struct Case { uint8_t start_code; uint8_t position; };
    const Case cases[] = {{'Z', 0}, {255, 0}, {0, 9}, {0, 255}, {'A', 9}};
    for (const Case& c : cases) {
        // C aborts against B's 1: the search fails with B as the best.
        ASSERT_TRUE(install({candidate('A', 3, 0), candidate('B', 1, 0), candidate('C', 2, 10)}));
        load_sample(kSample);
        uint16_t record = kNoRecord;
        ASSERT_FALSE(ocr_recognize(0, 0, 0, &record));
        // A visit from the first record would clear this bit.
        ocr_record(0).flags = 0x01;
        record = 0;
        EXPECT_FALSE(ocr_recognize(c.start_code, 0, c.position, &record))
            << +c.start_code << "/" << +c.position;
        EXPECT_EQ(record, 1);
        expect_best('B', 1, 1);
        EXPECT_EQ(ocr_record(0).flags, 0x01);
        EXPECT_EQ(ocr_record(1).flags, 0x00);
        EXPECT_EQ(ocr_record(2).flags, 0x00);
    }
}

TEST(RecognizeTest, CandidatesAreMeasuredAtTheGivenPosition)
{
    // The sample's block two columns to the right: column 25 lies outside the
    // sample's dilation unless the reference moves one column left.
    struct Case { uint8_t position; uint8_t errors; };
    const Case cases[] = {{0, 16}, {1, 32}, {2, 0}, {3, 0}, {5, 16}, {7, 32}, {8, 0}};
    for (const Case& c : cases) {
        Reference r = candidate('A', 0, 255);
        r.bitmap = block(8, 23, 10, 25);
        ASSERT_TRUE(install({r}));
        load_sample(kSample);
        uint16_t record = kNoRecord;
        EXPECT_TRUE(ocr_recognize(0, 0, c.position, &record)) << +c.position;
        EXPECT_EQ(ocr.best.match_error, c.errors) << +c.position;
    }
}

TEST(RecognizeTest, SearchLeavesTheLastMeasurementAlone)
{
    ASSERT_TRUE(install({candidate('A', 3, 0), candidate('B', 1, 10)}));
    load_sample(kSample);
    uint16_t record = kNoRecord;
    bool all_aborted = false;
    ASSERT_TRUE(ocr_compare_at('A', kSampleSide, 4, &record, &all_aborted));
    uint8_t before[9];
    std::copy(std::begin(ocr.position_errors), std::end(ocr.position_errors), before);
    const bool dilated_held = ocr.dilated_reference.held;
    EXPECT_TRUE(ocr_recognize(0, 0, 0, &record));
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(ocr.position_errors)));
    EXPECT_EQ(ocr.all_aborted, all_aborted);
    EXPECT_EQ(ocr.dilated_reference.held, dilated_held);
    EXPECT_EQ(ocr.dilated_reference.code, 'A');
}

}  // namespace
