// Loading, refilling and the two readings of the image file, on small files
// written by each test.
#include <dirent.h>

#include <gtest/gtest.h>

#include "tests/imageview/image_fixture.h"
#include "tests/support/fake_console.h"

using namespace image_fixture;

namespace {

// Counts the entries of /proc/self/fd, so it needs Linux's proc file system. The count includes
// ".", ".." and the descriptor opendir itself holds; these are the same at each call, so only the
// difference between two calls means anything.
int open_descriptors()
{
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    while (readdir(d) != nullptr) ++n;
    closedir(d);
    return n;
}

// The table maps a byte to the same byte with its bits in opposite order. Worked by hand: 0x12 is
// 00010010, read backwards 01001000, which is 0x48; 0xA5 reads the same both ways.
TEST(ReverseTable, HandWorkedEntries)
{
    fill_reverse_table();
    const struct {
        uint8_t v, reversed;
    } cases[] = {{0x00, 0x00}, {0x01, 0x80}, {0x80, 0x01}, {0x03, 0xC0}, {0x12, 0x48},
                 {0xF0, 0x0F}, {0xA5, 0xA5}, {0x6E, 0x76}, {0xFF, 0xFF}};
    for (const auto& c : cases) EXPECT_EQ(image_state.reverse_table[c.v], c.reversed) << int(c.v);
}

// The answer must not be remembered from an earlier ask: one process goes from no service to a
// service and back, and the result has to change each time.
TEST(CodecResident, FollowsTheServiceAtEveryAsk)
{
    ScratchImages scratch;
    IdentityCodec codec;
    EXPECT_FALSE(codec_resident());
    ScratchImages::coded_reading(&codec);
    EXPECT_TRUE(codec_resident());
    ScratchImages::raw_reading();
    EXPECT_FALSE(codec_resident());
}

TEST(ImageLoad, ReadsTheNameWithItsPromptThenLoads)
{
    ScratchImages scratch;
    scratch.write("a.img", raw_file(8, 3, 3));
    FakeConsole console("a.img\r");
    ASSERT_TRUE(image_load());
    // The screen holds the prompt and the echo of the typed name. The carriage return that ends
    // the input is neither echoed nor kept in file_name.
    EXPECT_EQ(console.screen(), "\r\n\nIMAGE FILENAME: a.img");
    EXPECT_STREQ(image_state.file_name, "a.img");
    EXPECT_EQ(image_state.rows_held, 3);
}

// Raw rows of 200 bytes: 204 rows fit, 40800 bytes asked. The second read
// continues exactly behind row 203, which shows the first read took 204
// whole rows and no more.
TEST(RawReading, TwoHundredByteRowsFillAndRefill)
{
    ScratchImages scratch;
    scratch.write("p.img", raw_file(200, 300, 300));
    ASSERT_TRUE(open_image("p.img"));
    EXPECT_EQ(image_state.capacity, 204);
    EXPECT_EQ(image_state.rows_held, 204);
    // A read that gets every row it asked for does not set the end mark, which is raised only when
    // a read comes short.
    EXPECT_EQ(image_state.at_end, 0);
    EXPECT_EQ(image_state.rows_dropped, 0);
    EXPECT_EQ(held_row(0), pattern_row(0, 200));
    EXPECT_EQ(held_row(203), pattern_row(203, 200));
    // The buffer has 40960 bytes, so 160 bytes stay behind the 204 whole rows. They must be zero,
    // not the start of row 204.
    EXPECT_TRUE(all_zero_from(204 * 200));

    // A refill gives up the rows above top_row, moves the others to the front and reads as many
    // new rows behind them. Here 50 go, file rows 50 to 203 land in places 0 to 153, and rows 204
    // to 253 are read into 154 to 203. top_row returns to 0 because its row is now first, while
    // left_byte keeps the horizontal position.
    image_state.top_row = 50;
    image_state.left_byte = 17;
    ASSERT_TRUE(image_refill());
    EXPECT_EQ(image_state.rows_dropped, 50);
    EXPECT_EQ(image_state.rows_held, 204);
    EXPECT_EQ(image_state.top_row, 0);
    EXPECT_EQ(image_state.left_byte, 17);
    EXPECT_EQ(image_state.at_end, 0);
    EXPECT_EQ(held_row(0), pattern_row(50, 200));
    EXPECT_EQ(held_row(153), pattern_row(203, 200));
    EXPECT_EQ(held_row(154), pattern_row(204, 200));
    EXPECT_EQ(held_row(203), pattern_row(253, 200));

    // 46 rows are left of the 100 asked: the read comes short, and the rows
    // behind the data are cleared rather than left from before.
    image_state.top_row = 100;
    ASSERT_TRUE(image_refill());
    // rows_dropped adds up over refills, 50 + 100, so it is the file row number of held row 0.
    EXPECT_EQ(image_state.rows_dropped, 150);
    EXPECT_EQ(image_state.rows_held, 104 + 46);
    EXPECT_EQ(image_state.at_end, kAtEnd);
    EXPECT_EQ(held_row(0), pattern_row(150, 200));
    EXPECT_EQ(held_row(149), pattern_row(299, 200));
    EXPECT_TRUE(all_zero_from(150 * 200));
}

// The header announces 500 rows in each case, yet the rows held follow the data present. A short
// file is no error in the raw reading; it only sets the end mark.
TEST(RawReading, ShortFilesAndPartialRows)
{
    const struct {
        const char* what;
        uint16_t rows;
        uint16_t extra_bytes;
        uint16_t held;
    } cases[] = {
        {"header only", 0, 0, 0},
        {"fewer rows than capacity", 10, 0, 10},
        {"a partial last row", 10, 150, 10},
        {"only a partial row", 0, 199, 0},
    };
    for (const auto& c : cases) {
        ScratchImages scratch;
        Bytes file = raw_file(200, 500, c.rows);
        // The extra bytes are 0xEE so that any part of an incomplete row left in the buffer would
        // show up in the all-zero check below.
        file.resize(file.size() + c.extra_bytes, 0xEE);
        scratch.write("s.img", file);
        ASSERT_TRUE(open_image("s.img")) << c.what;
        EXPECT_EQ(image_state.rows_held, c.held) << c.what;
        EXPECT_EQ(image_state.at_end, kAtEnd) << c.what;
        // With no row held there is no last row to compare, and c.held - 1 would be -1.
        if (c.held > 0) {
            EXPECT_EQ(held_row(c.held - 1), pattern_row(c.held - 1, 200)) << c.what;
        }
        EXPECT_TRUE(all_zero_from(uint32_t{c.held} * 200)) << c.what;
    }
}

// A header cut short does not fail the load by itself. Both fields needed here lie within the
// first 12 bytes, so the capacity comes out as 40960 / 4 = 10240, and the load succeeds with no
// rows.
TEST(RawReading, ShortHeaderKeepsItsMissingBytesZero)
{
    ScratchImages scratch;
    // 12 header bytes only: row_bytes 4, row_count 9, nothing else.
    Bytes file = header(4, 9);
    file.resize(12);
    scratch.write("h.img", file);
    ASSERT_TRUE(open_image("h.img"));
    EXPECT_EQ(image_state.header.row_bytes, 4);
    EXPECT_EQ(image_state.header.row_count, 9);
    EXPECT_EQ(image_state.capacity, 10240);
    EXPECT_EQ(image_state.rows_held, 0);
    EXPECT_EQ(image_state.at_end, kAtEnd);
}

// Capacity is 40960 / row_bytes rounded down, and a load needs at least 1. So 20480 gives 2, 20481
// gives 1, and 40961 gives 0 and fails. A row_bytes of 0 fails too, which is also how a file too
// short to reach that field ends up.
TEST(ImageLoad, RowWidthsWithoutRoomForARowFail)
{
    const struct {
        const char* what;
        Bytes file;
        bool loads;
        uint16_t capacity;
    } cases[] = {
        {"file of 5 bytes: row_bytes 0", Bytes{1, 2, 3, 4, 5}, false, 0},
        {"row_bytes 0 with data", [] { Bytes b = header(0, 30); b.resize(664, 0xFF); return b; }(), false, 0},
        {"row_bytes 40961", raw_file(40961, 2, 0), false, 0},
        {"row_bytes 65535", raw_file(65535, 2, 0), false, 0},
        {"row_bytes 40960: one row", raw_file(40960, 2, 2), true, 1},
        {"row_bytes 20481: one row", raw_file(20481, 2, 2), true, 1},
        {"row_bytes 20480: two rows", raw_file(20480, 2, 2), true, 2},
    };
    for (const auto& c : cases) {
        ScratchImages scratch;
        scratch.write("w.img", c.file);
        EXPECT_EQ(open_image("w.img"), c.loads) << c.what;
        if (c.loads) {
            EXPECT_EQ(image_state.capacity, c.capacity) << c.what;
        } else {
            // A load that fails on the width has already opened the file, so it must also give up
            // the handle.
            EXPECT_EQ(image_state.handle, kNoHandle) << c.what;
        }
    }
}

TEST(ImageLoad, MissingFileFails)
{
    ScratchImages scratch;
    EXPECT_FALSE(open_image("nosuch.img"));
    EXPECT_EQ(image_state.handle, kNoHandle);
}

// A successful load keeps one descriptor open, because refills go on reading from it. The next
// load must close it whatever its own outcome, or descriptors would pile up with each image.
TEST(ImageLoad, ThePreviousFileIsClosedByEveryLoad)
{
    ScratchImages scratch;
    scratch.write("a.img", raw_file(8, 3, 3));
    scratch.write("bad.img", raw_file(0, 3, 0));
    const int before = open_descriptors();
    ASSERT_TRUE(open_image("a.img"));
    EXPECT_EQ(open_descriptors(), before + 1);
    ASSERT_TRUE(open_image("a.img"));
    EXPECT_EQ(open_descriptors(), before + 1);
    // bad.img exists but has row_bytes 0, so both the old file and the newly opened one must be
    // closed to get back to the starting count.
    EXPECT_FALSE(open_image("bad.img"));
    EXPECT_EQ(open_descriptors(), before);
    ASSERT_TRUE(open_image("a.img"));
    // Here the new file cannot be opened at all, and the previous one is closed all the same.
    EXPECT_FALSE(open_image("nosuch.img"));
    EXPECT_EQ(open_descriptors(), before);
}

// The first image is left refilled and scrolled, with rows_dropped 60, top_row 5 and left_byte 9,
// so a field that the next load forgets to reset would show.
TEST(ImageLoad, ANewImageReplacesTheOldWindow)
{
    ScratchImages scratch;
    scratch.write("big.img", raw_file(200, 300, 300));
    scratch.write("small.img", raw_file(100, 2, 2));
    ASSERT_TRUE(open_image("big.img"));
    image_state.top_row = 60;
    ASSERT_TRUE(image_refill());
    image_state.top_row = 5;
    image_state.left_byte = 9;
    ASSERT_TRUE(open_image("small.img"));
    EXPECT_EQ(image_state.rows_dropped, 0);
    EXPECT_EQ(image_state.top_row, 0);
    EXPECT_EQ(image_state.left_byte, 0);
    EXPECT_EQ(image_state.rows_held, 2);
    EXPECT_EQ(image_state.capacity, 409);
    EXPECT_EQ(held_row(1), pattern_row(1, 100));
    // Two rows of 100 bytes end at offset 200. Behind them lay rows of the larger image, which
    // must be cleared.
    EXPECT_TRUE(all_zero_from(200));
}

// Each test gets a new fixture, so the codec's call count and planted faults do not carry over
// between tests. Within one test they do, and loops over several files have to reset calls
// themselves.
class CodedReading : public ::testing::Test {
protected:
    void SetUp() override { ScratchImages::coded_reading(&codec); }
    ScratchImages scratch;
    IdentityCodec codec;
};

// Each line is decoded straight into its place in the image buffer, and the codec is told of room
// for one row only, not for the rest of the buffer. That limit keeps a long line from running into
// the next row.
TEST_F(CodedReading, RecordsDecodeIntoTheirRowsWithRoomOfARow)
{
    scratch.write("c.img", identity_file(200, 5, 5, true));
    codec.expected_room = 200;
    ASSERT_TRUE(open_image("c.img"));
    EXPECT_EQ(image_state.rows_held, 5);
    EXPECT_EQ(image_state.at_end, kAtEnd);
    // Five calls for five rows: the closing record is recognised by its zero length and never
    // reaches the codec.
    EXPECT_EQ(codec.calls, 5);
    EXPECT_TRUE(codec.rooms_seen_ok);
    EXPECT_EQ(codec.last_row, image_row(4));
    for (uint16_t r = 0; r < 5; ++r) EXPECT_EQ(held_row(r), pattern_row(r, 200)) << r;
    EXPECT_TRUE(all_zero_from(5 * 200));
}

// What the end of the file means depends on where it falls. In a load, a missing or partial prefix
// fails if no row came before it, but ends the data normally after at least one good row. A
// closing record is a valid end even with no rows, and what follows it is ignored. A record whose
// data is cut short fails the load even after a good row.
TEST_F(CodedReading, TheEndOfTheRowData)
{
    const struct {
        const char* what;
        Bytes tail;      // after the header
        bool loads;
        uint16_t held;
    } cases[] = {
        {"no record at all", {}, false, 0},
        {"only a closing record", record({}), true, 0},
        {"1 prefix byte", {0x04}, false, 0},
        {"3 prefix bytes", {0x04, 0x00, 0x00}, false, 0},
        {"two rows then the file ends", [] {
             Bytes b = identity_record(pattern_row(0, 4));
             append(b, identity_record(pattern_row(1, 4)));
             return b;
         }(), true, 2},
        {"two rows then 3 prefix bytes", [] {
             Bytes b = identity_record(pattern_row(0, 4));
             append(b, identity_record(pattern_row(1, 4)));
             append(b, {0x04, 0x00, 0x00});
             return b;
         }(), true, 2},
        {"one row, a closing record, a row never read", [] {
             Bytes b = identity_record(pattern_row(0, 4));
             append(b, record({}));
             append(b, identity_record(pattern_row(1, 4)));
             return b;
         }(), true, 1},
        {"a record shorter than its length", [] {
             Bytes b = identity_record(pattern_row(0, 4));
             Bytes cut = identity_record(pattern_row(1, 4));
             cut.pop_back();
             append(b, cut);
             return b;
         }(), false, 0},
    };
    for (const auto& c : cases) {
        Bytes file = header(4, 9);
        append(file, c.tail);
        scratch.write("e.img", file);
        ASSERT_EQ(open_image("e.img"), c.loads) << c.what;
        // After a failed load the rows and the end mark are not part of what is promised, so they
        // are not compared.
        if (!c.loads) continue;
        EXPECT_EQ(image_state.rows_held, c.held) << c.what;
        EXPECT_EQ(image_state.at_end, kAtEnd) << c.what;
        for (uint16_t r = 0; r < c.held; ++r) EXPECT_EQ(held_row(r), pattern_row(r, 4)) << c.what;
        EXPECT_TRUE(all_zero_from(uint32_t{c.held} * 4)) << c.what;
    }
}

// A line must decode to exactly 8 x row_bytes bits; one bad line fails the
// whole read, even after good lines of the same call.
TEST_F(CodedReading, LinesOfTheWrongLengthFailTheRead)
{
    const struct {
        const char* what;
        int call;
        uint16_t bits;
    } cases[] = {
        {"one bit short", 1, 8 * 6 - 1},
        {"one byte long", 1, 8 * 7},
        {"one bit long", 1, 8 * 6 + 1},
        {"invalid code (0 bits)", 1, 0},
        {"the third line one bit short", 3, 8 * 6 - 1},
        {"saturated count", 2, 65535},
    };
    for (const auto& c : cases) {
        scratch.write("l.img", identity_file(6, 4, 4, true));
        // odd_call is matched against the running count of calls, starting at 1, so the count must
        // restart for each file or the fault would miss its line.
        codec.calls = 0;
        codec.odd_call = c.call;
        codec.odd_bits = c.bits;
        EXPECT_FALSE(open_image("l.img")) << c.what;
        EXPECT_EQ(image_state.handle, kNoHandle) << c.what;
    }
    // With the fault switched off the same file loads, which shows that the failures above came
    // from the bit count and not from the records.
    codec.odd_call = -1;
    scratch.write("l.img", identity_file(6, 4, 4, true));
    EXPECT_TRUE(open_image("l.img"));
}

TEST_F(CodedReading, RecordLengthsBeyondTheBufferFail)
{
    // 2010 data bytes fit RecordBuffer; 2011 are refused before any is read.
    scratch.write("ok.img", identity_file(2010, 2, 2, false));
    ASSERT_TRUE(open_image("ok.img"));
    EXPECT_EQ(image_state.rows_held, 2);
    EXPECT_EQ(held_row(1), pattern_row(1, 2010));

    Bytes file = header(2011, 2);
    append(file, identity_record(pattern_row(0, 2011)));
    scratch.write("long.img", file);
    codec.calls = 0;
    EXPECT_FALSE(open_image("long.img"));
    // No call to the codec shows that the length was refused before any decoding.
    EXPECT_EQ(codec.calls, 0);

    // A length of 0xFFFF in the prefix of a later record.
    Bytes huge = identity_file(4, 3, 1, false);
    append(huge, {0xFF, 0xFF, 0x00, 0x00, 1, 2, 3, 4});
    scratch.write("huge.img", huge);
    EXPECT_FALSE(open_image("huge.img"));
}

TEST_F(CodedReading, ExactlyCapacityRowsThenAClosingRecord)
{
    // 2000-byte rows: 20 fit.
    scratch.write("x.img", identity_file(2000, 20, 20, true));
    ASSERT_TRUE(open_image("x.img"));
    EXPECT_EQ(image_state.capacity, 20);
    EXPECT_EQ(image_state.rows_held, 20);
    // The load stops once 20 rows fill the buffer and does not look at the next record, so the end
    // is not known yet even though no row is left.
    EXPECT_EQ(image_state.at_end, 0);
    image_state.top_row = 3;
    ASSERT_TRUE(image_refill());
    EXPECT_EQ(image_state.rows_dropped, 3);
    // Three rows were given up and the refill met the closing record at once, leaving 20 - 3 = 17.
    EXPECT_EQ(image_state.rows_held, 17);
    EXPECT_EQ(image_state.at_end, kAtEnd);
    EXPECT_EQ(held_row(0), pattern_row(3, 2000));
    EXPECT_EQ(held_row(16), pattern_row(19, 2000));
    EXPECT_TRUE(all_zero_from(17 * 2000));
}

// A captured file has no closing record: a refill that meets the end of
// the file at a record boundary has simply no more rows.
TEST_F(CodedReading, ExactlyCapacityRowsWithoutAClosingRecord)
{
    scratch.write("x.img", identity_file(2000, 20, 20, false));
    ASSERT_TRUE(open_image("x.img"));
    EXPECT_EQ(image_state.at_end, 0);
    image_state.top_row = 4;
    // Nothing is left to read, yet this succeeds, whereas a load that finds no record at all
    // fails.
    ASSERT_TRUE(image_refill());
    EXPECT_EQ(image_state.rows_dropped, 4);
    EXPECT_EQ(image_state.rows_held, 16);
    EXPECT_EQ(image_state.at_end, kAtEnd);
    EXPECT_EQ(held_row(15), pattern_row(19, 2000));
    EXPECT_TRUE(all_zero_from(16 * 2000));
}

// The first 20 rows fill the buffer, so the damaged tail is first met by the refill. Unlike a
// clean end at a record boundary, a few stray bytes there are an error, since no row of the same
// call came before them.
TEST_F(CodedReading, ARefillMeetingAPartialPrefixOrRecordFails)
{
    const struct {
        const char* what;
        Bytes tail;
    } cases[] = {
        {"2 prefix bytes", {0x00, 0x10}},
        {"a record cut in its data", [] {
             Bytes b = identity_record(pattern_row(20, 2000));
             b.resize(100);
             return b;
         }()},
    };
    for (const auto& c : cases) {
        Bytes file = identity_file(2000, 40, 20, false);
        append(file, c.tail);
        scratch.write("t.img", file);
        ASSERT_TRUE(open_image("t.img")) << c.what;
        image_state.top_row = 4;
        EXPECT_FALSE(image_refill()) << c.what;
    }
}

TEST(RawReading, RefillWithOneRowOfRoom)
{
    // 30000-byte rows: one fits, so every refill gives up that row and reads
    // into row 0 again.
    ScratchImages scratch;
    scratch.write("one.img", raw_file(30000, 2, 2));
    ASSERT_TRUE(open_image("one.img"));
    EXPECT_EQ(image_state.capacity, 1);
    EXPECT_EQ(image_state.at_end, 0);
    image_state.top_row = 1;
    ASSERT_TRUE(image_refill());
    EXPECT_EQ(image_state.rows_held, 1);
    EXPECT_EQ(held_row(0), pattern_row(1, 30000));
    // The last row was read in full, so the end mark waits for a refill that gets nothing.
    EXPECT_EQ(image_state.at_end, 0);
    image_state.top_row = 1;
    ASSERT_TRUE(image_refill());
    EXPECT_EQ(image_state.rows_held, 0);
    EXPECT_EQ(image_state.rows_dropped, 2);
    EXPECT_EQ(image_state.at_end, kAtEnd);
    // With no row held, the whole buffer is cleared, including the place of the row just given up.
    EXPECT_TRUE(all_zero_from(0));
}

// The decoder's 16-bit count cannot say 8 x 8192 bits: coded rows of 8192
// bytes or more never read, and the count's saturation is no success.
TEST_F(CodedReading, RowsTooWideForTheBitCount)
{
    scratch.write("w.img", identity_file(8191, 2, 2, false));
    EXPECT_FALSE(open_image("w.img"));  // 8191 data bytes do not fit a record
    Bytes file = header(8192, 1);
    // The record carries only 2000 bytes so that it passes the length limit and reaches the codec.
    // The planted count of 65535 is then one short of the 65536 bits that a row of 8192 bytes
    // needs.
    append(file, identity_record(pattern_row(0, 2000)));
    codec.odd_call = 1;
    codec.odd_bits = 65535;
    scratch.write("s.img", file);
    EXPECT_FALSE(open_image("s.img"));
}

// The reading follows the service, not the file: the records of a coded
// file read raw are rows of prefix and data bytes.
TEST(ReadingMode, TheSameFileBothWays)
{
    ScratchImages scratch;
    // row_bytes 4; each record is 4 prefix bytes and 4 data bytes.
    Bytes file = header(4, 4);
    append(file, record({0x01, 0x02, 0x03, 0x80}, 0x0B0A));
    append(file, record({0xF0, 0x00, 0x00, 0x0F}, 0x0D0C));
    scratch.write("m.img", file);

    IdentityCodec codec;
    ScratchImages::coded_reading(&codec);
    ASSERT_TRUE(open_image("m.img"));
    EXPECT_EQ(image_state.rows_held, 2);
    // Coded rows are mirrored bit by bit after decoding, so 0x01 becomes 0x80 and 0x03 becomes
    // 0xC0. The raw reading below leaves the same bytes as they are.
    EXPECT_EQ(held_row(0), (Bytes{0x80, 0x40, 0xC0, 0x01}));
    EXPECT_EQ(held_row(1), (Bytes{0x0F, 0x00, 0x00, 0xF0}));

    ScratchImages::raw_reading();
    ASSERT_TRUE(open_image("m.img"));
    // Two records of 8 bytes make four raw rows of 4. Rows 0 and 2 are the prefixes: the length 4,
    // low byte first, then the record's second value, also low byte first.
    EXPECT_EQ(image_state.rows_held, 4);
    EXPECT_EQ(held_row(0), (Bytes{0x04, 0x00, 0x0A, 0x0B}));
    EXPECT_EQ(held_row(1), (Bytes{0x01, 0x02, 0x03, 0x80}));
    EXPECT_EQ(held_row(2), (Bytes{0x04, 0x00, 0x0C, 0x0D}));
    EXPECT_EQ(held_row(3), (Bytes{0xF0, 0x00, 0x00, 0x0F}));
}

// The mode is asked for at each read and not fixed when the file is opened. Twenty raw rows fill
// the buffer exactly, which leaves the file at the first record. After the switch, the refill
// keeps 15 rows and decodes two records behind them.
TEST(ReadingMode, AskedAgainAtARefill)
{
    ScratchImages scratch;
    IdentityCodec codec;
    // Twenty raw rows of 2000 bytes, then two records of that width.
    Bytes file = raw_file(2000, 22, 20);
    append(file, identity_record(pattern_row(20, 2000)));
    append(file, identity_record(pattern_row(21, 2000)));
    scratch.write("mix.img", file);
    ASSERT_TRUE(open_image("mix.img"));
    EXPECT_EQ(image_state.at_end, 0);
    ScratchImages::coded_reading(&codec);
    image_state.top_row = 5;
    ASSERT_TRUE(image_refill());
    EXPECT_EQ(image_state.rows_held, 17);
    EXPECT_EQ(held_row(15), pattern_row(20, 2000));
    EXPECT_EQ(held_row(16), pattern_row(21, 2000));
}

TEST(ReadRows, RequestsForNoRowsOrPastTheCapacity)
{
    ScratchImages scratch;
    scratch.write("r.img", raw_file(4096, 30, 30));
    ASSERT_TRUE(open_image("r.img"));
    // Starts at a value no call here can return, so a call that fails to set it is noticed.
    uint16_t obtained = 99;

    // No rows asked: nothing read, the file stays where it was.
    ASSERT_TRUE(read_rows(10, 0, &obtained));
    EXPECT_EQ(obtained, 0);
    image_state.top_row = 2;
    ASSERT_TRUE(image_refill());
    // Rows 10 and 11 follow directly after the ten loaded rows, so the empty request did not move
    // the file.
    EXPECT_EQ(held_row(8), pattern_row(10, 4096));
    EXPECT_EQ(held_row(9), pattern_row(11, 4096));

    // A refill at top_row 0 reads nothing and keeps every row.
    image_state.top_row = 0;
    ASSERT_TRUE(image_refill());
    EXPECT_EQ(image_state.rows_held, 10);
    // Getting no rows when none were asked for must not be taken for the end of the file.
    EXPECT_EQ(image_state.at_end, 0);
    EXPECT_EQ(held_row(0), pattern_row(2, 4096));

    // Asking past the capacity reads only what fits.
    ASSERT_TRUE(read_rows(8, 5, &obtained));
    EXPECT_EQ(obtained, 2);
    EXPECT_EQ(held_row(8), pattern_row(12, 4096));
    EXPECT_EQ(held_row(9), pattern_row(13, 4096));
    // A start beyond the capacity leaves room for no row. That counts as success with 0 obtained,
    // not as an error.
    ASSERT_TRUE(read_rows(12, 5, &obtained));
    EXPECT_EQ(obtained, 0);
}

TEST(ReadRows, CodedRequestForNoRowsReadsNoRecord)
{
    ScratchImages scratch;
    IdentityCodec codec;
    ScratchImages::coded_reading(&codec);
    scratch.write("z.img", identity_file(2000, 30, 30, false));
    // Only 20 of the 30 rows fit, so records are still waiting in the file and the zero calls
    // below are not due to its end.
    ASSERT_TRUE(open_image("z.img"));
    codec.calls = 0;
    uint16_t obtained = 99;
    ASSERT_TRUE(read_rows(0, 0, &obtained));
    EXPECT_EQ(obtained, 0);
    EXPECT_EQ(codec.calls, 0);
}

}  // namespace
