// The character set read from a locale's name, for a locale the environment
// names but the system does not have.
#include "console/terminal/locale_charset.h"

#include <gtest/gtest.h>

namespace lpda {
namespace {

TEST(LocaleCharset, a_name_names_utf8_by_its_codeset_in_any_spelling) {
    struct Case {
        const char* name;
        bool utf8;
    };
    for (const Case& c :
         {Case{"en_US.UTF-8", true}, Case{"en_US.utf8", true}, Case{"de_DE.UTF-8@euro", true}, Case{"C.UTF-8", true},
          Case{"xx.Utf_8", true}, Case{"en_US.ISO-8859-1", false}, Case{"en_US", false}, Case{"en_US@utf8", false},
          Case{"C", false}, Case{"POSIX", false}, Case{"", false}, Case{"en_US.UTF-16", false}}) {
        EXPECT_EQ(locale_name_is_utf8(c.name), c.utf8) << c.name;
    }
    EXPECT_FALSE(locale_name_is_utf8(nullptr));
}

}  // namespace
}  // namespace lpda
