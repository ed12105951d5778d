// The one command-line convention of the tools (and the --help and
// --version of the two programs):
//
//   --help      the text on standard output, status 0
//   --version   "TOOL (ocrwork) VERSION", one line on standard output, status 0
//   usage error "TOOL: what is wrong" and "Try 'TOOL --help' for more
//               information." on standard error, status 2
//   failure     "TOOL: NAME: reason" on standard error, status 1 unless the
//               tool documents another
//
// Nothing more is written on an error: the help text is for --help alone.
#pragma once

#include <cstdio>
#include <string>

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// The project's version as CMake has it ("1.0.0").
const char* project_version();

// Writes `text` whole to standard output and flushes it. False, after a
// failure message, when it did not reach its reader (a closed pipe, a full
// disk): a help text nobody got is no success.
bool print_help(const char* tool, const char* text);

// The version line on standard output; false as print_help.
bool print_version(const char* tool);

// The two lines of a usage error on standard error (or `to`); returns
// kExitUsage.
int usage_error(const char* tool, const std::string& what, FILE* to = stderr);

// "TOOL: message" on standard error (or `to`); returns kExitFailure.
int failure(const char* tool, const std::string& message, FILE* to = stderr);

// "NAME: reason", the reason the system gave for error_number (strerror).
std::string system_reason(const std::string& name, int error_number);

// The two interactive programs take --help or --version alone; with
// anything else they start their dialogue as they always have. The exit
// status when argv is one of the two and was answered, else -1.
int program_option(const char* program, const char* help, int argc, char** argv);

// What getopt_long (opterr 0, the option string starting with ':') found
// wrong, in words: "unknown option '--x'", "unknown option '-x'", "option
// '--output' needs a value", "option '--help' takes no value".
//   returned: getopt_long's '?' or ':'; argv as passed to it.
std::string option_problem(int returned, char** argv);
