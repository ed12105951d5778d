/*
 * Answers --help and --version and words the error messages of the tools. Both answers go out
 * through one writer that checks standard output, so a lost text becomes a failure message and a
 * false result. The error printers return the exit status, which lets a caller report and return
 * in one statement.
 */
#include "cli/cli.h"

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool write_out(const char* tool, const char* text)
{
    // The text may still sit in stdio's buffer, so only the flush shows whether it got out; ferror
    // also catches a write that failed before it. EIO stands in when errno is 0.
    std::fputs(text, stdout);
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return true;
    failure(tool, system_reason("standard output", errno != 0 ? errno : EIO));
    return false;
}

// "--name" of "--name=value".
std::string long_name(const char* arg)
{
    const char* equals = std::strchr(arg, '=');
    return equals == nullptr ? std::string(arg) : std::string(arg, static_cast<size_t>(equals - arg));
}

}  // namespace

const char* project_version()
{
    return OCRWORK_VERSION;
}

bool print_help(const char* tool, const char* text)
{
    return write_out(tool, text);
}

bool print_version(const char* tool)
{
    const std::string line = std::string(tool) + " (ocrwork) " + project_version() + "\n";
    return write_out(tool, line.c_str());
}

int usage_error(const char* tool, const std::string& what, FILE* to)
{
    std::fprintf(to, "%s: %s\nTry '%s --help' for more information.\n", tool, what.c_str(), tool);
    return kExitUsage;
}

int failure(const char* tool, const std::string& message, FILE* to)
{
    std::fprintf(to, "%s: %s\n", tool, message.c_str());
    return kExitFailure;
}

std::string system_reason(const std::string& name, int error_number)
{
    return name + ": " + std::strerror(error_number);
}

int program_option(const char* program, const char* help, int argc, char** argv)
{
    // The option must stand alone: "--help extra" gives -1 too, which cannot be mistaken for the
    // statuses 0 and 1.
    if (argc != 2) return -1;
    if (std::strcmp(argv[1], "--help") == 0) return print_help(program, help) ? 0 : kExitFailure;
    if (std::strcmp(argv[1], "--version") == 0) return print_version(program) ? 0 : kExitFailure;
    return -1;
}

// glibc leaves the argument that held the fault at optind - 1 once it has
// been read whole, as a long option always is; a short option is told by
// optopt, which is 0 for a long option it does not know.
std::string option_problem(int returned, char** argv)
{
    const char* arg = optind > 0 ? argv[optind - 1] : "";
    const bool long_form = std::strncmp(arg, "--", 2) == 0;
    const std::string short_form = std::string("-") + static_cast<char>(optopt);
    if (returned == ':') return "option '" + (long_form ? long_name(arg) : short_form) + "' needs a value";
    if (long_form && optopt == 0) return "unknown option '" + long_name(arg) + "'";
    // For a known long option glibc leaves its val in optopt, so an '=' here means an unwanted
    // value, as in "--help=x".
    if (long_form && std::strchr(arg, '=') != nullptr) return "option '" + long_name(arg) + "' takes no value";
    return "unknown option '" + short_form + "'";
}
