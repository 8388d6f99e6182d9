// Reads the bce flag through the terminfo library (libtinfo), as terminal
// programs do. The library's two calls are declared here rather than taken
// from <term.h>, whose capability macros (columns, lines, bell, ...) would
// clash with ordinary names, and which comes with the development package
// only; the library itself is on every Debian system.
#include "console/terminal_description.h"

#include <cstdlib>

#ifdef LPDA_HAVE_TERMINFO
extern "C" int setupterm(const char* term, int fildes, int* errret);
extern "C" int tigetflag(const char* capname);
#endif

namespace lpda {

bool terminal_has_background_colour_erase() {
#ifdef LPDA_HAVE_TERMINFO
    const char* term = std::getenv("TERM");
    if (!term || !*term) return false;
    int error = 0;
    // With an error pointer the library reports a missing description
    // through it instead of printing a message and ending the program.
    if (setupterm(term, 1, &error) != 0) return false;
    return tigetflag("bce") == 1;
#else
    return false;
#endif
}

}  // namespace lpda
