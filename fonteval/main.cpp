// fonteval: evaluates an OCR font. The terminal is the console; the program
// ends through the console (Control-C, or the end of input).
#include "fonteval/dialogue.h"
#include "platform/terminal_size.h"
#include "cli/cli.h"

namespace {

constexpr const char* kProgram = "fonteval";

constexpr char kHelp[] =
    "Usage: fonteval\n"
    "Evaluates an OCR font file of up to 113 references of 32 x 32 pixels: it\n"
    "validates the font and reports partial families, nearest neighbours, low\n"
    "error values or the complete error matrix on the screen and the printer.\n"
    "Everything else is asked in the dialogue, which starts when the program is\n"
    "given no argument.\n"
    "\n"
    "      --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "The screen is 80 x 25; a smaller terminal is said before the dialogue.\n"
    "Printer output is appended to the file FONTEVAL_PRINTER names, else to\n"
    "fonteval.prn in the current folder. Control-C at a prompt ends the\n"
    "program, as does the end of its input.\n";

}  // namespace

int main(int argc, char** argv)
{
    const int answered = program_option(kProgram, kHelp, argc, argv);
    if (answered >= 0) return answered;
    tell_small_terminal(kProgram);
    fonteval_main();
}
