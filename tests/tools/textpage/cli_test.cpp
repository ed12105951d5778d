// The textpage program refuses a text with nothing to set: a blank page
// would pass for a page of text.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/paths.h"
#include "tests/tools/imageio/scratch_dir.h"

namespace {

const std::string kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

class TextpageCli : public ScratchDir {
protected:
    int run(const std::string& arguments, std::string* err)
    {
        const std::string command = "cd '" + dir_ + "' && '" + binary_path("tools/textpage/textpage") + "' " +
                                    arguments + " 2>.err";
        const int raw = std::system(command.c_str());
        *err = slurp(path(".err"));
        std::filesystem::remove(path(".err"));
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
};

TEST_F(TextpageCli, RefusesATextWithNothingToSet)
{
    spill(path("words.txt"), "Some words\n");
    for (const std::string& text : {std::string(), std::string("\n\n"), std::string(" \t \r\n  \n")}) {
        spill(path("blank.txt"), text);
        std::string err;
        EXPECT_EQ(run("'" + kFace + "' blank.txt -o page.pbm", &err), 1) << text.size();
        EXPECT_EQ(err, "textpage: blank.txt: the text is empty; there is nothing to set\n");
        // Any blank block refuses the page, and standard input is named so.
        EXPECT_EQ(run("'" + kFace + "' words.txt '" + kFace + "' - -o page.pbm < blank.txt", &err), 1);
        EXPECT_EQ(err, "textpage: standard input: the text is empty; there is nothing to set\n");
        EXPECT_EQ(entries(), (std::vector<std::string>{"blank.txt", "words.txt"}));
    }
    std::string err;
    EXPECT_EQ(run("'" + kFace + "' words.txt -o page.pbm", &err), 0) << err;
    EXPECT_TRUE(std::filesystem::exists(path("page.pbm")));
}

}  // namespace
