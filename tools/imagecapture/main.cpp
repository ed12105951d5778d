// imagecapture: captures a page through the capture functions of the line
// codec service into an image file that imageview reads.
//
//   imagecapture [PAGE.pbm]
//
// The page is the simulated scanner's: the PBM file named as the argument,
// else by LINE_CODEC_PAGE. image_capture asks for the file name at its own
// prompt; the outcome and the capture's status follow on the console. Exit
// status 0 only when the image was captured; 1 when the capture failed or
// could not start; 2 for a usage error; 130 after Control-C at the prompt.
#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "imageview/image_capture.h"
#include "platform/console_port.h"
#include "cli/cli.h"

namespace {

constexpr const char* kTool = "imagecapture";
constexpr int kExitCaptured = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr char kUsage[] =
    "Usage: imagecapture [PAGE.pbm]\n"
    "Captures a bi-level page through the line codec service into an image\n"
    "file; the file name is asked for at the prompt. The page is the PBM file\n"
    "named, or the one LINE_CODEC_PAGE names. The capture keeps 1950 rows of\n"
    "1600 pixels (200 bytes a row) from a left margin of 96 pixels.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Exit status: 0 captured, 1 capture failed or could not start, 2 usage\n"
    "error.\n";

constexpr char kNoFileName[] = "\r\n\nNO FILE NAME, NOTHING CAPTURED\r\n";

// The console of the other programs ends them with status 0 at the end of
// input; here that would claim a capture that was never made.
class CaptureConsole final : public ConsolePort {
public:
    explicit CaptureConsole(ConsolePort& device) : device_(device) {}

    int read_key() override
    {
        const int key = device_.read_key();
        if (key != kEndOfInput) return key;
        for (const char* c = kNoFileName; *c != 0; ++c) device_.write_screen(static_cast<uint8_t>(*c));
        device_.end_program(kExitFailed);
        std::abort();  // end_program never returns; the virtual call hides it
    }
    void write_screen(uint8_t c) override { device_.write_screen(c); }
    void write_printer(uint8_t c) override { device_.write_printer(c); }
    void flush() override { device_.flush(); }
    bool break_pending() override { return device_.break_pending(); }
    [[noreturn]] void end_program(int status) override
    {
        device_.end_program(status);
        std::abort();
    }

private:
    ConsolePort& device_;
};

// A page or service that cannot be used: one line, nothing about options.
[[noreturn]] void cannot_start(const std::string& message)
{
    failure(kTool, message);
    std::exit(kExitFailed);
}

[[noreturn]] void usage_error(const std::string& message)
{
    ::usage_error(kTool, message);
    std::exit(kExitUsage);
}

// The page argument becomes the scanner's page; without one the
// environment must name it.
void choose_page(int argc, char** argv)
{
    enum { kVersion = 256 };
    static const option kOptions[] = {
        {"help", no_argument, nullptr, 'h'}, {"version", no_argument, nullptr, kVersion}, {nullptr, 0, nullptr, 0}};
    opterr = 0;
    for (int c; (c = getopt_long(argc, argv, ":h", kOptions, nullptr)) != -1;) {
        if (c == 'h') std::exit(print_help(kTool, kUsage) ? kExitCaptured : kExitFailed);
        if (c == kVersion) std::exit(print_version(kTool) ? kExitCaptured : kExitFailed);
        usage_error(option_problem(c, argv));
    }
    if (argc - optind > 1) usage_error("one page at most");
    if (argc - optind == 1) setenv("LINE_CODEC_PAGE", argv[optind], 1);

    const char* page = std::getenv("LINE_CODEC_PAGE");
    if (page == nullptr || *page == 0) usage_error("no page: name a PBM file or set LINE_CODEC_PAGE");
    if (!codec_resident()) cannot_start("the line codec service is off (LINE_CODEC=off)");
    FILE* f = std::fopen(page, "rb");
    if (f == nullptr) cannot_start(system_reason(page, errno));
    std::fclose(f);
}

// The outcome in the console's manner: upper case, CR LF, the status as
// the service or the capture gave it, a signed 16-bit number.
void report(bool captured, uint16_t status)
{
    char text[80];
    const int value = static_cast<int16_t>(status);
    if (captured)
        std::snprintf(text, sizeof text, "\r\n\nIMAGE CAPTURED: %u ROWS, STATUS %d\r\n",
                      unsigned{image_state.header.row_count}, value);
    else
        std::snprintf(text, sizeof text, "\r\n\nUNABLE TO CAPTURE IMAGE, STATUS %d\r\n", value);
    print_screen(text);
}

}  // namespace

int main(int argc, char** argv)
{
    choose_page(argc, argv);
    static CaptureConsole console(console_port());
    install_console_port(&console);

    uint16_t status = 0;
    const bool captured = image_capture(&status);
    report(captured, status);
    console.end_program(captured ? kExitCaptured : kExitFailed);
}
