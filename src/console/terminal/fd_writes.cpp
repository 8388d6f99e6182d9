// Writes with write and poll alone.
#include "console/terminal/fd_writes.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace lpda {

namespace {

// Sends bytes to a descriptor until all are gone or a write fails, and holds the descriptor of the
// echo's terminal. The signal-safe writers pass retry as false, so a full terminal ends their
// write instead of holding up the handler.
constexpr int out_fd = 1;
int echo_fd = -1;

}  // namespace

int write_all(int fd, std::string_view bytes, bool retry) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            // After a write that takes 4 of 10 bytes, the next starts at offset 4 with 6 left.
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN && retry) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        return n < 0 ? errno : EIO;  // a write of nothing counts as failed
    }
    return 0;
}

void set_echo_descriptor(int fd) { echo_fd = fd; }

int echo_descriptor() { return echo_fd; }

void write_terminal_signal_safe(const char* bytes, std::size_t n) { (void)write_all(out_fd, {bytes, n}, false); }

void write_echo_signal_safe(const char* bytes, std::size_t n) {
    if (echo_fd >= 0) (void)write_all(echo_fd, {bytes, n}, false);
}

}  // namespace lpda
