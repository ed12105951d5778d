// Runs the fonteval dialogue on scripted keys and gives what it left on the
// screen and the printer; the fixed texts of the dialogue as the user sees
// them, for building expected transcripts.
#pragma once

#include <string>

struct Transcript {
    int status;
    std::string screen;
    std::string printer;
};

// Fresh engine and evaluation state, printing not yet decided, then the
// program until the keys run out (or Control-C).
Transcript run_fonteval(const std::string& keys);

namespace text {
inline const std::string kPrinterQuestion = "\r\nPRINTER AVAILABLE ? (Y/N) :";
inline const std::string kHeader =
    "\f\r\n\r\n"
    "FOR THIS EVALUATION, THE SELECTED\r\n"
    "FONT WILL HAVE THE LO ERROR ABORT SET =  0\r\n"
    "FONT WILL HAVE THE HI ERROR ABORT SET = 99\r\n";
inline const std::string kFontPrompt = "\r\n\nFONT FILENAME: ";
inline const std::string kFontInvalid = "\r\nOCR0 CONSIDERS FONT INVALID,\r\nOR FONT CANNOT BE LOADED\r\n";
inline const std::string kSelectedFont = "\r\nTHE SELECTED FONT IS ";
inline const std::string kMenu =
    "\r\n\r\n"
    "FIND PARTIAL FAMILIES (1)\r\n"
    "FIND NEAREST NEIGHBOR (2)\r\n"
    "FIND LOW ERROR VALUES (3)\r\n"
    "GENERATE COMPLETE ERROR MATRIX (4)\r\n"
    "\r\n"
    "MAKE SELECTION: ";
inline const std::string kThresholdPrompt = "\r\n\r\nSET ERROR THRESHOLD (0-99): ";
inline const std::string kEnd = "\r\n\r\nEND OF EVALUATION\r\n\r\n";
inline const std::string kMore =
    "\r\n\r\nANY KEY FOR MORE EVALUATIONS\r\nCONTROL-C TO RETURN TO DOS\r\n";
inline const std::string kBreak = "^C\r\n";

inline const std::string kPartialHeader =
    "\r\n"
    "THE ITEMS IDENTIFIED AS PARTIAL RESULT FROM\r\n"
    "A PARTIAL RECOGNITION PASS IN WHICH ERRORS\r\n"
    "ARE CONTRIBUTED ONLY FROM THE REFERENCES.\r\n"
    "A PARTIAL NEIGHBOR IS SELECTED WHEN ITS'\r\n"
    "PARTIAL ERROR IS LESS THAN THE ERROR THRESHOLD.\r\n"
    "ERRORS SHOWN, BOTH PARTIAL AND TOTAL, \r\n"
    "ARE THE LOWEST FOR ALL SHIFTED POSITIONS.\r\n"
    "\r\n"
    "           PARTIAL    PARTIAL   TOTAL\r\n"
    "REF CHAR   NEIGHBOR   ERROR     ERROR\r\n";
inline const std::string kNearestHeader =
    "\r\n\r\n"
    "THE NEAREST NEIGHBOR AND ITS' TOTAL ERROR\r\n"
    "RESULT FROM THE LOWEST TOTAL ERROR FOR \r\n"
    "ALL SHIFTED POSITIONS OF THE REFERENCE.\r\n"
    "\r\n"
    "           NEAREST    TOTAL\r\n"
    "REF CHAR   NEIGHBOR   ERROR\r\n";
inline const std::string kLowErrorHeader = "\r\nREF CHAR   LOW ERR LIM\r\n\n";
inline const std::string kMatrixTitle = "\r\n\nERROR MATRIX\r\n\n  ";

inline std::string threshold_echo(const std::string& digits)
{
    return "\r\nERROR THRESHOLD = " + digits + "\r\n";
}
}  // namespace text

// One whole cycle with printing on: "Y", the font, the menu key (and the
// threshold keys of evaluation 1), Return at "ANY KEY", and the keys
// running out at the next file name prompt.
struct Cycle {
    std::string font_name;
    std::string selection;      // "2", or "1" and the threshold keys
    std::string screen_report;  // what the screen shows after the menu, the key echoes included
    std::string printer_report; // what it prints
};
std::string cycle_keys(const Cycle& cycle);
std::string cycle_screen(const Cycle& cycle);
std::string cycle_printer(const Cycle& cycle);
