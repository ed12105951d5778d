// Every tool and program on the command line, run as a user runs it: which
// stream each answer goes to, the shape of each message and the exit status,
// for --help, --version, an unknown option, a missing file and an output
// that cannot be written.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/paths.h"
#include "tests/tools/imageio/scratch_dir.h"

namespace {

const std::string kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const std::string kNoSpace = "No space left on device";

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

struct Tool {
    std::string name;
    std::string program;                   // below the build folder
    int failure_status;                    // as the tool documents it
    std::vector<std::string> missing;      // arguments naming missing.file, which is not there
    std::vector<std::string> full_output;  // arguments writing to /dev/full; empty: no output file
};

std::vector<Tool> tools()
{
    const std::string font = source_path("samples/sample.fnt");
    const std::string page = source_path("samples/letter.pbm");
    return {
        {"fontbuild", "tools/fontbuild/fontbuild", 1, {"missing.file", "out.fnt"}, {"-c", "65", kFace, "/dev/full"}},
        // Its status 1 says that --check found close pairs.
        {"fontreport", "tools/fontreport/fontreport", 2, {"missing.file"}, {"--csv", "/dev/full", font}},
        {"imageconvert", "tools/imageconvert/imageconvert", 1, {"missing.file", "out.pbm"}, {page, "/dev/full", "--to", "pbm"}},
        // Its image file is named at the console's prompt, and a failure
        // there is said on the console.
        {"imagecapture", "tools/imagecapture/imagecapture", 1, {"missing.file"}, {}},
        {"ocrpage", "tools/ocrpage/ocrpage", 1, {"missing.file", page}, {"-o", "/dev/full", font, page}},
        {"textpage", "tools/textpage/textpage", 1, {kFace, "missing.file", "-o", "out.pbm"}, {kFace, source_path("samples/invoice.txt"), "-o", "/dev/full"}},
    };
}

std::string shell_word(const std::string& s)
{
    return "'" + s + "'";
}

class Convention : public ScratchDir {
protected:
    // Run in the scratch folder, input from /dev/null; standard output to
    // `out_to` when given.
    Outcome run(const std::string& program, const std::vector<std::string>& args, const std::string& out_to = "")
    {
        std::string command = "cd " + shell_word(dir_) + " && " + shell_word(binary_path(program));
        for (const std::string& arg : args) command += " " + shell_word(arg);
        command += " </dev/null >" + shell_word(out_to.empty() ? path(".out") : out_to) + " 2>" + shell_word(path(".err"));
        const int raw = std::system(command.c_str());
        Outcome o{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out_to.empty() ? slurp(path(".out")) : "", slurp(path(".err"))};
        std::filesystem::remove(path(".out"));
        std::filesystem::remove(path(".err"));
        return o;
    }

    static std::string try_help(const std::string& name)
    {
        return "Try '" + name + " --help' for more information.\n";
    }
};

std::string lower(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The two that every program answers, the interactive ones included.
TEST_F(Convention, HelpAndVersionOnStandardOutput)
{
    std::vector<std::pair<std::string, std::string>> programs = {{"fonteval", "fonteval/fonteval"},
                                                                 {"imageview", "imageview/imageview"}};
    for (const Tool& t : tools()) programs.emplace_back(t.name, t.program);
    for (const auto& [name, program] : programs) {
        SCOPED_TRACE(name);
        const Outcome help = run(program, {"--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(lower(help.out).rfind("usage: " + name, 0), 0u) << help.out;
        EXPECT_NE(help.out.find("--version"), std::string::npos);
        EXPECT_EQ(help.err, "");
        const Outcome version = run(program, {"--version"});
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, name + " (ocrwork) " OCRWORK_EXPECTED_VERSION "\n");
        EXPECT_EQ(version.err, "");
        // A help text that did not reach its reader is no success.
        const Outcome lost = run(program, {"--help"}, "/dev/full");
        const int failure = name == "fontreport" ? 2 : 1;
        EXPECT_EQ(lost.status, failure);
        EXPECT_EQ(lost.err, name + ": standard output: " + kNoSpace + "\n");
        EXPECT_EQ(run(program, {"--version"}, "/dev/full").status, failure);
    }
}

TEST_F(Convention, UsageErrorsSayWhatAndWhereToLook)
{
    for (const Tool& t : tools()) {
        SCOPED_TRACE(t.name);
        for (const auto& [args, what] :
             std::vector<std::pair<std::vector<std::string>, std::string>>{
                 {{"--no-such-option", "a", "b"}, "unknown option '--no-such-option'"},
                 {{"-!", "a", "b"}, "unknown option '-!'"},
                 {{"--help=1"}, "option '--help' takes no value"},
                 {{"--version=1"}, "option '--version' takes no value"}}) {
            const Outcome r = run(t.program, args);
            EXPECT_EQ(r.status, 2) << args.front();
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, t.name + ": " + what + "\n" + try_help(t.name));
        }
    }
}

TEST_F(Convention, FailuresNameTheFileAndTheReason)
{
    for (const Tool& t : tools()) {
        SCOPED_TRACE(t.name);
        const Outcome missing = run(t.program, t.missing);
        EXPECT_EQ(missing.status, t.failure_status);
        EXPECT_EQ(missing.out, "");
        EXPECT_EQ(missing.err, t.name + ": missing.file: No such file or directory\n");
        EXPECT_EQ(entries(), std::vector<std::string>{}) << "nothing is left behind";
        if (t.full_output.empty()) continue;
        const Outcome full = run(t.program, t.full_output);
        EXPECT_EQ(full.status, t.failure_status);
        EXPECT_EQ(full.out, "");
        EXPECT_EQ(full.err.rfind(t.name + ": /dev/full: ", 0), 0u) << full.err;
        EXPECT_TRUE(full.err.ends_with(kNoSpace + "\n")) << full.err;
        EXPECT_EQ(std::count(full.err.begin(), full.err.end(), '\n'), 1) << full.err;
    }
}

// The two programs take nothing but --help and --version: anything else
// starts the dialogue as it always has.
TEST_F(Convention, ProgramsStartTheirDialogueOtherwise)
{
    for (const auto& [program, prompt] : std::vector<std::pair<std::string, std::string>>{
             {"fonteval/fonteval", "PRINTER AVAILABLE ? (Y/N) :"}, {"imageview/imageview", "IMAGE FILENAME: "}}) {
        const Outcome plain = run(program, {});
        EXPECT_EQ(plain.status, 0) << program;
        EXPECT_NE(plain.out.find(prompt), std::string::npos) << plain.out;
        for (const std::vector<std::string>& args :
             std::vector<std::vector<std::string>>{{"--bogus"}, {"--help", "--version"}, {"page.img"}}) {
            const Outcome other = run(program, args);
            EXPECT_EQ(other.status, plain.status) << program << " " << args.front();
            EXPECT_EQ(other.out, plain.out) << program << " " << args.front();
            EXPECT_EQ(other.err, plain.err) << program << " " << args.front();
        }
    }
}

}  // namespace
