// The host: the I/O the console does, behind one interface with two
// implementations. The POSIX host (posix_host.h) reads and writes the real
// standard streams and the terminal; the in-memory host (in_memory_host.h)
// takes its input from a string and appends its output to strings, for
// in-process runs (tests, fuzzing, benchmarks). The console uses the free
// functions below, which go to the host in use.
#pragma once

#include <string_view>

namespace lpda {

// What the console knows of its standard streams, as the host in use found
// them.
struct HostStreams {
    bool stdin_console = false;   // standard input is a terminal
    bool stdout_console = false;  // standard output is a terminal
    // Standard output is a pipe or a socket, whose reader may show it on the
    // same terminal as the keys (tee); a file is shown nowhere.
    bool stream_may_be_shown = false;
    // Keys arrive as UTF-8 (standard input a terminal, the locale UTF-8).
    bool utf8_keys = false;
    // TERM=dumb: the terminal takes no control sequence. Standard output on
    // it gets the plain transcript, as a stream does; standard input from it
    // is read in the terminal's own line mode (its line editing and echo;
    // Ctrl-C arrives as SIGINT).
    bool plain_output = false;    // standard output is such a terminal
    bool line_mode_keys = false;  // standard input is such a terminal
    // The terminal of the keys answers queries (a report of its cursor) among
    // them; a scripted input does not.
    bool terminal_answers = false;
};

// Whether the screen is drawn on a terminal (with control sequences), and
// whether keys are read one by one from a terminal in raw mode.
inline bool screen_on_terminal(const HostStreams& s) { return s.stdout_console && !s.plain_output; }
inline bool keys_from_terminal(const HostStreams& s) { return s.stdin_console && !s.line_mode_keys; }

// break_key: Ctrl-C typed at a terminal read in its line mode (SIGINT).
enum class ReadResult { byte, timeout, end_of_input, break_key };

// One implementation of the host: a table of its operations.
struct Host {
    // A terminal gets every byte, retried over short writes, EINTR and EAGAIN.
    // A stream whose reader has gone (EPIPE) ends the program at once, as
    // the closed pipe ends a filter; any other failure of a stream's write
    // is noted (note_stream_write_failure) and the run goes on.
    void (*write_terminal)(std::string_view bytes);
    void (*write_stream)(std::string_view bytes);
    // The terminal that shows the edited answer while standard output is a
    // stream.
    void (*write_echo)(std::string_view bytes);
    // Reads one byte; waits at most `timeout_ms` (-1: for ever).
    ReadResult (*read_byte)(unsigned char& b, int timeout_ms);
    // Whether a byte is waiting, without reading it.
    bool (*byte_waiting)();
    // Discards what was typed ahead on a terminal (never drains a pipe).
    void (*discard_typeahead)();
    // A terminal read in its line mode gives each key as it is typed, without
    // echo, from now to the end of the run (the final key prompt's wait).
    void (*keys_one_at_a_time)();
    // The terminal's size.
    void (*terminal_size)(int& rows, int& cols);
    // The width of the terminal that shows the edited answer; 80 where it is
    // not known.
    int (*echo_columns)();
    // Waits, at most `timeout_ms`, until the reader of the stream (a pipe or
    // a socket) has taken every byte written to it; gives whether it has.
    bool (*wait_stream_taken)(int timeout_ms);
    // A line for the user on standard error (a failed output's report).
    void (*write_diagnostic)(std::string_view line);
    // Puts back what the host changed when it started.
    void (*end)();
};

// The host between runs: output goes nowhere, input has ended.
extern const Host host_between_runs;

// Makes `host` the host in use, with the streams it found.
void use_host(const Host& host, const HostStreams& streams);  // `host` outlives the run
const HostStreams& host_streams();

void write_terminal(std::string_view bytes);
void write_stream(std::string_view bytes);
void write_echo(std::string_view bytes);
ReadResult read_byte(unsigned char& b, int timeout_ms);
bool byte_waiting();
void discard_typeahead();
void keys_one_at_a_time();
void terminal_size(int& rows, int& cols);
int echo_columns();
bool wait_stream_taken(int timeout_ms);
void write_diagnostic(std::string_view line);

// The error number (errno) of the first failed write of the stream since the
// host in use started, 0 while every write has succeeded; it stays after the
// host has ended, until the next one starts.
void note_stream_write_failure(int error_number);
int stream_write_failure();

// Ends the host in use; until the next one starts, output goes nowhere and
// input has ended. Safe to call twice.
void end_host();

}  // namespace lpda
