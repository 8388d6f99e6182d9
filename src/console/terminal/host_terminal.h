// The host terminal layer: the one place that knows file descriptors,
// termios, signals and the terminal's size. Every setting it changes it owns
// and puts back on every way out (see end_host_terminal).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lpda {

struct HostIo {
    int in_fd = 0;
    int out_fd = 1;
    bool stdin_console = false;   // standard input is a terminal
    bool stdout_console = false;  // standard output is a terminal
    // Where the edited text shows while standard output is a stream and
    // standard input is a terminal: that terminal.
    int echo_fd = -1;
    // Standard output is a pipe or a socket, whose reader may show it on the
    // same terminal (tee); a file is shown nowhere.
    bool stream_may_be_shown = false;
    bool raw_mode = false;  // termios changed; restored at the end
    // Keys arrive as UTF-8 (standard input a terminal, the locale UTF-8).
    bool utf8_keys = false;

    // For in-process runs (tests, fuzzing): output appended here instead of
    // written, input taken from here instead of read.
    std::string* out_capture = nullptr;
    std::string* echo_capture = nullptr;
    std::optional<std::string_view> scripted_input;
    std::size_t input_pos = 0;
};

HostIo& host_io();

// Settles the console flags from the real standard streams, puts the
// terminal into raw mode where standard input or output is one, and sets up
// the signals (SIGINT and SIGPIPE ignored for the whole run).
void start_host_terminal();

// In-process run: streams as given, nothing of the real process touched.
struct InMemoryHost {
    std::string_view input;
    std::string* output = nullptr;
    bool stdin_console = false;
    bool stdout_console = false;
    std::string* echo_output = nullptr;
    bool utf8_keys = false;
    bool stream_may_be_shown = false;
};
void start_in_memory_host(const InMemoryHost& setup);

// Puts back what start_host_terminal changed.
void end_host_terminal();

// Output. A terminal gets every byte, retried over short writes, EINTR and
// EAGAIN; a stream's write failure is ignored.
void write_terminal(std::string_view bytes);
void write_stream(std::string_view bytes);
void write_echo(std::string_view bytes);

// Input. Reads one byte; waits at most `timeout_ms` (-1: for ever).
enum class ReadResult { byte, timeout, end_of_input };
ReadResult read_byte(unsigned char& b, int timeout_ms);

// Whether a byte is waiting, without reading it.
bool byte_waiting();

// Discards what was typed ahead on a terminal (never drains a pipe).
void discard_typeahead();

// The terminal's size; 0x0 counts as 80x25.
void terminal_size(int& rows, int& cols);

// The width of the terminal that shows the edited text while standard output
// is a stream; 80 where it is not known.
int echo_columns();

// Called when a wait for input is interrupted by a signal, before the wait
// goes on (the console redraws the screen there after a resize or a stop).
using InterruptHook = void (*)();
void set_interrupt_hook(InterruptHook hook);

// For the signal handlers: async-signal-safe calls only. wake_input_wait
// ends a wait for input at once, so that the interrupt hook runs even when
// the signal came while the program was not waiting.
void wake_input_wait();
void write_terminal_signal_safe(const char* bytes, std::size_t n);
void restore_terminal_settings_signal_safe();
void enter_raw_mode_signal_safe();

// Whether glyphs go out as UTF-8 (the locale's character set).
bool locale_is_utf8();

}  // namespace lpda
