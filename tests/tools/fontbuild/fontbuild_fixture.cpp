/*
 * Builds the inputs of the font builder's tests, runs the program through the shell and takes its
 * results apart. A test writes test_bdf() into a ScratchFolder, passes the paths to
 * run_fontbuild(), and cuts the bytes of the font it gets into records with records_of(). The
 * helpers for reading and writing files report no errors: a file that cannot be opened reads as an
 * empty string.
 */
#include "tests/tools/fontbuild/fontbuild_fixture.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/support/paths.h"

ScratchFolder::ScratchFolder(bool enter)
{
    // mkdtemp() writes the folder's final name over the X's, so the pattern has to be a modifiable
    // string.
    std::string pattern = (std::filesystem::temp_directory_path() / "fontbuild-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    if (enter) {
        // Noted before the change; an empty previous_ tells the destructor that there is no folder
        // to return to.
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
}

ScratchFolder::~ScratchFolder()
{
    // Goes back first, so that the process is not left standing in a removed folder.
    if (!previous_.empty()) std::filesystem::current_path(previous_);
    // With an error code remove_all() reports a failure there instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchFolder::names() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory is listed in no particular order; sorting lets two listings be compared
    // directly.
    std::sort(names.begin(), names.end());
    return names;
}

void write_bytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {

std::string bdf_char(const std::string& name, int code, int width, int height, int x, int y,
                     const std::vector<std::string>& rows)
{
    std::string text = "STARTCHAR " + name + "\nENCODING " + std::to_string(code) +
                       "\nSWIDTH 500 0\nDWIDTH 8 0\nBBX " + std::to_string(width) + " " +
                       std::to_string(height) + " " + std::to_string(x) + " " + std::to_string(y) +
                       "\nBITMAP\n";
    for (const std::string& row : rows) text += row + "\n";
    return text + "ENDCHAR\n";
}

std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (const char c : text) {
        // Closes the quotes, adds an escaped quote and opens them again: a'b becomes 'a'\''b'.
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

}  // namespace

std::string test_bdf()
{
    std::string text =
        "STARTFONT 2.1\n"
        "FONT -test-blocks-medium-r-normal--16-160-75-75-c-80-iso10646-1\n"
        "SIZE 16 75 75\n"
        "FONTBOUNDINGBOX 8 40 0 -4\n"
        "STARTPROPERTIES 8\n"
        "PIXEL_SIZE 16\n"
        "POINT_SIZE 160\n"
        "RESOLUTION_X 75\n"
        "RESOLUTION_Y 75\n"
        "FONT_ASCENT 14\n"
        "FONT_DESCENT 4\n"
        "CHARSET_REGISTRY \"ISO10646\"\n"
        "CHARSET_ENCODING \"1\"\n"
        "ENDPROPERTIES\n"
        "CHARS 6\n";
    // Rows are hexadecimal, leftmost pixel in the highest bit, top row first: F0 is four columns
    // of ink. The hyphen's four rows start at height 3, so its two 7E rows lie at heights 5 and 4.
    text += bdf_char("A", 'A', 4, 6, 0, 0, std::vector<std::string>(6, "F0"));
    text += bdf_char("hyphen", '-', 8, 4, 0, 3, {"00", "7E", "7E", "00"});
    text += bdf_char("I", 'I', 2, 10, 0, 0, std::vector<std::string>(10, "C0"));
    text += bdf_char("underscore", '_', 8, 1, 0, -3, {"FF"});
    text += bdf_char("E", 'E', 1, 1, 0, 0, {"00"});
    text += bdf_char("T", 'T', 2, 40, 0, 0, std::vector<std::string>(40, "C0"));
    return text + "ENDFONT\n";
}

ProgramRun run_fontbuild(const std::vector<std::string>& arguments)
{
    // A folder apart from the caller's, so the captured output does not appear in the caller's
    // names().
    ScratchFolder capture;
    std::string command = quoted(binary_path("tools/fontbuild/fontbuild"));
    for (const std::string& argument : arguments) {
        command += ' ';
        command += quoted(argument);
    }
    command += " >" + quoted(capture.file("out")) + " 2>" + quoted(capture.file("err"));
    const int status = std::system(command.c_str());
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return {code, read_bytes(capture.file("err")), read_bytes(capture.file("out"))};
}

std::vector<ReferenceRecord> records_of(const std::string& bytes)
{
    std::vector<ReferenceRecord> records;
    for (size_t at = kHeaderBytes; at < bytes.size() && static_cast<uint8_t>(bytes[at]) != kEndMark;
         at += kRecordBytes) {
        ReferenceRecord record{};
        // A last record cut short is copied as far as it goes, and its other fields stay zero.
        std::memcpy(&record, bytes.data() + at, std::min<size_t>(kRecordBytes, bytes.size() - at));
        records.push_back(record);
    }
    return records;
}
