// The POSIX host: the real standard streams, the terminal's settings (raw
// mode, kept and put back), the self-pipe of the waits and the window size.
// Every setting it changes it owns and puts back on every way out.
#pragma once

#include <cstddef>

namespace lpda {

// Settles the streams from the real standard input and output, puts the
// terminal into raw mode where standard input or output is one, and makes
// this the host in use.
void start_posix_host();

// Called when a wait for input is interrupted by a signal, before the wait
// goes on (the console redraws the screen there after a resize or a stop).
using InterruptHook = void (*)();
void set_interrupt_hook(InterruptHook hook);

// For the signal handlers: writes to standard output, or to the terminal
// that shows the edited answer while standard output is a stream, with
// write only.
void write_terminal_signal_safe(const char* bytes, std::size_t n);
void write_echo_signal_safe(const char* bytes, std::size_t n);

}  // namespace lpda
