// The median of a list of measurements, as the layout and the reading
// take their typical sizes.
#pragma once

#include <algorithm>
#include <vector>

// The middle value, or the mean of the middle two; 0 for an empty list.
// The middle ones are picked out rather than the whole list sorted, and
// are the same values. Only a zero could differ from a sort's (0 and -0
// compare equal and may swap places), so a list whose middle is zero is
// sorted.
inline double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    const size_t n = values.size();
    const auto upper = values.begin() + static_cast<std::ptrdiff_t>(n / 2);
    std::nth_element(values.begin(), upper, values.end());
    const double high = *upper;
    const double low = n % 2 ? high : *std::max_element(values.begin(), upper);
    if (low == 0 || high == 0) {
        std::sort(values.begin(), values.end());
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }
    return n % 2 ? high : (low + high) / 2;
}
