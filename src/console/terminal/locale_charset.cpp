// The locale's character set, asked once.
#include "console/terminal/locale_charset.h"

#include <langinfo.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

namespace lpda {

namespace {

// The locale name for LC_CTYPE that the environment gives, in the order of
// precedence: LC_ALL, LC_CTYPE, LANG; null where none is set.
const char* ctype_name_from_environment() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return nullptr;
}

}  // namespace

bool locale_name_is_utf8(const char* name) {
    if (!name) return false;
    const char* dot = std::strchr(name, '.');
    if (!dot) return false;
    std::string codeset;
    for (const char* c = dot + 1; *c && *c != '@'; ++c) {
        if (*c == '-' || *c == '_') continue;
        codeset.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*c))));
    }
    return codeset == "utf8";
}

bool locale_is_utf8() {
    static const bool utf8 = [] {
        // The character set only; numbers stay in the C locale.
        if (!std::setlocale(LC_CTYPE, "")) return locale_name_is_utf8(ctype_name_from_environment());
        const char* cs = nl_langinfo(CODESET);
        return cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
    }();
    return utf8;
}

}  // namespace lpda
