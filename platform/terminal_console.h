// The real console: the process's terminal (or a pipe) as the DOS keyboard and
// screen, and the printer file named by FONTEVAL_PRINTER.
//
// 1. Keys: stdin in raw mode when it is a terminal, bytes as they come from
//    a pipe, translated by KeyDecoder (key_decoder.h; an unknown key
//    sequence is 0, kKeyUnknown). End of input, a read error or a hang-up
//    is kEndOfInput for good.
// 2. Screen: ScreenWriter (screen_writer.h) keeps the DOS console's 80
//    columns; output waits in a buffer and goes out in one write at every
//    key read, when the buffer fills, when a report has been growing for a
//    while, and at exit.
// 3. Break: while the program writes to a terminal and asks
//    break_pending(), bytes typed meanwhile are moved into the type-ahead
//    queue (never lost); a Control-C among them makes break_pending() true
//    once. Output that is not asked about leaves every key, Control-C
//    included, to the next read. Never on a pipe.
// 4. Printer: PrinterFile (printer_file.h); a printer that fails is said
//    on the screen once (kPrinterFailedText) and printing goes off.
// 5. Ends: end_program() and a normal end flush and restore the terminal;
//    signals restore it too (terminal_mode.h).
#pragma once

#include "platform/console_port.h"

// The one terminal console; raw mode is entered on first use and the
// terminal restored on every way out.
ConsolePort& terminal_console();
