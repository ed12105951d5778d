// The AVX2 forms of the sample's building blocks against the plain forms,
// and whole samples loaded with every kernel.
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

#include "bench/ocr/bench_font.h"
#include "ocr/measure_kernels.h"
#include "ocr/ocr.h"
#include "ocr/sample_kernels.h"
#include "tests/ocr/font_fixture.h"

namespace {

bool have_avx2() { return kernel_available(Kernel::avx2); }

struct Random {
    uint64_t state;
    // Wraps modulo 2^64 and hands out the high half, because the low bits of such a generator
    // repeat after short periods. Every test seeds it with a constant, so a failing trial number
    // comes back on the next run.
    uint32_t next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 32);
    }
};

// Rows of varied density: empty, sparse, dense and full rows mixed.
void random_rows(Random& random, uint32_t rows[32])
{
    // One density holds for the whole bitmap: about 1/8 of the pixels set for kind 0, 1/2 for kind
    // 1, 3/4 for kind 2, and for kind 3 the same 3/4 with rows 0, 5, 10 and so on left empty.
    const unsigned kind = random.next() % 4;
    for (int r = 0; r < 32; ++r) {
        const uint32_t a = random.next(), b = random.next();
        rows[r] = kind == 0 ? a & b & random.next() : kind == 1 ? a : kind == 2 ? a | b : (r % 5 == 0 ? 0 : a | b);
        if (random.next() % 6 == 0) rows[r] = 0;
        // Comes after the emptying step, so a row picked by both ends up full.
        if (random.next() % 9 == 0) rows[r] = 0xFFFFFFFF;
    }
}

TEST(SampleKernelsTest, DilationAgrees)
{
    if (!have_avx2()) GTEST_SKIP() << "no AVX2";
    Random random{7};
    for (int trial = 0; trial < 2000; ++trial) {
        uint32_t rows[32];
        random_rows(random, rows);
        // Runs through 0 to 32 rows, so the empty bitmap and counts that are no multiple of a
        // vector's eight rows are covered.
        const uint8_t n = static_cast<uint8_t>(trial % 33);
        uint32_t plain[34], fast[34];
        // The two areas start with different bytes, so a word that both forms leave unwritten also
        // fails the comparison. All 34 words must therefore be written whatever n is.
        std::memset(plain, 0x5A, sizeof plain);
        std::memset(fast, 0xA5, sizeof fast);
        dilate_rows_plain(rows, n, plain);
        dilate_rows_avx2(rows, n, fast);
        ASSERT_EQ(std::memcmp(plain, fast, sizeof plain), 0) << trial;
    }
}

bool have_avx512() { return kernel_available(Kernel::avx512); }

// The AVX-512 forms against the plain and the AVX2 ones: dilation of any
// count of rows, and a whole bitmap's rows, dilation, zones and inked rows.
TEST(SampleKernelsTest, WideFormsAgree)
{
    if (!have_avx512()) GTEST_SKIP() << "no AVX-512";
    ASSERT_TRUE(font_fixture::install({}));
    Random random{13};
    for (int trial = 0; trial < 2000; ++trial) {
        uint32_t rows[32];
        random_rows(random, rows);
        const uint8_t n = static_cast<uint8_t>(trial % 34);
        uint32_t plain[34], wide[34];
        std::memset(plain, 0x5A, sizeof plain);
        std::memset(wide, 0xA5, sizeof wide);
        dilate_rows_plain(rows, n, plain);
        dilate_rows_avx512(rows, n, wide);
        ASSERT_EQ(std::memcmp(plain, wide, sizeof plain), 0) << trial;

        uint32_t copy[2][32], dilated[2][34];
        uint8_t counts[2][16];
        const auto* source = reinterpret_cast<const uint8_t*>(rows);
        // Index 0 holds the AVX2 results and index 1 the AVX-512 ones in each of the arrays.
        const PreparedBitmap prepared[2] = {prepare_bitmap_avx2(source, copy[0], dilated[0], counts[0]),
                                            prepare_bitmap_avx512(source, copy[1], dilated[1], counts[1])};
        const ZoneWords words[2] = {prepared[0].words, prepared[1].words};
        ASSERT_EQ(prepared[1].inked, prepared[0].inked) << trial;
        ASSERT_EQ(std::memcmp(copy[0], copy[1], sizeof copy[0]), 0) << trial;
        ASSERT_EQ(std::memcmp(dilated[0], dilated[1], sizeof dilated[0]), 0) << trial;
        ASSERT_EQ(std::memcmp(counts[0], counts[1], sizeof counts[0]), 0) << trial;
        ASSERT_EQ(words[0].low, words[1].low) << trial;
        ASSERT_EQ(words[0].high, words[1].high) << trial;
        uint8_t table_counts[16];
        // The two vector forms already agree at this point, so holding the wide one against the
        // table method checks the AVX2 one as well.
        const ZoneWords table = zone_code_table(rows, ocr.popcount, table_counts);
        ASSERT_EQ(std::memcmp(counts[1], table_counts, 16), 0) << trial;
        ASSERT_EQ(table.low, words[1].low) << trial;
        ASSERT_EQ(table.high, words[1].high) << trial;
    }
}

TEST(SampleKernelsTest, DilationReadsOnlyTheRowsGiven)
{
    if (!have_avx2()) GTEST_SKIP() << "no AVX2";
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    auto* base = static_cast<uint8_t*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(base, MAP_FAILED);
    // The second page faults on any access. The rows are placed to end exactly at its start, so
    // reading even one row too many stops the test; with n = 3 they begin 12 bytes before the
    // boundary. Reads ahead of the first row are not caught.
    mprotect(base + page, page, PROT_NONE);
    for (uint8_t n : {1, 3, 8, 9, 31}) {
        auto* rows = reinterpret_cast<uint32_t*>(base + page - 4 * n);
        // A single pixel in column 16 spreads to columns 15 to 17, which gives 0x00038000 in each
        // row it reaches.
        for (int r = 0; r < n; ++r) rows[r] = 0x00010000;
        for (const auto dilate : {dilate_rows_avx2, dilate_rows_avx512}) {
            if (dilate == dilate_rows_avx512 && !have_avx512()) continue;
            uint32_t area[34];
            dilate(rows, n, area);
            // The area is offset by one: area[0] is the row above the first and area[r + 1]
            // belongs to row r. For n = 1, words 0 to 2 hold the spread pixel and word 3 is empty;
            // for n = 31, n + 2 is the area's last word, 33.
            EXPECT_EQ(area[n], 0x00038000u);
            EXPECT_EQ(area[n + 1], 0x00038000u);  // row n, below the last
            EXPECT_EQ(area[n + 2], 0u);
            EXPECT_EQ(area[0], 0x00038000u);
        }
    }
    munmap(base, 2 * page);
}

TEST(SampleKernelsTest, ZoneCodeAgrees)
{
    if (!have_avx2()) GTEST_SKIP() << "no AVX2";
    ASSERT_TRUE(font_fixture::install({}));
    Random random{11};
    for (int trial = 0; trial < 2000; ++trial) {
        uint32_t rows[32];
        random_rows(random, rows);
        // Counts near the class thresholds: zone 0 gets 0 to 20 pixels.
        for (int r = 0; r < 8; ++r) rows[r] &= ~0xFFu;
        // Fills zone 0 column by column: pixel 19 goes to row 3, column 2. The other zones keep
        // their random ink.
        for (int i = 0; i < trial % 21; ++i) rows[i % 8] |= 1u << (i / 8);
        uint8_t plain_counts[16], fast_counts[16];
        const ZoneWords plain = zone_code_table(rows, ocr.popcount, plain_counts);
        const ZoneWords fast = zone_code_avx2(rows, fast_counts);
        ASSERT_EQ(plain.low, fast.low) << trial;
        ASSERT_EQ(plain.high, fast.high) << trial;
        // The words only tell a zone's class, so a miscount within one class, such as 6 for 7,
        // shows up only in the counts.
        ASSERT_EQ(std::memcmp(plain_counts, fast_counts, 16), 0) << trial;
    }
}

// Everything ocr_load_sample leaves in the engine, with one kernel.
struct Loaded {
    SampleImage sample;
    uint8_t zone_counts[16];
};

// Selects the kernel in the shared engine and leaves it selected on return, so each load has to
// name its own.
Loaded load_with(Kernel kernel, const uint8_t* source, uint8_t shift, uint8_t width, uint8_t rows, uint16_t stride)
{
    ocr.kernel = kernel;
    // Wipes what the previous load left. A field that one kernel writes and another skips then
    // differs, instead of matching through a leftover value.
    std::memset(&ocr.sample, 0x77, sizeof ocr.sample);  // padding and all
    std::memset(ocr.zone_counts, 0x77, sizeof ocr.zone_counts);
    ocr_load_sample(source, shift, width, rows, stride);
    Loaded loaded;
    // The caller compares whole structs with memcmp, so the padding must be equal too. Hence the
    // zero fill and the copy field by field. A field added to SampleImage must be copied here as
    // well, or it stays zero on both sides and goes unchecked.
    std::memset(&loaded, 0, sizeof loaded);
    std::memcpy(loaded.sample.rows, ocr.sample.rows, sizeof loaded.sample.rows);
    std::memcpy(loaded.sample.dilated, ocr.sample.dilated, sizeof loaded.sample.dilated);
    loaded.sample.row_count = ocr.sample.row_count;
    loaded.sample.leading_empty_rows = ocr.sample.leading_empty_rows;
    loaded.sample.first_ink_offset = ocr.sample.first_ink_offset;
    loaded.sample.zone_low = ocr.sample.zone_low;
    loaded.sample.zone_high = ocr.sample.zone_high;
    std::memcpy(loaded.zone_counts, ocr.zone_counts, 16);
    return loaded;
}

// Takes three kinds of source in turn: the font's own bitmaps, random whole bitmaps, and cut-outs
// from wider rows with varying shift, width and row count. The table method's result is the
// yardstick for the other kernels.
TEST(SampleKernelsTest, LoadedSamplesAgreeAcrossKernels)
{
    ASSERT_TRUE(bench_font::install());
    Random random{13};
    uint8_t wide[32 * 6];
    uint32_t whole[32];
    constexpr int kRandomWhole = 200;  // whole bitmaps after the font's, ink up to every edge
    for (int trial = 0; trial < 600 + kRandomWhole; ++trial) {
        const uint8_t* source;
        uint8_t shift = 0, width = 32, rows = 32;
        uint16_t stride = 4;
        if (trial < bench_font::kReferences) {
            // Points straight into the engine's font, which load_with's fills of the sample and
            // zone counts do not touch.
            source = reinterpret_cast<const uint8_t*>(ocr.font.slots[trial].bitmap);
        } else if (trial < bench_font::kReferences + kRandomWhole) {
            for (uint32_t& row : whole) row = random.next() & random.next();
            source = reinterpret_cast<const uint8_t*>(whole);
        } else {
            for (uint8_t& b : wide) b = static_cast<uint8_t>(random.next() & random.next());
            source = wide;
            stride = 6;
            shift = static_cast<uint8_t>(random.next() % 17);
            // Shift is at most 16 and width at most 32, together 48, which is exactly the bits in
            // a 6-byte row. Widening either range needs a larger stride and buffer.
            width = static_cast<uint8_t>(16 + random.next() % 17);
            rows = static_cast<uint8_t>(1 + random.next() % 32);
        }
        const Loaded reference = load_with(Kernel::table, source, shift, width, rows, stride);
        for (Kernel kernel : {Kernel::scalar, Kernel::popcnt, Kernel::avx2, Kernel::avx512}) {
            // A kernel this machine lacks is passed over silently, so a pass covers only the
            // available ones.
            if (!kernel_available(kernel)) continue;
            const Loaded other = load_with(kernel, source, shift, width, rows, stride);
            ASSERT_EQ(std::memcmp(&reference, &other, sizeof reference), 0) << trial << " kernel " << int(kernel);
        }
    }
}

}  // namespace
