/*
 * Captures an image from the line codec service into a file that the user names. The service is
 * opened and started, one trial line proves that data arrives, and only then is the file created
 * with its header. After that each wanted line passes through the single record buffer and is
 * appended to the file. The header and the open handle live in image_state, which the image_
 * functions share.
 */
#include "imageview/image_capture.h"

#include <cstring>

#include "console/console.h"
#include "linecodec/service.h"
#include "platform/dos_files.h"

namespace {

constexpr char kFileNamePrompt[] = "\r\n\nIMAGE FILENAME: ";

bool fail_with(uint16_t* status, uint16_t value)
{
    *status = value;
    return false;
}

void set_capture_header()
{
    ImageHeader& h = image_state.header;
    std::memset(&h, 0, sizeof h);
    h.info0 = kCaptureInfo0;
    h.info1 = kCaptureInfo1;
    h.line_start = kCaptureLineStart;
    h.first_line = kCaptureFirstLine;
    h.row_bytes = kCaptureRowBytes;
    h.row_count = kCaptureRowCount;
}

// Function 2 into RecordBuffer; the result and the word land in the record's
// prefix whatever they are, so a kept line's record is complete there.
int16_t next_line(LineCodecService* service)
{
    LineRecord& record = image_state.record_buffer;
    const int16_t result = service->capture_line(record.data, kRecordDataRoom, &record.line_info);
    // Keeps the raw result, so a negative code is stored here too; callers test the result before
    // they use the length.
    record.length = static_cast<uint16_t>(result);
    return result;
}

bool too_long(int16_t result)
{
    // The sign is tested first because -1 as uint16_t would be 65535 and look like an oversized
    // line.
    return result > 0 && static_cast<uint16_t>(result) > kRecordDataRoom;
}

void stop_capture(LineCodecService* service)
{
    // Repeats until the service answers with a negative value; the limit keeps one that never does
    // from holding the program here.
    for (uint32_t calls = 0; calls < kCaptureStopCalls; ++calls)
        if (service->capture_stop() < 0) return;
}

// Step 7: lines after the file exists, numbered from 0.
bool capture_lines(LineCodecService* service, uint16_t* status)
{
    ImageHeader& h = image_state.header;
    const uint16_t first = h.first_line;
    // Lines first to end - 1 are written; earlier ones are read and dropped.
    const uint16_t end = static_cast<uint16_t>(h.first_line + h.row_count);
    for (uint16_t n = 0;; ++n) {
        const int16_t result = next_line(service);
        if (result == kCaptureEnded || result == kCaptureEndedToo) {
            h.row_count = n < first ? 0 : static_cast<uint16_t>(n - first);
            *status = kCaptureStatusOwn;
            return image_finalize();
        }
        if (result <= 0) {
            image_close(false);
            return fail_with(status, static_cast<uint16_t>(result));
        }
        *status = kCaptureStatusOwn;
        // The service claims more than the room it was given: whatever it
        // stored cannot be trusted, and a write of that length would read
        // past RecordBuffer.
        if (too_long(result)) {
            stop_capture(service);
            image_close(false);
            return false;
        }
        if (n < first) continue;
        // The line numbered end has been read but is not stored. The header already holds the full
        // row count, so the file is closed without rewriting it.
        if (n >= end) {
            const bool closed = image_close(true);
            stop_capture(service);
            return closed;
        }
        const LineRecord& record = image_state.record_buffer;
        // Only the prefix and the bytes in use are written, so records vary in size and follow one
        // another without gaps.
        if (!image_write(&record, kRecordPrefixBytes + record.length)) {
            stop_capture(service);
            image_close(false);
            return false;
        }
    }
}

}  // namespace

bool image_capture(uint16_t* status)
{
    LineCodecService* service = line_codec_vector();
    // kCaptureStatusOwn accompanies success as well as failures noticed here, so the returned bool
    // has to tell them apart; other values are the service's own results.
    if (service == nullptr) return fail_with(status, kCaptureStatusOwn);

    int16_t result = service->capture_open();
    if (result < 0) return fail_with(status, static_cast<uint16_t>(result));

    set_capture_header();
    const ImageHeader& h = image_state.header;
    // The header counts in bytes; the service is given eight times that, in bits.
    result = service->capture_start(0, static_cast<uint16_t>(h.line_start * 8),
                                    static_cast<uint16_t>(h.row_bytes * 8), 0);
    if (result < 0) return fail_with(status, static_cast<uint16_t>(result));

    // The first line only shows that lines come; it is neither kept nor counted.
    result = next_line(service);
    if (result <= 0) return fail_with(status, static_cast<uint16_t>(result));
    if (too_long(result)) {
        stop_capture(service);
        return fail_with(status, kCaptureStatusOwn);
    }

    if (!image_create()) {
        // Closes the file if the header could not be written; when the create itself failed there
        // is no handle and this does nothing.
        image_close(false);
        return fail_with(status, kCaptureStatusOwn);
    }
    return capture_lines(service, status);
}

bool image_create()
{
    read_filename(kFileNamePrompt, image_state.file_name);
    image_close(true);  // the viewer's image, if one is open: nothing reads it now
    image_state.handle = dos_create(image_state.file_name);
    if (image_state.handle == kNoHandle) return false;
    // This header promises the full row count; image_finalize corrects it if the capture ends
    // early.
    return image_write(&image_state.header, kImageHeaderBytes);
}

bool image_write(const void* bytes, uint32_t count)
{
    return dos_write(image_state.handle, bytes, count);
}

bool image_finalize()
{
    if (image_state.handle == kNoHandle) return false;
    if (!dos_rewind(image_state.handle)) return image_close(false);
    // Has the same size as the header written at creation, so it replaces that one and leaves the
    // records behind it intact.
    const bool written = image_write(&image_state.header, kImageHeaderBytes);
    return image_close(written);
}

bool image_close(bool so_far)
{
    // Hands the caller's result through when nothing is open, so a repeated call is harmless.
    if (image_state.handle == kNoHandle) return so_far;
    const bool closed = dos_close(image_state.handle);
    // Cleared even after a failed close, so the handle is not closed or written to again.
    image_state.handle = kNoHandle;
    return closed && so_far;
}
