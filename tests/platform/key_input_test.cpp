#include "platform/key_input.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "platform/console_port.h"

namespace {

// A terminal of our own, raw like the console makes it: the test types on
// the master side, the input reads the slave side.
class TerminalPair {
public:
    TerminalPair()
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) < 0 || unlockpt(master_) < 0) return;
        slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
        termios mode = {};
        if (slave_ < 0 || tcgetattr(slave_, &mode) < 0) return;
        cfmakeraw(&mode);
        tcsetattr(slave_, TCSANOW, &mode);
    }
    ~TerminalPair()
    {
        close_master();
        if (slave_ >= 0) close(slave_);
    }
    bool ok() const { return master_ >= 0 && slave_ >= 0; }
    // Types the bytes and waits until the slave side has them: a terminal
    // passes typed bytes on a moment later.
    void type(const std::string& bytes)
    {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        pollfd ready = {slave_, POLLIN, 0};
        ASSERT_EQ(poll(&ready, 1, 2000), 1);
    }
    void close_master()
    {
        if (master_ >= 0) close(master_);
        master_ = -1;
    }
    int slave() const { return slave_; }

private:
    int master_ = -1;
    int slave_ = -1;
};

// A pipe whose write end the test holds.
class Pipe {
public:
    Pipe() { ok_ = pipe(ends_) == 0; }
    ~Pipe()
    {
        close_write();
        if (ends_[0] >= 0) close(ends_[0]);
    }
    bool ok() const { return ok_; }
    void type(const std::string& bytes) { ASSERT_EQ(write(ends_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
    void close_write()
    {
        if (ends_[1] >= 0) close(ends_[1]);
        ends_[1] = -1;
    }
    int read_end() const { return ends_[0]; }

private:
    int ends_[2] = {-1, -1};
    bool ok_ = false;
};

std::vector<int> read_keys(KeyInput& input, int count)
{
    std::vector<int> keys;
    for (int i = 0; i < count; ++i) keys.push_back(input.read_key());
    return keys;
}

TEST(KeyInput, PipeEscapeIsDecidedByTheNextByteAndTheEnd)
{
    Pipe pipe;
    ASSERT_TRUE(pipe.ok());
    KeyInput input;
    input.attach(pipe.read_end(), false, true);
    pipe.type("\x1bx\x1b[A\r\n\x1b");
    pipe.close_write();
    EXPECT_EQ(read_keys(input, 8), (std::vector<int>{27, 'x', 0, 72, 13, 13, 27, kEndOfInput}));
    // Closed input stays closed; no read waits on it.
    EXPECT_EQ(input.read_key(), kEndOfInput);
}

TEST(KeyInput, PipeNeverReportsABreakTypedAhead)
{
    Pipe pipe;
    ASSERT_TRUE(pipe.ok());
    KeyInput input;
    input.attach(pipe.read_end(), false, true);
    pipe.type("a\x03" "b");
    pipe.close_write();
    EXPECT_FALSE(input.gather_type_ahead());
    EXPECT_EQ(read_keys(input, 4), (std::vector<int>{'a', 3, 'b', kEndOfInput}));
}

TEST(KeyInput, TerminalEscapeAloneAfterASilenceAndSequencesWhole)
{
    TerminalPair terminal;
    ASSERT_TRUE(terminal.ok());
    KeyInput input;
    input.attach(terminal.slave(), true, true);
    terminal.type("\x1b");
    EXPECT_EQ(input.read_key(), 27);  // no further byte needed
    terminal.type("\x1b[A\x1bOD");
    EXPECT_EQ(read_keys(input, 4), (std::vector<int>{0, 72, 0, 75}));
}

// Control-C typed while the program writes: it is reported, and the keys
// around it are kept in order for the next reads.
TEST(KeyInput, TerminalTypeAheadKeepsKeysAndReportsControlC)
{
    TerminalPair terminal;
    ASSERT_TRUE(terminal.ok());
    KeyInput input;
    input.attach(terminal.slave(), true, true);
    EXPECT_FALSE(input.gather_type_ahead());
    terminal.type("ab\x03\x1b[Bc");
    EXPECT_TRUE(input.gather_type_ahead());
    EXPECT_FALSE(input.gather_type_ahead());
    terminal.type("d");
    EXPECT_EQ(read_keys(input, 6), (std::vector<int>{'a', 'b', 0, 80, 'c', 'd'}));
}

TEST(KeyInput, TerminalHangUpIsTheEndOfInput)
{
    TerminalPair terminal;
    ASSERT_TRUE(terminal.ok());
    KeyInput input;
    input.attach(terminal.slave(), true, true);
    terminal.type("q");
    EXPECT_EQ(input.read_key(), 'q');
    terminal.close_master();
    EXPECT_EQ(input.read_key(), kEndOfInput);
    EXPECT_EQ(input.read_key(), kEndOfInput);
    EXPECT_FALSE(input.gather_type_ahead());
}

}  // namespace
