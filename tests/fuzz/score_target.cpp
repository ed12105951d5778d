// A reading aligned with its true text, as ocrpage's scoring does.
//
// The input is the reading, a zero byte, then the truth, each as UTF-8
// (ill-formed bytes taken one code point a byte); the first byte's low bit
// keeps the blanks. Each text is cut to its first kMostChars code points,
// so that the tables aligned stay small. Checks: a text scored against itself has no error;
// swapping the texts keeps the count of errors (an edit distance; how it
// splits into kinds may differ between equally short alignments); the
// errors are at least the difference of the lengths and at most the longer
// length, and the deletions less the insertions are that difference; the
// confusions add up to the substitutions.
#include <algorithm>
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "tools/ocrpage/score.h"
#include "text/utf8.h"

namespace {

constexpr size_t kMostChars = 32;

std::u32string decoded(const std::string& bytes)
{
    std::u32string text;
    std::string error;
    if (!from_utf8(bytes, &text, &error)) {
        text.clear();
        for (unsigned char c : bytes) text += static_cast<char32_t>(c);
    }
    if (text.size() > kMostChars) text.resize(kMostChars);
    return text;
}

void check_score(const uint8_t* data, size_t size)
{
    if (size == 0) return;
    const bool keep_spaces = data[0] & 1;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t zero = rest.find('\0');
    const std::u32string read = decoded(rest.substr(0, zero));
    const std::u32string truth = decoded(zero == std::string::npos ? std::string() : rest.substr(zero + 1));

    const Score same = score_reading(truth, truth, keep_spaces);
    if (same.complete) FUZZ_CHECK(same.errors() == 0);

    const Score score = score_reading(read, truth, keep_spaces);
    const Score swapped = score_reading(truth, read, keep_spaces);
    FUZZ_CHECK(score.complete == swapped.complete);
    if (!score.complete) return;
    const size_t read_length = scoring_text(read, keep_spaces).size();
    const size_t truth_length = scoring_text(truth, keep_spaces).size();
    FUZZ_CHECK(score.chars == truth_length && swapped.chars == read_length);
    FUZZ_CHECK(score.errors() == swapped.errors());
    FUZZ_CHECK(int64_t{score.deletions} - score.insertions == int64_t(truth_length) - int64_t(read_length));
    FUZZ_CHECK(score.errors() <= std::max(read_length, truth_length));
    const size_t difference = read_length > truth_length ? read_length - truth_length : truth_length - read_length;
    FUZZ_CHECK(score.errors() >= difference);
    uint32_t confused = 0;
    for (const Confusion& c : score.confusions) {
        FUZZ_CHECK(c.truth != c.read && c.count > 0);
        confused += c.count;
    }
    FUZZ_CHECK(confused == score.substitutions);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    check_score(data, size);
    return 0;
}
