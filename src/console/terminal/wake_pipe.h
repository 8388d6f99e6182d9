// The self-pipe by which a signal handler ends a wait for input at once, so
// that the console can redraw after a resize or a stop even when the signal
// came while it was not waiting.
#pragma once

namespace lpda {

// Opens the pipe (once per process).
void open_wake_pipe();

// The descriptor a wait for input watches too; -1 without a pipe.
int wake_pipe_fd();

// Empties the pipe after a wake-up.
void drain_wake_pipe();

// For the signal handlers (write only).
void wake_input_wait();

}  // namespace lpda
