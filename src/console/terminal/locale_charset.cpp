// The locale's character set, asked once.
#include "console/terminal/locale_charset.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>

namespace lpda {

bool locale_is_utf8() {
    static const bool utf8 = [] {
        std::setlocale(LC_CTYPE, "");  // the character set only; numbers stay in the C locale
        const char* cs = nl_langinfo(CODESET);
        return cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
    }();
    return utf8;
}

}  // namespace lpda
