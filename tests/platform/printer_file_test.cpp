/*
 * Checks where PrinterFile puts printed bytes and how it reports a failure. Each test runs in a
 * temporary directory of its own, made the current one, so the default fonteval.prn lands there.
 * FONTEVAL_PRINTER is cleared before and after each test, and a test that wants another target
 * sets it before making its printer.
 */
#include "platform/printer_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

class PrinterFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array.
        char name[] = "/tmp/printer_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        directory_ = name;
        ASSERT_EQ(chdir(name), 0);
        unsetenv("FONTEVAL_PRINTER");
    }
    void TearDown() override
    {
        unsetenv("FONTEVAL_PRINTER");
        // Leaves the directory before it is deleted; if that fails, the directory stays behind.
        if (chdir("/") != 0) return;
        std::filesystem::remove_all(directory_);
    }
    static std::string contents(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void print(PrinterFile& printer, const std::string& text)
    {
        for (char c : text) printer.put(static_cast<uint8_t>(c));
    }

    std::string directory_;
};

TEST_F(PrinterFileTest, AppendsToTheNamedFileExactly)
{
    std::ofstream("out.prn", std::ios::binary) << "BEFORE\r\n";
    setenv("FONTEVAL_PRINTER", (directory_ + "/out.prn").c_str(), 1);
    PrinterFile printer;
    // The length 10 is given because the text holds a zero byte, where a plain literal would end.
    const std::string bytes("\x0cHEAD\r\n\xdb\x00!", 10);
    print(printer, bytes);
    printer.flush();
    EXPECT_EQ(contents("out.prn"), "BEFORE\r\n" + bytes);
    EXPECT_FALSE(printer.take_failure());
    EXPECT_FALSE(std::filesystem::exists("fonteval.prn"));
}

TEST_F(PrinterFileTest, UnsetGoesToTheDefaultFileOnlyWhenSomethingIsPrinted)
{
    {
        // The inner block destroys this printer before the check, so neither an empty flush nor
        // the destructor may create the file.
        PrinterFile printer;
        printer.flush();
    }
    EXPECT_FALSE(std::filesystem::exists("fonteval.prn"));
    PrinterFile printer;
    print(printer, "X");
    printer.close();
    EXPECT_EQ(contents("fonteval.prn"), "X");
}

TEST_F(PrinterFileTest, MoreThanTheBufferArrivesInOrder)
{
    PrinterFile printer;
    std::string bytes;
    // Goes past three capacities with 5 bytes left for the flush; the running alphabet makes lost
    // or swapped bytes visible.
    for (size_t i = 0; i < 3 * PrinterFile::kCapacity + 5; ++i) bytes.push_back(static_cast<char>('A' + i % 26));
    print(printer, bytes);
    printer.flush();
    EXPECT_EQ(contents("fonteval.prn"), bytes);
}

TEST_F(PrinterFileTest, ThatCannotBeOpenedTurnsPrintingOffAndSaysSoOnce)
{
    setenv("FONTEVAL_PRINTER", (directory_ + "/nodir/out.prn").c_str(), 1);
    PrinterFile printer;
    print(printer, "AB");
    // The failed open shows without a flush, and taking the failure clears it, so the later check
    // is false.
    EXPECT_TRUE(printer.take_failure());
    print(printer, "CD");
    printer.flush();
    EXPECT_FALSE(printer.take_failure());
}

TEST_F(PrinterFileTest, ThatCannotBeWrittenTurnsPrintingOff)
{
    // On Linux this device opens normally but fails each write for lack of space, so the failure
    // appears only at the flush.
    setenv("FONTEVAL_PRINTER", "/dev/full", 1);
    PrinterFile printer;
    print(printer, "AB");
    EXPECT_FALSE(printer.take_failure());  // nothing written yet
    printer.flush();
    EXPECT_TRUE(printer.take_failure());
    print(printer, "CD");
    printer.flush();
    EXPECT_FALSE(printer.take_failure());
}

}  // namespace
