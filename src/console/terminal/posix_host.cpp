// The reads and writes of the real standard streams and the terminal.
#include "console/terminal/posix_host.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "console/terminal/fd_writes.h"
#include "console/terminal/host.h"
#include "console/terminal/locale_charset.h"
#include "console/terminal/output.h"
#include "console/terminal/raw_mode.h"
#include "console/terminal/signals.h"
#include "console/terminal/terminal_description.h"
#include "console/terminal/terminal_part.h"
#include "console/terminal/wake_pipe.h"

namespace lpda {

namespace {

constexpr int in_fd = 0;
constexpr int out_fd = 1;
// A wait for input was interrupted by a signal: the screen is drawn again
// there after a resize or a stop, before the wait goes on.
void interrupted() {
    // Drawing builds strings and so may allocate, which a signal handler must not do; here the
    // program is in its ordinary flow between two waits.
    if (take_redraw_request()) redraw_terminal();
}

// A terminal's failed write is left to the hang-up that comes with it.
void write_terminal(std::string_view bytes) { (void)write_all(out_fd, bytes, true); }

// The begin and end calls bracket the write and the handling of its failure. A closed pipe (EPIPE)
// is dealt with apart, before any other errno value is noted.
void write_stream(std::string_view bytes) {
    stream_write_begins();
    const int failure = write_all(out_fd, bytes, false);
    if (failure == EPIPE) end_by_closed_output();
    if (failure != 0) note_stream_write_failure(failure);
    stream_write_ends();
}

void write_diagnostic(std::string_view line) {
    (void)write_all(2, line, true);
    (void)write_all(2, "\n", true);
}

void write_echo(std::string_view bytes) {
    // A descriptor of -1 means there is no echo terminal, and the bytes are dropped.
    if (echo_descriptor() >= 0) (void)write_all(echo_descriptor(), bytes, true);
}

// Waits on standard input and the wake pipe together. Each pass looks for a break request first,
// so one that arrives during a wait is seen as soon as the loop comes round. An interrupted wait
// starts over with the full `timeout_ms`.
ReadResult read_byte(unsigned char& b, int timeout_ms) {
    const int wake_fd = wake_pipe_fd();
    for (;;) {
        if (take_break_request()) return ReadResult::break_key;
        pollfd p[2] = {{in_fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
        // Without a wake pipe only the first entry is polled.
        const int r = ::poll(p, wake_fd >= 0 ? 2 : 1, timeout_ms);
        if (r < 0 && errno == EINTR) {
            interrupted();
            continue;
        }
        if (r == 0) return ReadResult::timeout;
        // A signal landing just before poll() causes no EINTR; a byte in the pipe still ends the
        // wait. The pipe is drained, or the next poll would return at once.
        if (wake_fd >= 0 && (p[1].revents & POLLIN)) {
            drain_wake_pipe();
            interrupted();
            // With input ready as well, go on to read it. Hang-up and error count as ready, since
            // only read() can then tell that the input is over.
            if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        }
        const ssize_t n = ::read(in_fd, &b, 1);
        if (n == 1) return ReadResult::byte;
        if (n < 0 && errno == EINTR) {
            interrupted();
            continue;
        }
        // Readiness without a byte, possible on a non-blocking descriptor: wait again.
        if (n < 0 && errno == EAGAIN) continue;
        return ReadResult::end_of_input;
    }
}

// A zero timeout makes this a look, not a wait. A hang-up also counts as waiting, since a read
// would return at once.
bool byte_waiting() {
    pollfd p{in_fd, POLLIN, 0};
    for (;;) {
        const int r = ::poll(&p, 1, 0);
        if (r < 0 && errno == EINTR) continue;
        return r > 0;
    }
}

void discard_typeahead() {
    // Only a terminal's queue is flushed; input from a pipe or file is kept.
    if (host_streams().stdin_console) tcflush(in_fd, TCIFLUSH);
}

void keys_one_at_a_time() {
    if (host_streams().line_mode_keys) enter_key_mode(in_fd);
}

// 0x0 counts as 80x25.
void terminal_size(int& rows, int& cols) {
    rows = 25;
    cols = 80;
    winsize ws{};
    // With output redirected, the size is asked of the terminal on standard input.
    const int fd = host_streams().stdout_console ? out_fd : in_fd;
    if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        rows = ws.ws_row;
        cols = ws.ws_col;
    }
}

int echo_columns() {
    winsize ws{};
    if (echo_descriptor() >= 0 && ::ioctl(echo_descriptor(), TIOCGWINSZ, &ws) == 0 && ws.ws_col > 1) return ws.ws_col;
    return 80;
}

// The bytes written to the stream that its reader has not taken: a pipe's
// content (FIONREAD counts it at either end), a socket's unread send queue
// (TIOCOUTQ); -1 where it cannot be known.
int stream_unread() {
    int n = 0;
    if (::ioctl(out_fd, terminal_part().stream_is_socket ? TIOCOUTQ : FIONREAD, &n) != 0) return -1;
    return n;
}

// Looks once a millisecond until nothing is unread. With a timeout of 3 it looks at 0, 1, 2 and 3,
// then gives false; with 0 it looks once. An unknown count (-1) gives false without waiting.
bool wait_stream_taken(int timeout_ms) {
    constexpr int step_ms = 1;
    for (int waited = 0;; waited += step_ms) {
        const int unread = stream_unread();
        if (unread <= 0) return unread == 0;
        if (waited >= timeout_ms) return false;
        ::poll(nullptr, 0, step_ms);
    }
}

void end() {
    leave_raw_mode();
    if (echo_descriptor() >= 0) {
        ::close(echo_descriptor());
        // Makes later echo writes do nothing and a second call close nothing.
        set_echo_descriptor(-1);
    }
}

constexpr Host posix_host{.write_terminal = write_terminal,
                          .write_stream = write_stream,
                          .write_echo = write_echo,
                          .read_byte = read_byte,
                          .byte_waiting = byte_waiting,
                          .discard_typeahead = discard_typeahead,
                          .keys_one_at_a_time = keys_one_at_a_time,
                          .terminal_size = terminal_size,
                          .echo_columns = echo_columns,
                          .wait_stream_taken = wait_stream_taken,
                          .write_diagnostic = write_diagnostic,
                          .end = end};

}  // namespace

void start_posix_host() {
    HostStreams streams;
    const bool stdin_console = streams.stdin_console = ::isatty(in_fd) == 1;
    const bool stdout_console = streams.stdout_console = ::isatty(out_fd) == 1;
    const bool dumb = terminal_is_dumb(std::getenv("TERM"));
    streams.plain_output = stdout_console && dumb;
    const bool line_mode_keys = streams.line_mode_keys = stdin_console && dumb;
    streams.utf8_keys = stdin_console && !dumb && locale_is_utf8();
    streams.terminal_answers = stdin_console && !dumb;
    open_wake_pipe();
    // A terminal read in its line mode keeps its settings.
    if (stdin_console) {
        if (!line_mode_keys) enter_raw_mode(in_fd);
    } else if (stdout_console) {
        // Keys come from elsewhere, but the terminal written to must still pass the bytes on
        // untranslated (OPOST off).
        enter_raw_mode(out_fd);
    }
    if (!stdout_console && stdin_console) {
        int echo_fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
        // A duplicate, so that end() can close it and leave standard input open. If this fails
        // too, -1 leaves the run without echo.
        if (echo_fd < 0) echo_fd = ::dup(in_fd);
        set_echo_descriptor(echo_fd);
        struct stat st {};
        // A pipe's or socket's reader may put the bytes on a terminal; a regular file gives false.
        streams.stream_may_be_shown = ::fstat(out_fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
        // Selects the ioctl stream_unread() uses. If fstat failed, the zeroed `st` gives false.
        terminal_part().stream_is_socket = S_ISSOCK(st.st_mode);
    }
    use_host(posix_host, streams);
}

}  // namespace lpda
