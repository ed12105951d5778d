// Where the tests find the sources (fixtures, samples) and the built programs.
#pragma once

#include <string>

inline std::string source_path(const std::string& relative)
{
    return std::string(OCRWORK_SOURCE_DIR) + "/" + relative;
}

inline std::string binary_path(const std::string& relative)
{
    return std::string(OCRWORK_BINARY_DIR) + "/" + relative;
}
