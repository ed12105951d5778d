/*
 * Routes console access to one replaceable device, the terminal by default.
 */
#include "platform/console_port.h"

#include "platform/dos_console.h"
#include "platform/terminal_console.h"

namespace {
ConsolePort* g_installed = nullptr;
}  // namespace

ConsolePort& console_port()
{
    return g_installed != nullptr ? *g_installed : terminal_console();
}

void install_console_port(ConsolePort* port)
{
    g_installed = port;
    // A half-read extended key from the old device must not carry over.
    dos_console_reset();
}
