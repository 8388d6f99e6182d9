// termios, raw mode, signals, and the reads and writes of the host terminal.
#include "console/terminal/host_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>

#include "console/terminal/signals.h"

namespace lpda {

// Keeps one HostIo record for the process and picks, call by call, between real descriptors and
// in-memory strings; a capture or scripted input that is set comes before the descriptor. A start
// function must run first to fill the record. start_host_terminal also opens the wake pipe and
// sets raw mode on a terminal, and end_host_terminal puts the settings back. A signal handler can
// end the wait in read_byte through the pipe, and the interrupt hook then runs outside the
// handler.
HostIo& host_io() {
    static HostIo io;
    return io;
}

namespace {

termios saved_termios{};
termios raw_termios{};
int raw_fd = -1;  // the terminal whose settings were changed
InterruptHook interrupt_hook = nullptr;

void interrupted() {
    if (interrupt_hook) interrupt_hook();
}

// The self-pipe that a signal handler writes to, to end a wait for input.
int wake_pipe[2] = {-1, -1};

void open_wake_pipe() {
    // The pipe stays open after a run ends, so a later start uses it again.
    if (wake_pipe[0] >= 0) return;
    if (::pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) wake_pipe[0] = wake_pipe[1] = -1;
}

void drain_wake_pipe() {
    char buf[64];
    // The read end is non-blocking, so the loop stops once the pipe is empty; several wakes that
    // have piled up lead to one call of the hook.
    while (::read(wake_pipe[0], buf, sizeof buf) > 0) {}
}

void enter_raw_mode(int fd) {
    // On failure raw_fd stays -1 and raw_mode false, so the restoring functions leave the terminal
    // alone.
    if (tcgetattr(fd, &saved_termios) != 0) return;
    termios raw = saved_termios;
    // Every key reaches the editor as its code: no signal keys, no flow
    // control, no line discipline, no CR/LF translation, no echo.
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    // Without output processing a line feed no longer returns to column 1, so whatever is written
    // must carry its own CR.
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cflag |= CS8;
    // A read returns as soon as one byte is there; time limits are left to poll in read_byte.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // TCSANOW keeps the keys typed ahead.
    if (tcsetattr(fd, TCSANOW, &raw) == 0) {
        raw_termios = raw;
        // Set after both settings are filled in: the signal-safe functions take a raw_fd of 0 or
        // more as the sign that they can be used.
        raw_fd = fd;
        host_io().raw_mode = true;
    }
}

// Writes every byte, over short writes and EINTR; with `retry`, also waits out
// a full terminal (EAGAIN). Any other failure is ignored. Async-signal-safe
// (write and poll only), so that the signal handlers write the same way.
void write_all(int fd, std::string_view bytes, bool retry) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN && retry) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        // A write that returns 0 also ends here, so the loop cannot spin without progress.
        return;  // a failed write is ignored
    }
}

}  // namespace

void start_host_terminal() {
    HostIo& io = host_io();
    // Drops the captures and scripted input of an earlier in-memory run, which would otherwise
    // still come before the descriptors.
    io = HostIo{};
    io.stdin_console = ::isatty(0) == 1;
    io.stdout_console = ::isatty(1) == 1;
    io.utf8_keys = io.stdin_console && locale_is_utf8();
    open_wake_pipe();
    // The settings belong to the terminal, not to the descriptor, so one call is enough when input
    // and output are the same terminal.
    if (io.stdin_console) enter_raw_mode(0);
    else if (io.stdout_console) enter_raw_mode(1);
    if (!io.stdout_console && io.stdin_console) {
        io.echo_fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
        // A duplicate, not descriptor 0 itself, because end_host_terminal closes echo_fd and must
        // not close standard input.
        if (io.echo_fd < 0) io.echo_fd = ::dup(0);
        struct stat st {};
        io.stream_may_be_shown = ::fstat(1, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
    }
}

void start_in_memory_host(const InMemoryHost& setup) {
    HostIo& io = host_io();
    io = HostIo{};
    io.stdin_console = setup.stdin_console;
    io.utf8_keys = setup.stdin_console && setup.utf8_keys;
    io.stdout_console = setup.stdout_console;
    io.stream_may_be_shown = setup.stream_may_be_shown;
    io.out_capture = setup.output;
    io.echo_capture = setup.echo_output;
    // Neither the text nor the strings are copied, so they must outlive the run. Even an empty
    // input sets the optional, and read_byte then gives end_of_input instead of reading descriptor
    // 0.
    io.scripted_input = setup.input;
}

void end_host_terminal() {
    HostIo& io = host_io();
    if (io.raw_mode && raw_fd >= 0) {
        // TCSADRAIN lets output already written leave under the raw settings before the old ones
        // return.
        tcsetattr(raw_fd, TCSADRAIN, &saved_termios);
        io.raw_mode = false;
        raw_fd = -1;
    }
    if (io.echo_fd >= 0) {
        ::close(io.echo_fd);
        io.echo_fd = -1;
    }
}

void write_terminal(std::string_view bytes) {
    HostIo& io = host_io();
    if (io.out_capture) {
        io.out_capture->append(bytes);
        return;
    }
    write_all(io.out_fd, bytes, true);
}

void write_stream(std::string_view bytes) {
    HostIo& io = host_io();
    if (io.out_capture) {
        io.out_capture->append(bytes);
        return;
    }
    stream_write_begins();
    write_all(io.out_fd, bytes, false);
    stream_write_ends();
}

void write_echo(std::string_view bytes) {
    HostIo& io = host_io();
    if (io.echo_capture) {
        io.echo_capture->append(bytes);
        return;
    }
    if (io.echo_fd >= 0) write_all(io.echo_fd, bytes, true);
}

ReadResult read_byte(unsigned char& b, int timeout_ms) {
    HostIo& io = host_io();
    if (io.scripted_input) {
        if (io.input_pos >= io.scripted_input->size()) return ReadResult::end_of_input;
        b = static_cast<unsigned char>((*io.scripted_input)[io.input_pos++]);
        return ReadResult::byte;
    }
    for (;;) {
        pollfd p[2] = {{io.in_fd, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
        // Without a wake pipe only the input is polled, and only EINTR can report a signal.
        const int r = ::poll(p, wake_pipe[0] >= 0 ? 2 : 1, timeout_ms);
        if (r < 0 && errno == EINTR) {
            interrupted();
            continue;
        }
        if (r == 0) return ReadResult::timeout;
        if (wake_pipe[0] >= 0 && (p[1].revents & POLLIN)) {
            drain_wake_pipe();
            interrupted();
            // If only the pipe was ready, the read below could block, so the wait starts again. A
            // hang-up or an error goes on to the read, which tells whether input has ended.
            if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        }
        const ssize_t n = ::read(io.in_fd, &b, 1);
        if (n == 1) return ReadResult::byte;
        if (n < 0 && errno == EINTR) {
            interrupted();
            continue;
        }
        // No byte was there after all; poll waits for the next one.
        if (n < 0 && errno == EAGAIN) continue;
        return ReadResult::end_of_input;
    }
}

bool byte_waiting() {
    HostIo& io = host_io();
    if (io.scripted_input) return io.input_pos < io.scripted_input->size();
    pollfd p{io.in_fd, POLLIN, 0};
    for (;;) {
        const int r = ::poll(&p, 1, 0);
        if (r < 0 && errno == EINTR) continue;
        // A hang-up counts too: read_byte then returns at once with end_of_input.
        return r > 0;
    }
}

void discard_typeahead() {
    HostIo& io = host_io();
    if (!io.stdin_console) return;
    if (io.scripted_input) {
        // All that is left of a script counts as typed ahead, so the input has ended after this.
        io.input_pos = io.scripted_input->size();
        return;
    }
    tcflush(io.in_fd, TCIFLUSH);
}

void terminal_size(int& rows, int& cols) {
    // These values stand for scripted input, for a failed query and for a terminal that reports a
    // zero size.
    rows = 25;
    cols = 80;
    HostIo& io = host_io();
    if (io.scripted_input) return;
    winsize ws{};
    const int fd = io.stdout_console ? io.out_fd : io.in_fd;
    if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        rows = ws.ws_row;
        cols = ws.ws_col;
    }
}

int echo_columns() {
    HostIo& io = host_io();
    winsize ws{};
    // A reported width of 0 or 1 is not used and gives 80.
    if (!io.echo_capture && io.echo_fd >= 0 && ::ioctl(io.echo_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 1)
        return ws.ws_col;
    return 80;
}

void set_interrupt_hook(InterruptHook hook) { interrupt_hook = hook; }

void wake_input_wait() {
    // The write end is non-blocking, so a handler is never held up; a failed write on a full pipe
    // loses nothing, as the bytes in it already wake the reader.
    if (wake_pipe[1] >= 0) {
        const char b = 1;
        (void)!::write(wake_pipe[1], &b, 1);
    }
}

void write_terminal_signal_safe(const char* bytes, std::size_t n) { write_all(host_io().out_fd, {bytes, n}, false); }

void restore_terminal_settings_signal_safe() {
    // raw_fd and raw_mode stay as they are, so that enter_raw_mode_signal_safe can set raw mode
    // again after a stop.
    if (raw_fd >= 0) tcsetattr(raw_fd, TCSADRAIN, &saved_termios);
}

void enter_raw_mode_signal_safe() {
    if (raw_fd >= 0) tcsetattr(raw_fd, TCSANOW, &raw_termios);
}

bool locale_is_utf8() {
    // Worked out once, at the first call. The locale must be set from the environment first, since
    // nl_langinfo reports on the current one.
    static const bool utf8 = [] {
        std::setlocale(LC_CTYPE, "");  // the character set only; numbers stay in the C locale
        const char* cs = nl_langinfo(CODESET);
        return cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
    }();
    return utf8;
}

}  // namespace lpda
