// A small program on the terminal console, run by the end-to-end tests in a
// pseudo-terminal or on a pipe.
//
//   console_probe echo|plain|raw [--ignore-hangup]
//
// Writes "READY", then reads keys for ever with the chosen read (with echo,
// without echo, without the break) and writes "<n>" for each key code n. A
// key that is not the code of an extended key may also ask for something:
//   !  a segmentation fault        @  abort()
//   #  a long report (40000 lines through the break-observing writes), then
//      "DONE"
//   $  a slow report (20 lines, 30 ms apart), then "SLOW DONE"
//   %  "PRINTED" CR LF to the printer
//   =  a viewer's frame: a clear screen and 1999 full blocks
//   &  return from main (a normal end)
//   *  end_program(7)
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/console_port.h"
#include "platform/dos_console.h"

namespace {

void write_text(const char* text)
{
    for (; *text != '\0'; ++text) dos_write_char(static_cast<uint8_t>(*text));
}

void long_report()
{
    char line[32];
    for (int i = 0; i < 40000; ++i) {
        std::snprintf(line, sizeof line, "LINE %05d\r\n", i);
        write_text(line);
    }
    write_text("DONE\r\n");
}

void slow_report()
{
    char line[32];
    for (int i = 0; i < 20; ++i) {
        std::snprintf(line, sizeof line, "SLOW %05d\r\n", i);
        write_text(line);
        usleep(30000);
    }
    write_text("SLOW DONE\r\n");
}

// A real access fault, on a page that may not be touched (a null pointer
// would be caught by the sanitizers before it faults).
void fault()
{
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) std::abort();
    *static_cast<volatile int*>(page) = 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // The fatal-signal cases should not leave core files behind.
    const rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);

    if (argc < 2) return 2;
    uint8_t (*read)() = std::strcmp(argv[1], "echo") == 0    ? dos_read_key_echo
                        : std::strcmp(argv[1], "plain") == 0 ? dos_read_key
                                                             : dos_read_key_raw;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ignore-hangup") == 0) std::signal(SIGHUP, SIG_IGN);
    }

    write_text("READY\r\n");
    bool after_extended = false;
    for (;;) {
        const uint8_t key = read();
        char text[8];
        std::snprintf(text, sizeof text, "<%u>", key);
        write_text(text);
        const bool action = !after_extended;
        after_extended = key == kKeyExtended && !after_extended;
        if (!action) continue;
        switch (key) {
        case '!': fault(); break;
        case '@': std::abort();
        case '#': long_report(); break;
        case '$': slow_report(); break;
        case '=':
            write_text("\x1b[2J");
            for (int i = 0; i < 1999; ++i) dos_write_char(0xDB);
            break;
        case '%':
            for (const char* p = "PRINTED\r\n"; *p != '\0'; ++p) dos_print_char(static_cast<uint8_t>(*p));
            break;
        case '&': return 0;
        case '*': console_port().end_program(7);
        default: break;
        }
    }
}
