// The in-memory host's operations.
#include "console/terminal/in_memory_host.h"

#include "console/screen/transport.h"
#include "console/terminal/host.h"

namespace lpda {

namespace {

InMemoryHost setup;
std::size_t input_pos = 0;

void append_output(std::string_view bytes) {
    if (setup.output) setup.output->append(bytes);
}

void append_echo(std::string_view bytes) {
    if (setup.echo_output) setup.echo_output->append(bytes);
}

// Input is left while the string lasts and, with a budget, until the run
// has put that many characters.
bool input_left() {
    const std::size_t budget = setup.input_ends_after_characters;
    if (budget != 0 && transport().characters_put >= budget) return false;
    return input_pos < setup.input.size();
}

ReadResult read_byte(unsigned char& b, int) {
    if (!input_left()) return ReadResult::end_of_input;
    b = static_cast<unsigned char>(setup.input[input_pos++]);
    return ReadResult::byte;
}

bool byte_waiting() { return input_left(); }

void discard_typeahead() {
    if (setup.stdin_console) input_pos = setup.input.size();
}

void terminal_size(int& rows, int& cols) {
    rows = setup.rows;
    cols = setup.cols;
}

int echo_columns() { return 80; }

// The strings take everything at once.
bool all_taken(int) { return true; }

// A scripted input is a key at a time already.
void one_at_a_time() {}

// An in-memory run's writes never fail, so it has nothing to report.
void no_diagnostic(std::string_view) {}

void end() {}

constexpr Host in_memory_host{.write_terminal = append_output,
                              .write_stream = append_output,
                              .write_echo = append_echo,
                              .read_byte = read_byte,
                              .byte_waiting = byte_waiting,
                              .discard_typeahead = discard_typeahead,
                              .keys_one_at_a_time = one_at_a_time,
                              .terminal_size = terminal_size,
                              .echo_columns = echo_columns,
                              .wait_stream_taken = all_taken,
                              .write_diagnostic = no_diagnostic,
                              .end = end};

}  // namespace

void start_in_memory_host(const InMemoryHost& host_setup) {
    setup = host_setup;
    input_pos = 0;
    use_host(in_memory_host, {.stdin_console = setup.stdin_console,
                              .stdout_console = setup.stdout_console,
                              .stream_may_be_shown = setup.stream_may_be_shown,
                              .utf8_keys = setup.stdin_console && setup.utf8_keys && !setup.dumb_terminal,
                              .plain_output = setup.stdout_console && setup.dumb_terminal,
                              .line_mode_keys = setup.stdin_console && setup.dumb_terminal});
}

}  // namespace lpda
