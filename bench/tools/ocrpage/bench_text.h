// The text the page reader's benchmarks set: 40 lines of 50 characters,
// the same every run.
#pragma once

#include <random>
#include <string>

// With `travel_lines`, every other line is travel-document characters
// (capitals, digits and the filler) and the lines of words and figures are
// filled out with "<"; without, every line is words and figures filled out
// with blanks.
inline std::u32string bench_page_text(bool travel_lines)
{
    std::mt19937 random(2024);
    const std::u32string mrz = U"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789<<<<<<<<";
    const char32_t* words[] = {U"invoice", U"total", U"Date:", U"ref.", U"NET", U"30", U"12.50", U"(M6)",
                               U"account", U"2024-03-08", U"qty", U"due", U"PAID", U"#117", U"50%", U"=",
                               U"order", U"box", U"item", U"Friday,"};
    std::u32string text;
    for (int line = 0; line < 40; ++line) {
        std::u32string l;
        if (travel_lines && line % 2 == 0) {
            while (l.size() < 50) l += mrz[random() % mrz.size()];
        } else {
            while (l.size() < 44) l += std::u32string(words[random() % 20]) + U" ";
            l.resize(50, travel_lines ? U'<' : U' ');
        }
        text += l + U"\n";
    }
    return text;
}
