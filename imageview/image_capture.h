// Image capture: a page taken line by line from the capture functions of the
// line codec service (0 open, 1 start, 2 line, 3 stop) and written to a new
// image file, a 64-byte header and then one line record per kept line.
//
// Usage: image_capture(&status) asks for the file name itself (through the
// console) once the service has delivered its first line; afterwards the
// file_name, header and record_buffer of image_state describe the captured
// file. Nothing here prints; every routine returns success or failure.
//
// The capture keeps lines 97 to 2046 of those received after the file is
// created (1950 records, 200-byte rows from a 96-bit margin); line 2047
// ends it. A service that ends the page sooner (-3 or -5) leaves a file whose
// header gives the rows actually written.
#pragma once

#include <cstdint>

#include "imageview/image_file.h"

// The header a capture writes.
constexpr uint16_t kCaptureInfo0 = 203;
constexpr uint16_t kCaptureInfo1 = 195;
constexpr uint16_t kCaptureLineStart = 12;   // left margin in bytes
constexpr uint16_t kCaptureFirstLine = 97;   // lines below it are dropped
constexpr uint16_t kCaptureRowBytes = 200;
constexpr uint16_t kCaptureRowCount = 1950;  // until the service ends sooner

// Function 2's results that mean the service has ended the capture.
constexpr int16_t kCaptureEnded = -3;
constexpr int16_t kCaptureEndedToo = -5;

// The status of every outcome that is not the service's own result.
constexpr uint16_t kCaptureStatusOwn = 1;

// Function 3 is called until its result is negative; a service that never
// says so is given up after this many calls rather than waited on for ever.
constexpr uint32_t kCaptureStopCalls = 65535;

// Captures one page into a file named at the prompt "\r\n\nIMAGE FILENAME: ".
// *status: the service's result (a negative value, or 0 from function 2) when
// a service function reported the failure; kCaptureStatusOwn otherwise,
// success included. True on success.
// 1. Before the first line has come (functions 0, 1 and the first 2) no
//    prompt is shown and no file is made.
// 2. The service's -3 or -5 ends the capture: the header is written again
//    with the rows written; function 3 is not called.
// 3. Line 2047, a failed record write, and a line longer than RecordBuffer's
//    2010 bytes of data room end the capture on its own account: function 3
//    is called until it says it has stopped. A line too long is never stored
//    or written and fails the capture.
// 4. Without a resident service the capture fails at once.
// 5. On every way out the file is closed and `handle` is kNoHandle.
bool image_capture(uint16_t* status);

// Reads file_name with read_filename and the prompt "\r\n\nIMAGE FILENAME: ",
// closes any image the viewer still has open, creates the file (an existing
// one is emptied) and writes the 64 bytes of `header`. The handle is kept
// even when the header write fails, so the caller can close the file.
bool image_create();

// Writes `count` bytes at the file position; a write that stores fewer
// bytes than asked fails.
bool image_write(const void* bytes, uint32_t count);

// Writes `header` again at the start of the file and closes it. Fails at once
// when no file is open; a failed move to the start closes the file and fails.
bool image_finalize();

// Closes `handle` unless it is kNoHandle. Result: false when the close
// fails, otherwise `so_far`, so that an earlier failure stays a failure.
// `handle` becomes kNoHandle: the number may belong to another file soon.
bool image_close(bool so_far);
