// The programs an install holds, as the build lists them.
#pragma once

#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> installed_programs()
{
    std::vector<std::string> names;
    std::stringstream list(OCRWORK_PROGRAMS);
    for (std::string name; std::getline(list, name, ',');) names.push_back(name);
    return names;
}

// Where a program is in the build folder.
inline std::string built_program(const std::string& name)
{
    return name == "fonteval" || name == "imageview" ? name + "/" + name : "tools/" + name + "/" + name;
}
