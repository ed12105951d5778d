#include "tools/imageio/output_file.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "scratch_dir.h"

namespace {

using OutputFileTest = ScratchDir;

TEST_F(OutputFileTest, CommitPutsTheWholeFileUnderItsNameAndNothingElse)
{
    OutputFile out;
    std::string error;
    ASSERT_TRUE(out.open(path("page.pbm"), &error)) << error;
    std::fputs("P4\n8 1\n", out.stream());
    std::fputc(0x81, out.stream());
    EXPECT_EQ(entries().size(), 1u);  // only the temporary so far
    EXPECT_TRUE(std::filesystem::exists(out.temporary_path()));
    ASSERT_TRUE(out.commit(&error)) << error;
    EXPECT_EQ(entries(), std::vector<std::string>{"page.pbm"});
    EXPECT_EQ(slurp(path("page.pbm")), "P4\n8 1\n\x81");
}

TEST_F(OutputFileTest, NoCommitLeavesTheOldFileAsItWasAndNoTemporary)
{
    spill(path("page.pbm"), "old");
    {
        OutputFile out;
        std::string error;
        ASSERT_TRUE(out.open(path("page.pbm"), &error)) << error;
        std::fputs("half a page", out.stream());
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"page.pbm"});
    EXPECT_EQ(slurp(path("page.pbm")), "old");
}

TEST_F(OutputFileTest, CommittedFileHasTheModeAPlainCreateGives)
{
    const mode_t old_mask = ::umask(022);
    OutputFile out;
    std::string error;
    ASSERT_TRUE(out.open(path("a"), &error));
    ASSERT_TRUE(out.commit(&error));
    ::umask(old_mask);
    struct stat st {};
    ASSERT_EQ(::stat(path("a").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // An existing file keeps its own mode, as under a plain create.
    ASSERT_EQ(::chmod(path("a").c_str(), 0600), 0);
    OutputFile again;
    ASSERT_TRUE(again.open(path("a"), &error));
    ASSERT_TRUE(again.commit(&error));
    ASSERT_EQ(::stat(path("a").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(OutputFileTest, FolderThatCannotTakeAFileFailsAtOpenWithTheName)
{
    OutputFile out;
    std::string error;
    EXPECT_FALSE(out.open(path("missing/page.pbm"), &error));
    EXPECT_NE(error.find("missing/page.pbm"), std::string::npos) << error;
    EXPECT_EQ(out.stream(), nullptr);
    EXPECT_FALSE(out.open(path("") + "/", &error));  // a folder, no file name
}

TEST_F(OutputFileTest, AFolderUnderTheNameFailsAtOpen)
{
    std::filesystem::create_directory(path("taken"));
    std::filesystem::create_directory(path("taken/inside"));
    OutputFile out;
    std::string error;
    EXPECT_FALSE(out.open(path("taken"), &error));
    EXPECT_NE(error.find("taken"), std::string::npos) << error;
    EXPECT_EQ(entries(), std::vector<std::string>{"taken"});
}

// A device is written where it is: a renamed temporary would put a plain
// file in place of the device node (or of a link to it).
TEST_F(OutputFileTest, DevicesAreWrittenInPlace)
{
    struct Case {
        const char* device;
        bool stored;
    };
    for (const Case c : {Case{"/dev/null", true}, Case{"/dev/full", false}}) {
        const std::string link = path("out");
        std::filesystem::remove(link);
        ASSERT_EQ(::symlink(c.device, link.c_str()), 0);
        OutputFile out;
        std::string error;
        ASSERT_TRUE(out.open(link, &error)) << error;
        std::fputs("P4\n8 1\n", out.stream());
        EXPECT_EQ(out.commit(&error), c.stored) << c.device << ": " << error;
        struct stat info {};
        ASSERT_EQ(::lstat(link.c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << c.device;
        ASSERT_EQ(::stat(c.device, &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode)) << c.device;
        EXPECT_EQ(entries(), std::vector<std::string>{"out"});
    }
}

// A link to a file stays a link: the file it leads to gets the output.
TEST_F(OutputFileTest, ALinkToAFileStaysALink)
{
    spill(path("page.pbm"), "old");
    ASSERT_EQ(::symlink("page.pbm", path("link.pbm").c_str()), 0);
    OutputFile out;
    std::string error;
    ASSERT_TRUE(out.open(path("link.pbm"), &error)) << error;
    std::fputs("new", out.stream());
    ASSERT_TRUE(out.commit(&error)) << error;
    struct stat info {};
    ASSERT_EQ(::lstat(path("link.pbm").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(slurp(path("page.pbm")), "new");
    EXPECT_EQ(entries(), (std::vector<std::string>{"link.pbm", "page.pbm"}));
}

// /dev/stdout with standard output sent to a file, /dev/fd/N, /proc/self/fd/N:
// names of an open descriptor are written through it, in place. Renamed
// onto, /dev/stdout itself would have become a plain file.
TEST_F(OutputFileTest, NamesOfAnOpenDescriptorAreWrittenInPlace)
{
    for (const std::string prefix : {"/proc/self/fd/", "/dev/fd/"}) {
        SCOPED_TRACE(prefix);
        spill(path("sent.pbm"), "something longer");
        const int fd = ::open(path("sent.pbm").c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        struct stat before {};
        ASSERT_EQ(::fstat(fd, &before), 0);
        const std::string name = prefix + std::to_string(fd);
        OutputFile out;
        std::string error;
        ASSERT_TRUE(out.open(name, &error)) << error;
        std::fputs("P4", out.stream());
        EXPECT_TRUE(out.commit(&error)) << error;
        struct stat after {};
        ASSERT_EQ(::stat(path("sent.pbm").c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(slurp(path("sent.pbm")), "P4");
        EXPECT_EQ(entries(), std::vector<std::string>{"sent.pbm"});
        ::close(fd);
    }
}

// A file size limit makes the writes fail as a full disk would; the failure
// must come out of commit, not be lost in the stream's buffer.
TEST_F(OutputFileTest, WritesThatAreNotStoredFailTheCommit)
{
    struct rlimit old_limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    OutputFile out;
    std::string error;
    ASSERT_TRUE(out.open(path("big"), &error));
    struct rlimit small = old_limit;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string block(4096, 'x');
    std::fwrite(block.data(), 1, block.size(), out.stream());
    const bool committed = out.commit(&error);
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(committed);
    EXPECT_NE(error.find("big"), std::string::npos) << error;
    EXPECT_TRUE(entries().empty());
}

TEST_F(OutputFileTest, DashIsStandardOutputAndCommitOnlyFlushes)
{
    OutputFile out;
    std::string error;
    ASSERT_TRUE(out.open("-", &error));
    EXPECT_EQ(out.stream(), stdout);
    EXPECT_TRUE(out.commit(&error)) << error;
    EXPECT_TRUE(entries().empty());
}

}  // namespace
