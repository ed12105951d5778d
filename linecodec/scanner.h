// The simulated scanner behind capture functions 0 to 3: it "scans" the PBM
// page named by the environment variable LINE_CODEC_PAGE, one row a line,
// each row cropped to the capture's margin and width and MH-coded.
#pragma once

#include <cstdint>

// Results of the capture functions besides 0 and the coded lengths.
enum ScannerResult : int16_t {
    kScanNoPage = -1,      // open: LINE_CODEC_PAGE is unset or empty
    kScanUnreadable = -2,  // open: the page is no PBM the scanner can hold
    kScanEndOfPage = -3,   // line: the page's last row was delivered
    kScanNotReady = -4,    // start without open, line without start
    kScanBadWidth = -6,    // start: width 0, or too wide for a coded line
    kScanLineTooLong = -7, // line: the coded row did not fit the room (cannot
                           // happen for widths that start accepts when the
                           // room is at least kScanLineRoom)
    kScanStopped = -1,     // stop: the scanner is stopped
};

// The room function 2 is made for: the data room of a line record. Start
// accepts only widths whose every row codes into it.
inline constexpr uint16_t kScanLineRoom = 2010;
// Pages larger than this (ceil(width / 8) x height bytes) are refused.
inline constexpr uint32_t kScanPageBytes = 4u << 20;
inline constexpr uint32_t kScanMaxPageWidth = 32768;
inline constexpr uint32_t kScanMaxPageHeight = 65535;

// 0 (open): read the page; 0, or kScanNoPage / kScanUnreadable. Opening
// again reads the page anew and forgets any capture in progress.
int16_t scanner_open();
// 1 (start): deliver page rows from the top, pixels left_bits to
// left_bits + width - 1 of each (white beyond the page). 0, or kScanNotReady /
// kScanBadWidth.
int16_t scanner_start(uint16_t left_bits, uint16_t width);
// 2 (line): the next row coded into `data` (`room` bytes, nothing stored past
// them); returns the coded length and sets *row_number to the page row.
// kScanEndOfPage after the last row; kScanNotReady before a start;
// kScanLineTooLong when the coded row does not fit the room (*row_number 0
// with each of these).
int16_t scanner_line(uint8_t* data, uint16_t room, uint16_t* row_number);
// 3 (stop): 0 on the call that stops a started or open scanner, then
// kScanStopped (the page is closed; a new capture opens it again).
int16_t scanner_stop();
// The widest capture start accepts: every row of it codes into
// kScanLineRoom bytes whatever its pixels.
uint16_t scanner_max_width();
// Back to the state at program start (tests).
void scanner_reset();
