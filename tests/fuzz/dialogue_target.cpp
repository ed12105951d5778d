// Either program's whole dialogue on whatever a terminal sends: the bytes go
// through the terminal layer's key decoder, and the keys drive fonteval or
// imageview until they run out (the end of input) or a Control-C at a
// break-observing read ends the program. A font "f" (the first kFontRecords
// records of the sample font, so that an evaluation is a short report), a
// coded image "i" and a raw image "r" lie in the current folder for the
// names typed.
//
// The first input byte chooses: bit 0 UTF-8 input; bit 1 the line codec
// service absent; bit 2 imageview (else fonteval). The rest is the
// terminal's bytes, of which the first kMostKeys keys are typed: a dialogue
// is a few answers and moves, not a session, so that one input costs
// little. The folder goes when the process ends.
//
// Checks: the program ends only by the end of its keys (status 0, every
// key read) or by Control-C (status 130), and nothing is read or written
// outside a buffer on the way.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "console/console.h"
#include "fonteval/dialogue.h"
#include "fonteval/evaluation_state.h"
#include "imageview/image_file.h"
#include "imageview/view.h"
#include "linecodec/service.h"
#include "ocr/font.h"
#include "ocr/ocr.h"
#include "platform/key_decoder.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr size_t kMostKeys = 48;
constexpr size_t kFontRecords = 8;

std::string sample_bytes(const char* relative, size_t limit)
{
    std::ifstream in(std::string(OCRWORK_SOURCE_DIR) + "/samples/" + relative, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    return bytes.substr(0, limit);
}

// The font's header and its first kFontRecords records, closed by the end
// mark.
std::string first_records(const std::string& font)
{
    return font.substr(0, kHeaderBytes + kFontRecords * kRecordBytes) + static_cast<char>(kEndMark);
}

// The coded page's header and as many of its first records as fit in
// `limit` bytes, so the file ends at a record boundary.
std::string whole_records(const std::string& page, size_t limit)
{
    size_t end = 64;
    while (end + 4 <= page.size()) {
        const size_t next = end + 4 + (static_cast<uint8_t>(page[end]) | static_cast<uint8_t>(page[end + 1]) << 8);
        if (next > limit || next > page.size()) break;
        end = next;
    }
    return page.substr(0, end);
}

void write_file(const char* name, const std::string& bytes)
{
    std::ofstream(name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

char scratch_folder[] = "/tmp/ocrwork-fuzz-XXXXXX";

// The scratch folder and all the dialogues left in it.
void remove_scratch_folder()
{
    std::error_code ignored;
    if (chdir("/") == 0) std::filesystem::remove_all(scratch_folder, ignored);
}

// A scratch folder as the current folder, holding the three files: the
// sample font's first records, the coded sample page (its first whole
// records), the raw one (its first rows, enough for a refill). It is
// removed at exit.
struct Harness {
    ScriptConsole console;
    Harness()
    {
        if (mkdtemp(scratch_folder) == nullptr) std::abort();
        std::atexit(remove_scratch_folder);
        if (chdir(scratch_folder) != 0) std::abort();
        const std::string font = first_records(sample_bytes("sample.fnt", 16528));
        const std::string coded = whole_records(sample_bytes("page.img", 40000), 4000);
        const std::string raw = sample_bytes("page.raw", 64 + 260 * 200);
        if (font.empty() || coded.empty() || raw.empty()) std::abort();
        write_file("f", font);
        write_file("i", coded);
        write_file("r", raw);
    }
};

Harness& harness()
{
    static Harness* h = new Harness;
    return *h;
}

std::string decoded_keys(const uint8_t* data, size_t size, bool utf8)
{
    KeyDecoder decoder(utf8);
    std::string keys;
    for (size_t i = 0; i < size; ++i) {
        decoder.feed(data[i]);
        while (decoder.has_key()) keys.push_back(static_cast<char>(decoder.take_key()));
    }
    decoder.settle();
    while (decoder.has_key()) keys.push_back(static_cast<char>(decoder.take_key()));
    if (keys.size() > kMostKeys) keys.resize(kMostKeys);
    return keys;
}

void reset_programs(bool codec_absent)
{
    ocr = OcrEngine{};
    evaluation = EvaluationState{};
    printer_off = 0xFF;
    if (image_state.handle != kNoHandle) dos_close(image_state.handle);
    image_state = ImageState{};
    view_steps = ViewSteps{};
    install_line_codec(nullptr);
    if (codec_absent) {
        setenv("LINE_CODEC", "off", 1);
    } else {
        unsetenv("LINE_CODEC");
    }
}

void check_dialogue(const uint8_t* data, size_t size)
{
    if (size == 0) return;
    ScriptConsole& console = harness().console;
    const uint8_t choice = data[0];
    console.script(decoded_keys(data + 1, size - 1, choice & 1));
    reset_programs(choice & 2);
    int status = -1;
    try {
        if (choice & 4) {
            imageview_dialogue();
        } else {
            fonteval_main();
        }
    } catch (const ConsoleEnded& ended) {
        status = ended.status;
    }
    FUZZ_CHECK(status == 0 || status == 130);
    FUZZ_CHECK(status == 130 || console.keys_left() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    check_dialogue(data, size);
    if (image_state.handle != kNoHandle) dos_close(image_state.handle);
    image_state.handle = kNoHandle;
    return 0;
}
