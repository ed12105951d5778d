// The median of a list of measurements, as the layout and the reading
// take their typical sizes.
#pragma once

#include <algorithm>
#include <vector>

// The middle value, or the mean of the middle two; 0 for an empty list.
inline double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
