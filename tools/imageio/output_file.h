// An output that appears under its name whole or not at all: the bytes go to
// a temporary file in the same folder, which commit() renames onto the name.
//
// Usage:
//   OutputFile out;
//   if (!out.open(path, &error)) ...;
//   fwrite(..., out.stream());
//   if (!out.commit(&error)) ...;   // a full disk fails here
// A destructor without a commit removes the temporary, so an error anywhere
// on the way leaves neither a partial file nor an altered old one. The path
// "-" is standard output, and a path naming a device, a pipe or an open
// descriptor (/dev/stdout, /dev/fd/N) is written in place (a rename would
// replace the device node or the link); commit then only flushes, checks for
// errors and closes. A symbolic link to a file stays a link: the file it
// leads to is replaced.
//
// A signal that would end the process (SIGINT, SIGTERM, SIGHUP, while its
// action is the default) removes every temporary still open before the
// process ends by it, so an interrupted tool leaves the old output as it
// was and nothing beside it.
#pragma once

#include <cstdio>
#include <string>

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Creates the temporary beside `path` (mode 0666 less the umask, as a
    // plain create would give). False with a message when the folder cannot
    // take a new file.
    bool open(const std::string& path, std::string* error);

    // Where to write; nullptr before open() and after commit() or discard().
    FILE* stream() const { return stream_; }

    // The temporary's name ("-" for standard output): for writers that need
    // a name of their own.
    const std::string& temporary_path() const { return temporary_; }

    // Flushes, checks that every write was stored, closes and renames the
    // temporary onto `path`. False with a message otherwise; the temporary is
    // then removed and `path` left as it was.
    bool commit(std::string* error);

    // Gives up the output: the temporary is closed and removed.
    void discard();

private:
    // Clears the temporary's name and its entry among those a signal removes.
    void forget_temporary();

    std::string path_;
    std::string target_;  // what the rename replaces: path_ with its links followed
    std::string temporary_;
    FILE* stream_ = nullptr;
    bool standard_output_ = false;
    bool in_place_ = false;  // a device or a pipe, opened under its own name
    int pending_slot_ = -1;  // its entry among the temporaries a signal removes
};
