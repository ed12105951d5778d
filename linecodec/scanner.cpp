// The simulated scanner: the whole page is read at open into a fixed buffer,
// then each line is cropped out of it and coded.

#include "linecodec/scanner.h"

#include <cstdlib>
#include <cstring>

#include "linecodec/mh_codec.h"
#include "linecodec/pbm_page.h"

namespace {

enum class Phase : uint8_t { closed, open, started, stopping };

struct ScannerState {
    Phase phase;
    uint32_t page_width;
    uint32_t page_height;
    uint32_t page_row_bytes;
    uint16_t left_bits;
    uint16_t width;
    uint32_t next_row;
    uint8_t line[65536 / 8];  // the cropped row being coded
    uint8_t page[kScanPageBytes];
};

ScannerState scanner;

// Byte i of page row `row`; 0 (white) beyond the row.
inline uint8_t page_byte(const uint8_t* row, uint32_t i) {
    return i < scanner.page_row_bytes ? row[i] : 0;
}

// Pixels left_bits.. of a page row into scanner.line, bit 7 leftmost. The
// padding bits of page rows are 0, so pixels past the page come out white.
void crop_row(uint32_t y) {
    const uint8_t* row = scanner.page + size_t(scanner.page_row_bytes) * y;
    const uint32_t bytes = (uint32_t(scanner.width) + 7) / 8;
    const uint32_t first = scanner.left_bits >> 3;
    const unsigned shift = scanner.left_bits & 7;
    for (uint32_t j = 0; j < bytes; ++j) {
        const uint32_t i = first + j;
        uint8_t v = page_byte(row, i);
        if (shift) v = uint8_t(v << shift | page_byte(row, i + 1) >> (8 - shift));
        scanner.line[j] = v;
    }
}

}  // namespace

int16_t scanner_open() {
    scanner.phase = Phase::closed;
    const char* path = std::getenv("LINE_CODEC_PAGE");
    if (!path || !*path) return kScanNoPage;
    uint32_t width = 0, height = 0;
    if (!pbm_read_page(path, scanner.page, sizeof scanner.page, kScanMaxPageWidth,
                       kScanMaxPageHeight, &width, &height))
        return kScanUnreadable;
    scanner.page_width = width;
    scanner.page_height = height;
    scanner.page_row_bytes = (width + 7) / 8;
    scanner.next_row = 0;
    scanner.phase = Phase::open;
    return 0;
}

int16_t scanner_start(uint16_t left_bits, uint16_t width) {
    if (scanner.phase != Phase::open && scanner.phase != Phase::started) return kScanNotReady;
    if (width == 0 || width > scanner_max_width()) return kScanBadWidth;
    scanner.left_bits = left_bits;
    scanner.width = width;
    scanner.next_row = 0;
    scanner.phase = Phase::started;
    return 0;
}

int16_t scanner_line(uint8_t* data, uint16_t room, uint16_t* row_number) {
    *row_number = 0;  // what a result other than a line carries
    if (scanner.phase != Phase::started) return kScanNotReady;
    if (scanner.next_row >= scanner.page_height) return kScanEndOfPage;
    const uint32_t y = scanner.next_row++;
    crop_row(y);
    size_t coded = 0;
    if (!mh_encode_line(scanner.line, scanner.width, data, room, &coded))
        return kScanLineTooLong;
    *row_number = uint16_t(y);
    return int16_t(coded);
}

int16_t scanner_stop() {
    if (scanner.phase == Phase::open || scanner.phase == Phase::started) {
        scanner.phase = Phase::stopping;
        return 0;
    }
    scanner.phase = Phase::closed;
    return kScanStopped;
}

uint16_t scanner_max_width() {
    // The worst case does not grow strictly with the width (an odd width can
    // cost less than the even one below it): keep the widest w for which every
    // width up to w fits.
    uint32_t fits = 0;
    for (uint32_t w = 1; w < 65536; ++w) {
        const uint32_t worst = mh_worst_line_bytes(w);
        if (worst == 0 || worst > kScanLineRoom) break;
        fits = w;
    }
    return uint16_t(fits);
}

void scanner_reset() {
    scanner.phase = Phase::closed;
    scanner.page_width = scanner.page_height = scanner.page_row_bytes = 0;
    scanner.left_bits = scanner.width = 0;
    scanner.next_row = 0;
}
