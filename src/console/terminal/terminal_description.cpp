// Reads the bce flag through the system's terminfo library (libtinfo), as
// terminal programs do. The library is loaded only when standard output is a
// terminal, so that a scripted run does not pay for loading it, and it is
// found by its run-time name, so that building needs no development package:
// libtinfo6 is on every Debian system (elsewhere the same calls live in
// libncursesw or libncurses). Its two calls are the X/Open Curses ones.
#include "console/terminal/terminal_description.h"

#include <dlfcn.h>

#include <cstdlib>
#include <initializer_list>

namespace lpda {

namespace {

using SetupTerm = int (*)(const char* term, int fildes, int* errret);
using TigetFlag = int (*)(const char* capname);

void* open_terminfo_library() {
    for (const char* name : {"libtinfo.so.6", "libncursesw.so.6", "libncurses.so.6", "libtinfo.so"}) {
        if (void* library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL)) return library;
    }
    return nullptr;
}

}  // namespace

bool terminal_has_background_colour_erase() {
    const char* term = std::getenv("TERM");
    if (!term || !*term) return false;
    void* library = open_terminfo_library();
    if (!library) return false;
    const auto setupterm = reinterpret_cast<SetupTerm>(::dlsym(library, "setupterm"));
    const auto tigetflag = reinterpret_cast<TigetFlag>(::dlsym(library, "tigetflag"));
    if (!setupterm || !tigetflag) return false;
    int error = 0;
    // With an error pointer the library reports a missing description
    // through it instead of printing a message and ending the program.
    if (setupterm(term, 1, &error) != 0) return false;
    return tigetflag("bce") == 1;
}

}  // namespace lpda
