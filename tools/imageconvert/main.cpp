// imageconvert IN OUT: see convert.h and --help.
#include <cstdio>

#include "tools/imageconvert/convert.h"

int main(int argc, char** argv)
{
    ConvertOptions options;
    std::string error;
    switch (parse_options(argc, argv, &options, &error)) {
    case ParseResult::help:
        std::fputs(usage_text(), stdout);
        return 0;
    case ParseResult::bad:
        std::fprintf(stderr, "imageconvert: %s\n", error.c_str());
        return 2;
    case ParseResult::convert:
        break;
    }
    if (!convert_page(options, &error)) {
        std::fprintf(stderr, "imageconvert: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
