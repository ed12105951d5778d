// Whether the user's locale uses UTF-8: then CP437 bytes above 127 (and the
// control glyphs) travel as UTF-8 to the terminal and the file system.
#pragma once

// Decided as the C library decides the character type: the first non-empty
// of LC_ALL, LC_CTYPE and LANG names the locale. Read anew on every call.
bool utf8_locale();
