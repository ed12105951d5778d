// The real console: the process's terminal (or a pipe) as the DOS keyboard and
// screen, and the printer file named by FONTEVAL_PRINTER.
#pragma once

#include "platform/console_port.h"

// The one terminal console; raw mode is entered on first use and the
// terminal restored on every way out.
ConsolePort& terminal_console();
