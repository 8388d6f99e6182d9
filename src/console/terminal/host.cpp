// The host in use, and the console's calls to it.
#include "console/terminal/host.h"

#include "console/terminal/terminal_part.h"

namespace lpda {

namespace {

// Forwards the console's I/O calls through a table of function pointers, the host in use. use_host
// installs a table for a run, and end_host puts back one whose functions do nothing, so that calls
// between runs still have somewhere to go. The streams found and the first stream failure are kept
// beside the pointer and outlast the host.
void write_nowhere(std::string_view) {}
// Answering end_of_input, not timeout, keeps a caller from waiting for keys that cannot come.
ReadResult no_input(unsigned char&, int) { return ReadResult::end_of_input; }
bool nothing_waiting() { return false; }
void nothing() {}
void default_size(int& rows, int& cols) {
    rows = 25;
    cols = 80;
}
int default_columns() { return 80; }
// Nothing was written, so nothing is left to take and no wait is needed.
bool nothing_left(int) { return true; }

}  // namespace

// The extern declaration in the header gives this constant external linkage; constexpr alone would
// make it local to one source file.
constexpr Host host_between_runs{.write_terminal = write_nowhere,
                                 .write_stream = write_nowhere,
                                 .write_echo = write_nowhere,
                                 .read_byte = no_input,
                                 .byte_waiting = nothing_waiting,
                                 .discard_typeahead = nothing,
                                 .keys_one_at_a_time = nothing,
                                 .terminal_size = default_size,
                                 .echo_columns = default_columns,
                                 .wait_stream_taken = nothing_left,
                                 .write_diagnostic = write_nowhere,
                                 .end = nothing};

namespace {

[[gnu::always_inline]] inline const Host& current() { return *terminal_part().host; }

}  // namespace

void use_host(const Host& host, const HostStreams& found) {
    TerminalPart& t = terminal_part();
    // Only the address is kept, so a temporary table must not be passed.
    t.host = &host;
    t.streams = found;
    // Cleared at the start of a host and not at its end, so that the failure can still be read
    // after end_host.
    t.first_stream_failure = 0;
}

const HostStreams& host_streams() { return terminal_part().streams; }

void write_terminal(std::string_view bytes) { current().write_terminal(bytes); }
void write_stream(std::string_view bytes) { current().write_stream(bytes); }
void write_echo(std::string_view bytes) { current().write_echo(bytes); }
ReadResult read_byte(unsigned char& b, int timeout_ms) { return current().read_byte(b, timeout_ms); }
bool byte_waiting() { return current().byte_waiting(); }
void discard_typeahead() { current().discard_typeahead(); }
void keys_one_at_a_time() { current().keys_one_at_a_time(); }
void terminal_size(int& rows, int& cols) { current().terminal_size(rows, cols); }
int echo_columns() { return current().echo_columns(); }
bool wait_stream_taken(int timeout_ms) { return current().wait_stream_taken(timeout_ms); }
void write_diagnostic(std::string_view line) { current().write_diagnostic(line); }

void note_stream_write_failure(int error_number) {
    int& first = terminal_part().first_stream_failure;
    if (first == 0) first = error_number;
}

int stream_write_failure() { return terminal_part().first_stream_failure; }

void end_host() {
    // The reference is to the table itself, so it stays good when the pointer changes. Calls made
    // while the host ends already go nowhere, and a second end_host runs only the empty end.
    const Host& ending = current();
    terminal_part().host = &host_between_runs;
    ending.end();
}

}  // namespace lpda
