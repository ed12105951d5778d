// imageconvert IN OUT: see convert.h and --help.
#include <cstdio>

#include "cli/cli.h"
#include "tools/imageconvert/convert.h"

namespace {

constexpr const char* kTool = "imageconvert";

}  // namespace

// Parsing fills either the options or the message, and only a convert result goes on to the
// conversion.
int main(int argc, char** argv)
{
    ConvertOptions options;
    std::string error;
    switch (parse_options(argc, argv, &options, &error)) {
    case ParseResult::help:
        // Help that could not be printed gives a failing exit status, as does the version below.
        return print_help(kTool, usage_text()) ? 0 : kExitFailure;
    case ParseResult::version:
        return print_version(kTool) ? 0 : kExitFailure;
    case ParseResult::bad:
        return usage_error(kTool, error);
    case ParseResult::convert:
        break;
    }
    if (!convert_page(options, &error)) return failure(kTool, error);
    return 0;
}
