// fontreport: a font's pair errors for programs (CSV, JSON), for eyes (a
// heat map) and for pipelines (--check). See --help.
#include <cstdio>

#include "tools/fontreport/fontreport.h"

int main(int argc, char** argv)
{
    return run_fontreport(std::vector<std::string>(argv + 1, argv + argc), stderr);
}
