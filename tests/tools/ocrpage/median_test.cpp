// The median picked out of a list gives the values a sorted list gives:
// odd and even lengths, repeated values, and zeros of both signs, whose
// sign the reading may carry on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "tools/ocrpage/median.h"

namespace {

double sorted_median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

TEST(OcrpageMedian, AsTheSortedList)
{
    std::mt19937 random(3);
    const double pool[] = {-0.0, 0.0, 1.5, -2.25, 3, 3, 0.01, -0.01};
    for (size_t n = 1; n < 60; ++n)
        for (int trial = 0; trial < 40; ++trial) {
            std::vector<double> v(n);
            for (double& x : v) x = trial % 2 ? pool[random() % 8] : std::ldexp(static_cast<double>(random() % 2001) - 1000, -7);
            const double want = sorted_median(v), got = median(v);
            EXPECT_EQ(got, want) << n;
            EXPECT_EQ(std::signbit(got), std::signbit(want)) << n;
        }
    EXPECT_EQ(median({}), 0);
}

}  // namespace
