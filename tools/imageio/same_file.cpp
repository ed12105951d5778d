/*
 * Decides by file identity when both names exist and by canonical path when neither does, since a
 * missing file has no identity to compare.
 */
#include "tools/imageio/same_file.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

bool names_same_file(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty() || a == "-" || b == "-") return false;
    std::error_code error;
    const fs::file_status first = fs::status(a, error);
    const fs::file_status second = fs::status(b, error);
    const bool first_exists = fs::exists(first);
    const bool second_exists = fs::exists(second);
    if (first_exists && second_exists) {
        if (!fs::is_regular_file(first) || !fs::is_regular_file(second)) return false;
        return fs::equivalent(a, b, error) && !error;
    }
    if (first_exists || second_exists) return false;
    // Absolute first: a relative name with no existing part is otherwise
    // left as it is spelled.
    const fs::path first_path = fs::weakly_canonical(fs::absolute(a, error), error);
    // Tested here because the next calls reuse error and could clear this failure.
    if (error) return false;
    const fs::path second_path = fs::weakly_canonical(fs::absolute(b, error), error);
    // With no x present, x/../page.tif and page.tif normalise to one path and match.
    return !error && first_path == second_path;
}
