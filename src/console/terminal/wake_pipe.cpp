// The self-pipe of the waits for input.
#include "console/terminal/wake_pipe.h"

#include <fcntl.h>
#include <unistd.h>

namespace lpda {

namespace {
int wake_pipe[2] = {-1, -1};  // process-wide: the signal handlers write to it
}

void open_wake_pipe() {
    if (wake_pipe[0] >= 0) return;
    if (::pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) wake_pipe[0] = wake_pipe[1] = -1;
}

int wake_pipe_fd() { return wake_pipe[0]; }

void drain_wake_pipe() {
    char buf[64];
    while (::read(wake_pipe[0], buf, sizeof buf) > 0) {}
}

void wake_input_wait() {
    if (wake_pipe[1] >= 0) {
        const char b = 1;
        (void)!::write(wake_pipe[1], &b, 1);
    }
}

}  // namespace lpda
