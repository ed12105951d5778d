#include "imageview/image_file.h"

#include <cstring>

#include "linecodec/service.h"

ImageState image_state;

namespace {

constexpr char kFileNamePrompt[] = "\r\n\nIMAGE FILENAME: ";

// Rows of the image behind the ones held are zero, so a window reaching
// past the data shows empty rows rather than rows of an earlier read.
void clear_rows_from(uint16_t row)
{
    const uint32_t start = uint32_t{row} * image_state.header.row_bytes;
    if (start < kRowBufferBytes)
        std::memset(image_state.row_buffer + start, 0, kRowBufferBytes - start);
}

void account_for_read(uint16_t obtained)
{
    image_state.rows_held = static_cast<uint16_t>(image_state.rows_held + obtained);
    image_state.at_end = image_state.rows_held != image_state.capacity ? kAtEnd : 0;
}

// Whole rows among the bytes; a trailing part of a row is read past.
bool read_raw_rows(uint16_t first, uint16_t wanted, uint16_t* obtained)
{
    const uint16_t row_bytes = image_state.header.row_bytes;
    const int32_t got = dos_read(image_state.handle, image_row(first), uint32_t{wanted} * row_bytes);
    if (got < 0) return false;
    *obtained = static_cast<uint16_t>(static_cast<uint32_t>(got) / row_bytes);
    return true;
}

void close_image_file()
{
    if (image_state.handle != kNoHandle) dos_close(image_state.handle);
    image_state.handle = kNoHandle;
}

bool fail_load()
{
    close_image_file();
    return false;
}

}  // namespace

bool codec_resident()
{
    return line_codec_vector() != nullptr;
}

void fill_reverse_table()
{
    for (int v = 0; v < 256; ++v) {
        uint8_t reversed = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (v & (1 << bit)) reversed |= static_cast<uint8_t>(0x80 >> bit);
        image_state.reverse_table[v] = reversed;
    }
}

bool image_load()
{
    read_filename(kFileNamePrompt, image_state.file_name);
    return image_open_file();
}

bool image_open_file()
{
    fill_reverse_table();
    close_image_file();
    image_state.handle = dos_open(image_state.file_name);
    if (image_state.handle == kNoHandle) return false;

    std::memset(&image_state.header, 0, sizeof image_state.header);
    std::memset(image_state.row_buffer, 0, kRowBufferBytes);
    image_state.rows_dropped = 0;
    image_state.rows_held = 0;
    image_state.top_row = 0;
    image_state.left_byte = 0;
    image_state.capacity = 0;
    if (dos_read(image_state.handle, &image_state.header, kImageHeaderBytes) < 0) return fail_load();

    const uint16_t row_bytes = image_state.header.row_bytes;
    if (row_bytes == 0 || row_bytes > kRowBufferBytes) return fail_load();
    image_state.capacity = static_cast<uint16_t>(kRowBufferBytes / row_bytes);

    uint16_t obtained = 0;
    if (!read_rows(0, image_state.capacity, &obtained)) return fail_load();
    account_for_read(obtained);
    return true;
}

bool image_refill()
{
    ImageState& s = image_state;
    const uint16_t given_up = s.top_row < s.capacity ? s.top_row : s.capacity;
    const uint16_t kept = static_cast<uint16_t>(s.capacity - given_up);
    s.rows_dropped = static_cast<uint16_t>(s.rows_dropped + given_up);
    std::memmove(image_row(0), image_row(given_up), uint32_t{kept} * s.header.row_bytes);
    s.rows_held = kept;
    s.top_row = 0;

    uint16_t obtained = 0;
    if (!read_rows(kept, given_up, &obtained)) return false;
    account_for_read(obtained);
    return true;
}

bool read_rows(uint16_t first, uint16_t wanted, uint16_t* obtained)
{
    *obtained = 0;
    const uint16_t capacity = image_state.capacity;
    if (first > capacity) first = capacity;
    if (wanted > capacity - first) wanted = static_cast<uint16_t>(capacity - first);

    if (wanted == 0) return true;

    const bool ok = codec_resident() ? read_records(first, wanted, obtained)
                                     : read_raw_rows(first, wanted, obtained);
    if (!ok) *obtained = 0;
    clear_rows_from(static_cast<uint16_t>(first + *obtained));
    return ok;
}

bool read_records(uint16_t first, uint16_t wanted, uint16_t* obtained)
{
    ImageState& s = image_state;
    LineRecord& record = s.record_buffer;
    const uint16_t row_bytes = s.header.row_bytes;
    // A refill (rows of this image read before) may meet a clean end of file.
    const bool later_read = s.rows_dropped != 0 || first != 0;
    *obtained = 0;
    if (wanted > s.capacity - first) return false;

    while (*obtained < wanted) {
        const int32_t prefix = dos_read(s.handle, &record, kRecordPrefixBytes);
        if (prefix < 0) return false;
        if (prefix < static_cast<int32_t>(kRecordPrefixBytes))
            return *obtained > 0 || (prefix == 0 && later_read);
        if (record.length == 0) return true;
        if (record.length > kRecordDataRoom) return false;
        if (dos_read(s.handle, record.data, record.length) != record.length) return false;

        LineCodecService* codec = line_codec_vector();
        if (codec == nullptr) return false;
        uint8_t* row = image_row(static_cast<uint16_t>(first + *obtained));
        const uint16_t bits = codec->decode_line(record.data, record.length, row, row_bytes);
        if (bits % 8 != 0 || bits / 8 != row_bytes) return false;
        for (uint16_t i = 0; i < row_bytes; ++i) row[i] = s.reverse_table[row[i]];
        ++*obtained;
    }
    return true;
}
