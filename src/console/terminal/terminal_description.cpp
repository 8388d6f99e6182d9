// Reads the terminal description through the system's terminfo library
// (libtinfo), as terminal programs do. The library is loaded only when a
// terminal is in use, so that a scripted run does not pay for loading it, and
// it is found by its run-time name, so that building needs no development
// package: libtinfo6 is on every Debian system (elsewhere the same calls live
// in libncursesw or libncurses). Its three calls are the X/Open Curses ones.
#include "console/terminal/terminal_description.h"

#include <dlfcn.h>

#include <cstring>
#include <initializer_list>

namespace lpda {

namespace {

using SetupTerm = int (*)(const char* term, int fildes, int* errret);
using TigetFlag = int (*)(const char* capname);
using TigetStr = char* (*)(const char* capname);

struct Terminfo {
    bool loaded = false;
    std::string term;  // whose description is loaded
    TigetFlag tigetflag = nullptr;
    TigetStr tigetstr = nullptr;
};

// The description in use: one at a time, as the library keeps it.
Terminfo terminfo;

void* open_terminfo_library() {
    for (const char* name : {"libtinfo.so.6", "libncursesw.so.6", "libncurses.so.6", "libtinfo.so"}) {
        if (void* library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL)) return library;
    }
    return nullptr;
}

// A delay in a capability, "$<" digits with an optional point and '*' or
// '/', then '>': it is for the terminal library's padding, not for the
// terminal.
std::size_t delay_length(const char* s) {
    if (s[0] != '$' || s[1] != '<') return 0;
    std::size_t i = 2;
    while ((s[i] >= '0' && s[i] <= '9') || s[i] == '.' || s[i] == '*' || s[i] == '/') ++i;
    return s[i] == '>' && i > 2 ? i + 1 : 0;
}

}  // namespace

bool load_terminal_description(const char* term) {
    if (term && terminfo.loaded && terminfo.term == term) return true;
    terminfo.loaded = false;
    if (!term || !*term) return false;
    void* library = open_terminfo_library();
    if (!library) return false;
    const auto setupterm = reinterpret_cast<SetupTerm>(::dlsym(library, "setupterm"));
    const auto tigetflag = reinterpret_cast<TigetFlag>(::dlsym(library, "tigetflag"));
    const auto tigetstr = reinterpret_cast<TigetStr>(::dlsym(library, "tigetstr"));
    if (!setupterm || !tigetflag || !tigetstr) return false;
    int error = 0;
    // With an error pointer the library reports a missing description
    // through it instead of printing a message and ending the program.
    if (setupterm(term, 1, &error) != 0) return false;
    terminfo = {true, term, tigetflag, tigetstr};
    return true;
}

bool terminal_is_dumb(const char* term) { return term && std::strcmp(term, "dumb") == 0; }

bool terminal_flag(const char* capname) { return terminfo.loaded && terminfo.tigetflag(capname) == 1; }

std::string terminal_string(const char* capname) {
    if (!terminfo.loaded) return {};
    const char* s = terminfo.tigetstr(capname);
    // Null: absent; (char*)-1: not a string capability.
    if (!s || s == reinterpret_cast<const char*>(-1)) return {};
    std::string bytes;
    while (*s) {
        if (const std::size_t delay = delay_length(s)) {
            s += delay;
            continue;
        }
        bytes.push_back(*s++);
    }
    return bytes;
}

}  // namespace lpda
