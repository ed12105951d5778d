// What the font builder's tests share: a scratch folder, the small BDF font
// they build from, a run of the built fontbuild program, and the records of
// a font file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ocr/font.h"

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes; optionally the current folder meanwhile.
class ScratchFolder {
public:
    explicit ScratchFolder(bool enter = false);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // The names in the folder, sorted.
    std::vector<std::string> names() const;

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

void write_bytes(const std::string& path, const std::string& bytes);
std::string read_bytes(const std::string& path);

// A BDF font of one 16-pixel strike (ascent 14, descent 4). Its glyphs, as
// ink on the baseline (heights above the baseline, both ends included):
//   'A'  a solid block, 4 columns x heights 0-5
//   '-'  a bar, 6 columns x heights 4-5, in a bitmap with a blank border
//        (8 x 4 at heights 3-6), so the ink is not the bitmap's box
//   'I'  a post, 2 columns x heights 0-9
//   '_'  a rule, 8 columns x height -3
//   'E'  a glyph without ink
//   'T'  a post 2 columns wide and 40 rows tall, too tall for any frame
// There is no 'B'.
std::string test_bdf();

struct ProgramRun {
    int status;
    std::string err;
    std::string out;
};
// Runs the built fontbuild with these arguments.
ProgramRun run_fontbuild(const std::vector<std::string>& arguments);

// The records of a font file's bytes, up to the end mark.
std::vector<ReferenceRecord> records_of(const std::string& bytes);
