// The signal handlers: put the terminal back, end or stop, ask for redraws.
#include "console/terminal/signals.h"

#include <unistd.h>

#include <csignal>

#include "console/screen/screen.h"
#include "console/screen/transport.h"
#include "console/terminal/fd_writes.h"
#include "console/terminal/host.h"
#include "console/terminal/known_terminal.h"
#include "console/terminal/raw_mode.h"
#include "console/terminal/renderer.h"
#include "console/terminal/terminal_part.h"
#include "console/terminal/wake_pipe.h"

namespace lpda {

namespace {

// Process-wide, as the handlers that set and read them.
volatile std::sig_atomic_t redraw_requested = 0;
volatile std::sig_atomic_t break_requested = 0;

// The echo's way out, in two buffers: the one a handler may read and the one
// being set, so that a signal never meets half of it.
struct EchoWayOut {
    char bytes[40];
    std::size_t length;
};
EchoWayOut echo_way_out[2] = {};
volatile std::sig_atomic_t echo_way_out_in_use = 0;
volatile std::sig_atomic_t stream_write_under_way = 0;
volatile std::sig_atomic_t deferred_signal = 0;

// The shell takes the terminal over after this (it reports the signal, or
// the stopped job), so the cursor goes to a fresh row below the screen's
// text.
void put_back_terminal() {
    char buf[128];
    const HostStreams& io = host_streams();
    if (io.plain_output) {
        // The plain transcript's line ended, where it stands in one.
        if (console().stream_col != 1) write_terminal_signal_safe("\r\n", 2);
    } else if (io.stdout_console) {
        const std::size_t n =
            render_end_signal_safe(known_terminal(), console(), EndPlace::fresh_line, buf, sizeof buf);
        write_terminal_signal_safe(buf, n);
    } else if (io.stdin_console) {
        const EchoWayOut& way_out = echo_way_out[echo_way_out_in_use];
        write_echo_signal_safe(way_out.bytes, way_out.length);
        const char* keypad_local = known_terminal().keypad_local;
        std::size_t n = 0;
        while (keypad_local[n]) ++n;
        write_echo_signal_safe(keypad_local, n);
    }
    leave_raw_mode_signal_safe();
}

// Lets `sig` through at once, although its handler is running.
void unblock(int sig) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void end_by_signal(int sig) {
    put_back_terminal();
    std::signal(sig, SIG_DFL);
    unblock(sig);
    std::raise(sig);
}

void on_ending_signal(int sig) {
    if (stream_write_under_way && !deferred_signal) {
        deferred_signal = sig;  // the write goes on after EINTR and ends the run
        return;
    }
    end_by_signal(sig);
}

void on_stop(int) {
    put_back_terminal();
    std::signal(SIGTSTP, SIG_DFL);
    unblock(SIGTSTP);
    std::raise(SIGTSTP);
    // Continued.
    enter_raw_mode_signal_safe();
    redraw_requested = 1;
    wake_input_wait();
    struct sigaction sa {};
    sa.sa_handler = on_stop;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTSTP, &sa, nullptr);
}

void on_interrupt(int) {
    break_requested = 1;
    wake_input_wait();
}

void on_resize(int) {
    redraw_requested = 1;
    wake_input_wait();
}

void handle(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a wait for a key is interrupted, so that the redraw can happen
    sigaction(sig, &sa, nullptr);
}

}  // namespace

void install_signal_handlers() {
    if (host_streams().line_mode_keys) handle(SIGINT, on_interrupt);
    else std::signal(SIGINT, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    handle(SIGTERM, on_ending_signal);
    handle(SIGHUP, on_ending_signal);
    handle(SIGQUIT, on_ending_signal);
    if (host_streams().stdin_console || host_streams().stdout_console) {
        handle(SIGTSTP, on_stop);
        handle(SIGWINCH, on_resize);
    }
}

void end_by_closed_output() {
    stream_write_under_way = 0;
    put_back_terminal();
    std::signal(SIGPIPE, SIG_DFL);
    unblock(SIGPIPE);
    std::raise(SIGPIPE);
    ::_exit(128 + SIGPIPE);  // should the signal be held off
}

void stream_write_begins() { stream_write_under_way = 1; }

void stream_write_ends() {
    stream_write_under_way = 0;
    if (deferred_signal) end_by_signal(deferred_signal);
}

bool take_break_request() {
    if (!break_requested) return false;
    break_requested = 0;
    return true;
}

void set_echo_way_out(std::string_view bytes) {
    const int next = 1 - echo_way_out_in_use;
    EchoWayOut& way_out = echo_way_out[next];
    way_out.length = bytes.size() <= sizeof way_out.bytes ? bytes.size() : 0;
    bytes.copy(way_out.bytes, way_out.length);
    echo_way_out_in_use = next;
}

bool take_redraw_request() {
    if (!redraw_requested) return false;
    redraw_requested = 0;
    return true;
}

}  // namespace lpda
