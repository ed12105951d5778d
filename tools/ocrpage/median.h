// The median of a list of measurements, as the layout and the reading
// take their typical sizes.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

// The middle value, or the mean of the middle two; 0 for an empty list.
// The middle ones are picked out rather than the whole list sorted, and
// are the same values: values that compare equal are the same but for 0
// and -0, which a sort may leave in either order, so a list that holds a
// -0 is sorted as it comes.
inline double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    const size_t n = values.size();
    if (std::any_of(values.begin(), values.end(), [](double v) { return v == 0 && std::signbit(v); })) {
        std::sort(values.begin(), values.end());
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }
    const auto upper = values.begin() + static_cast<std::ptrdiff_t>(n / 2);
    std::nth_element(values.begin(), upper, values.end());
    if (n % 2) return *upper;
    return (*std::max_element(values.begin(), upper) + *upper) / 2;
}
