// A soak of the tools' page work in one process: 2,000 pages read by
// ocrpage's pipeline and 2,000 pages converted by imageconvert, cycling
// through a few sample pages and every output format. Passes when every
// output equals the first one made from the same page (and format), and
// the resident memory at the end is within 10 % of what it was after the
// first hundred of each.
//
// Usage: soak_pages [COUNT]   (default 2000; the figures go to standard
// output). Not part of the normal test run: ctest -L soak with
// -DOCRWORK_SOAK=ON, or tests/soak/run_soak.sh.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/imageconvert/convert.h"
#include "tools/imageio/page_image.h"
#include "tools/ocrpage/json_output.h"
#include "tools/ocrpage/page_pipeline.h"
#include "tools/ocrpage/text_output.h"

namespace {

constexpr size_t kSettled = 100;      // runs after which the memory is noted
constexpr double kMostGrowth = 0.10;  // the end's memory over the settled one
constexpr int kRejectAbove = 40;      // ocrpage's default

std::string source(const std::string& relative)
{
    return std::string(OCRWORK_SOURCE_DIR) + "/" + relative;
}

// Resident bytes now.
uint64_t resident_bytes()
{
    std::ifstream in("/proc/self/statm");
    uint64_t size = 0, resident = 0;
    in >> size >> resident;
    return resident * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What a loop of runs found: false after printing why.
struct Soak {
    const char* name;
    uint64_t settled = 0;
    uint64_t end = 0;
    bool ok = true;

    void fail(size_t run, const std::string& why)
    {
        if (ok) std::printf("%s: run %zu: %s\n", name, run, why.c_str());
        ok = false;
    }
    void note(size_t run, size_t count)
    {
        if (run + 1 == kSettled) settled = resident_bytes();
        if (run + 1 == count) end = resident_bytes();
    }
    bool report(size_t count)
    {
        const double growth = settled == 0 ? 0 : double(end) / double(settled) - 1;
        std::printf("%s: %zu runs, resident %.1f MB after %zu, %.1f MB at the end (%+.1f %%)\n", name, count,
                    settled / 1048576.0, kSettled, end / 1048576.0, 100 * growth);
        if (count >= kSettled && growth > kMostGrowth) {
            std::printf("%s: memory grew more than %.0f %%\n", name, 100 * kMostGrowth);
            ok = false;
        }
        return ok;
    }
};

bool soak_ocrpage(size_t count)
{
    const std::vector<std::string> pages = {source("samples/page-ocrb.png"), source("samples/travel-invoice.png"),
                                            source("samples/letter.img")};
    const std::string font = source("samples/ocr-b.fnt");
    std::vector<std::string> first(pages.size());
    PipelineOptions options;
    options.read.reject_above = kRejectAbove;
    Soak soak{"ocrpage"};
    for (size_t run = 0; run < count; ++run) {
        const size_t which = run % pages.size();
        std::string error;
        PageImage image;
        PageReading reading;
        PageNotes notes;
        std::vector<FontUsed> fonts{{font, {}}};
        if (!read_page_image(pages[which], ImageRows::detect, &image, nullptr, nullptr, &error) ||
            !read_page_image_with(image, &fonts, options, &reading, &notes, &error)) {
            soak.fail(run, error);
            break;
        }
        const std::string output = reading_text(reading, "\xEF\xBF\xBD") + reading_json(reading, fonts, notes, "?");
        if (run < pages.size())
            first[which] = output;
        else if (output != first[which])
            soak.fail(run, pages[which] + " read differently from its first reading");
        soak.note(run, count);
    }
    return soak.report(count);
}

bool soak_imageconvert(size_t count)
{
    const std::vector<std::string> pages = {source("samples/letter.pbm"), source("samples/page-ocrb.png"),
                                            source("samples/page.img")};
    const std::vector<std::string> outputs = {"out.img", "out.raw", "out.pbm", "out.png", "out.tif"};
    std::string folder = (std::filesystem::temp_directory_path() / "ocrwork-soak-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) return false;
    const size_t kinds = pages.size() * outputs.size();
    std::vector<std::string> first(kinds);
    Soak soak{"imageconvert"};
    for (size_t run = 0; run < count; ++run) {
        const size_t kind = run % kinds;
        ConvertOptions o;
        o.input = pages[kind % pages.size()];
        o.output = folder + "/" + outputs[kind / pages.size()];
        o.format = format_from_name(o.output);
        o.coded = o.output.find(".raw") == std::string::npos;
        std::string error;
        if (!convert_page(o, &error)) {
            soak.fail(run, error);
            break;
        }
        const std::string output = slurp(o.output);
        if (run < kinds)
            first[kind] = output;
        else if (output != first[kind])
            soak.fail(run, o.input + " to " + o.output + " differs from its first conversion");
        soak.note(run, count);
    }
    std::filesystem::remove_all(folder);
    return soak.report(count);
}

}  // namespace

int main(int argc, char** argv)
{
    const size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 2000;
    const bool read = soak_ocrpage(count);
    const bool converted = soak_imageconvert(count);
    return read && converted ? 0 : 1;
}
