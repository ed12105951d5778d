// The fonteval dialogue: the printer question, then without end the header,
// the choice and validation of a font, the menu, one evaluation and the
// closing texts.
#pragma once

// Asks for the threshold of the partial families until the entry is valid;
// clears both listing flags and sends the threshold to the printer.
void enter_error_threshold();

// Runs the program until the console ends it (Control-C, end of input).
[[noreturn]] void fonteval_main();
