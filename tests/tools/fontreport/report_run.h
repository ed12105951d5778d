// Runs fontreport in-process on a fresh engine and keeps what it said on
// standard error; the fixture fonts the tests share.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "ocr/engine.h"
#include "tests/fonteval/font_fixture.h"
#include "tools/fontreport/fontreport.h"

struct ReportRun {
    int status;
    std::string err;
};

inline ReportRun run_report(const std::vector<std::string>& args)
{
    ocr = OcrEngine{};
    std::FILE* err = std::tmpfile();
    const int status = run_fontreport(args, err);
    std::string text;
    std::rewind(err);
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, err)) > 0) text.append(buffer, got);
    std::fclose(err);
    return {status, text};
}

inline std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The plus font and X, a second plus: a twin of P.
inline std::string plus_font_with_twin()
{
    return font_bytes({{'D', shape::kDot}, {'H', shape::kBar}, {'P', shape::kPlus}, {'V', shape::kPost},
                       {'X', shape::kPlus}});
}
