// The writes to the program's file descriptors: every byte over short writes
// and EINTR, with write and poll only, so that the POSIX host and the signal
// handlers write the same way and neither needs the other.
#pragma once

#include <cstddef>
#include <string_view>

namespace lpda {

// Writes every byte to `fd`; with `retry`, also waits out a full terminal
// (EAGAIN). Gives the error number of a failure that stopped it, 0 when
// every byte went. Async-signal-safe.
int write_all(int fd, std::string_view bytes, bool retry);

// The terminal that shows the edited answer while standard output is a
// stream: its descriptor, -1 where there is none. Process-wide, because a
// signal handler writes to it.
void set_echo_descriptor(int fd);
int echo_descriptor();

// For the signal handlers: writes to standard output, or to the echo's
// terminal, with write only.
void write_terminal_signal_safe(const char* bytes, std::size_t n);
void write_echo_signal_safe(const char* bytes, std::size_t n);

}  // namespace lpda
