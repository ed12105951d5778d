// Edit distance with its trace.
#include "tools/ocrpage/score.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

// Compared against (read + 1) * (truth + 1), the very cells align allocates at four bytes each, so
// one table stays within 256 MiB. Two texts of 8191 characters give exactly 2^26 cells and are
// still aligned whole.
constexpr size_t kLargestTable = size_t{1} << 26;  // cells of one alignment

std::vector<std::u32string> split_lines(const std::u32string& text)
{
    // Starting with one line keeps lines.back() valid from the first character on; an empty text
    // therefore gives one empty line, not none.
    std::vector<std::u32string> lines(1);
    for (char32_t c : text) {
        if (c == U'\n') {
            lines.emplace_back();
        } else {
            lines.back().push_back(c);
        }
    }
    return lines;
}

bool blank(char32_t c) { return c == U' ' || c == U'\t'; }

// Adds the alignment of read against truth to score: the least edits, and
// of equally short traces the one with substitutions first.
void align(const std::u32string& read, const std::u32string& truth, Score* score,
           std::map<std::pair<char32_t, char32_t>, uint32_t>* pairs)
{
    // Rows follow the truth and columns the reading: cost[i * w + j] is the least edits that turn
    // the first i truth characters into the first j read ones. Row 0 is all insertions, column 0
    // all deletions.
    const size_t n = truth.size(), m = read.size();
    const size_t w = m + 1;
    std::vector<uint32_t> cost((n + 1) * w);
    for (size_t j = 0; j <= m; ++j) cost[j] = static_cast<uint32_t>(j);
    for (size_t i = 1; i <= n; ++i) {
        cost[i * w] = static_cast<uint32_t>(i);
        for (size_t j = 1; j <= m; ++j) {
            const uint32_t diagonal = cost[(i - 1) * w + j - 1] + (truth[i - 1] == read[j - 1] ? 0 : 1);
            const uint32_t up = cost[(i - 1) * w + j] + 1;
            const uint32_t left = cost[i * w + j - 1] + 1;
            cost[i * w + j] = std::min({diagonal, up, left});
        }
    }
    size_t i = n, j = m;
    while (i > 0 || j > 0) {
        const uint32_t here = cost[i * w + j];
        // Walks back from the far corner, trying the diagonal first, so ties go to substitutions:
        // truth "ab" read as "ba" costs 2 and counts as two substitutions, not a deletion and an
        // insertion.
        if (i > 0 && j > 0 && here == cost[(i - 1) * w + j - 1] + (truth[i - 1] == read[j - 1] ? 0 : 1)) {
            if (truth[i - 1] != read[j - 1]) {
                ++score->substitutions;
                ++(*pairs)[{truth[i - 1], read[j - 1]}];
            }
            --i, --j;
        } else if (i > 0 && here == cost[(i - 1) * w + j] + 1) {
            ++score->deletions;
            --i;
        } else {
            // Here j is above 0: in column 0 each cell is one more than the cell above, so the
            // deletion branch has taken it.
            ++score->insertions;
            --j;
        }
    }
}

}  // namespace

double Score::cer() const
{
    if (chars == 0) return errors() == 0 ? 0 : 100.0 * errors();
    // Insertions can carry this past 100: 6 errors over 4 characters give 150.
    return 100.0 * errors() / chars;
}

std::u32string scoring_text(const std::u32string& text, bool keep_spaces)
{
    std::u32string out;
    for (std::u32string line : split_lines(text)) {
        // Carriage returns go before the blanks are trimmed, since in "ab \r" the return would
        // otherwise shield the space before it.
        line.erase(std::remove(line.begin(), line.end(), U'\r'), line.end());
        if (keep_spaces) {
            while (!line.empty() && blank(line.back())) line.pop_back();
            if (std::all_of(line.begin(), line.end(), blank)) line.clear();
        } else {
            line.erase(std::remove_if(line.begin(), line.end(), blank), line.end());
        }
        if (line.empty()) continue;
        // The break goes in front of each kept line but the first, so none trails: "ab\n\ncd\n"
        // becomes "ab\ncd", five characters.
        if (!out.empty()) out.push_back(U'\n');
        out += line;
    }
    return out;
}

Score score_reading(const std::u32string& read, const std::u32string& truth, bool keep_spaces)
{
    const std::u32string a = scoring_text(read, keep_spaces);
    const std::u32string b = scoring_text(truth, keep_spaces);
    Score score;
    score.chars = static_cast<uint32_t>(b.size());
    std::map<std::pair<char32_t, char32_t>, uint32_t> pairs;
    const std::vector<std::u32string> read_lines = split_lines(a);
    const std::vector<std::u32string> truth_lines = split_lines(b);
    if ((a.size() + 1) * (b.size() + 1) > kLargestTable) {
        // Too large a table: line against line of the same number, and the
        // lines one text has beyond the other (each with its line end) as
        // missing or extra.
        const size_t common = std::min(read_lines.size(), truth_lines.size());
        // Lines pair by position alone, so a line missing from the reading shifts the pairs after
        // it, and the sum can exceed the least edits of the whole texts.
        for (size_t k = 0; k < common; ++k) {
            if ((read_lines[k].size() + 1) * (truth_lines[k].size() + 1) > kLargestTable) {
                score.complete = false;
                continue;
            }
            align(read_lines[k], truth_lines[k], &score, &pairs);
        }
        // At most one of these two loops runs, as common is the length of the shorter list.
        for (size_t k = common; k < truth_lines.size(); ++k)
            score.deletions += static_cast<uint32_t>(truth_lines[k].size() + 1);
        for (size_t k = common; k < read_lines.size(); ++k)
            score.insertions += static_cast<uint32_t>(read_lines[k].size() + 1);
    } else {
        align(a, b, &score, &pairs);
    }
    // The map yields pairs by truth, then read character, and the stable sort keeps that order
    // among equal counts, so the list is the same on every run.
    for (const auto& [pair, count] : pairs) score.confusions.push_back({pair.first, pair.second, count});
    std::stable_sort(score.confusions.begin(), score.confusions.end(),
                     [](const Confusion& x, const Confusion& y) { return x.count > y.count; });
    return score;
}

std::string cer_line(const Score& score)
{
    char line[96];
    std::snprintf(line, sizeof line, "cer=%.2f%% errors=%u chars=%u", score.cer(), score.errors(), score.chars);
    return line;
}
