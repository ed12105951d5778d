// Whether two names on a command line reach one file, so that a tool never
// writes its output over its own input (a font rebuilt onto its source, a
// report written over the font it reads) or two outputs over each other.
#pragma once

#include <string>

// True when both name one existing regular file (through links or other
// spellings), or neither exists yet and both spell the same path. Devices
// and pipes are never the same file here: /dev/null may take every output.
// "-" (standard output) is never a file.
bool names_same_file(const std::string& a, const std::string& b);
