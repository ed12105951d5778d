#include "imageview/view.h"
#include "platform/terminal_size.h"
#include "cli/cli.h"

namespace {

constexpr const char* kProgram = "imageview";

constexpr char kHelp[] =
    "Usage: imageview\n"
    "Shows a bi-level image file as \"X\" (ink) and \".\" on an 80 x 25 screen and\n"
    "scrolls it with the arrow keys; Home switches between two pairs of steps,\n"
    "Escape stops viewing to choose new steps. The file name, where to start\n"
    "and the steps are asked in the dialogue, which starts when the program is\n"
    "given no argument.\n"
    "\n"
    "      --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Coded image files are read through the line codec service, present unless\n"
    "LINE_CODEC is off. A terminal smaller than 80 x 25 is said before the\n"
    "dialogue. Control-C at a prompt ends the program, as does the end of its\n"
    "input.\n";

}  // namespace

int main(int argc, char** argv)
{
    const int answered = program_option(kProgram, kHelp, argc, argv);
    if (answered >= 0) return answered;
    tell_small_terminal(kProgram);
    imageview_dialogue();
}
