/*
 * Picks the locale name from the environment and judges it by its codeset suffix alone, with no
 * setlocale() call.
 */
#include "platform/utf8_locale.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <strings.h>

namespace {

bool names_utf8(const char* locale)
{
    const char* codeset = std::strchr(locale, '.');
    if (codeset == nullptr) return false;
    ++codeset;
    // A modifier is cut off first: "de_DE.UTF-8@euro" leaves the five bytes "UTF-8" to compare.
    const size_t length = std::strcspn(codeset, "@");
    return (length == 5 && strncasecmp(codeset, "utf-8", 5) == 0) ||
           (length == 4 && strncasecmp(codeset, "utf8", 4) == 0);
}

}  // namespace

bool utf8_locale()
{
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') return names_utf8(value);
    }
    return false;
}
