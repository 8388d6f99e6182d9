// Starting and stopping the console services for a run.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/run/session.h"

namespace lpda {

// Each start begins a new session (session.h) of type Record, the session or
// a record deriving from it (the dialog's): the run starts from a blank
// console, with nothing pending or known on the way to the host.

// An in-process run's setup: the given input; output is appended to `output`.
// `stdout_console` renders to a terminal of `rows` x `cols` (the bytes in
// `output` are then control sequences); otherwise output is a stream.
struct InMemoryConsole {
    std::string_view input;
    std::string* output = nullptr;
    bool stdin_console = false;
    bool stdout_console = false;
    int rows = 25;
    int cols = 80;
    std::string* echo_output = nullptr;
    bool utf8_keys = false;                       // keys typed at the terminal arrive as UTF-8
    bool background_colour_erase = true;          // the terminal's bce flag
    bool stream_may_be_shown = false;             // output to a pipe that tee may show
    std::size_t input_ends_after_characters = 0;  // see InMemoryHost
    // TERM=dumb: standard output on the terminal gets the plain transcript,
    // keys from it come in its line mode (the scripted input then stands for
    // the lines it gives, byte 3 for Ctrl-C's SIGINT).
    bool dumb_terminal = false;
};

// The start of the console in the session just begun: start_console and
// start_in_memory_console begin the session, then call these.
void start_console_services();
void start_in_memory_services(const InMemoryConsole& setup);

// A real run: settles the destination from standard output, sets up the
// terminal (raw mode, modes, scroll region) where there is one.
template <typename Record = Session>
Record& start_console() {
    Record& session = begin_session<Record>();
    start_console_services();
    return session;
}

// An in-process run over `setup`.
template <typename Record = Session>
Record& start_in_memory_console(const InMemoryConsole& setup) {
    Record& session = begin_session<Record>();
    start_in_memory_services(setup);
    return session;
}

// Puts back what start changed: colours, cursor shape and visibility, scroll
// region, terminal settings. Output after it is dropped. Safe to call twice.
// Where a write of the output stream failed during the run, one line on
// standard error says so ("lpda: standard output: No space left on device").
void stop_console();

}  // namespace lpda
