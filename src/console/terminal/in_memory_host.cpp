// The in-memory host's operations.
#include "console/terminal/in_memory_host.h"

#include "console/screen/transport.h"
#include "console/terminal/host.h"
#include "console/terminal/terminal_part.h"

namespace lpda {

namespace {

[[gnu::always_inline]] inline const InMemoryHost& setup() { return terminal_part().in_memory; }

void append_output(std::string_view bytes) {
    if (setup().output) setup().output->append(bytes);
}

void append_echo(std::string_view bytes) {
    if (setup().echo_output) setup().echo_output->append(bytes);
}

// Input is left while the string lasts and, with a budget, until the run
// has put that many characters.
bool input_left() {
    const std::size_t budget = setup().input_ends_after_characters;
    if (budget != 0 && transport().characters_put >= budget) return false;
    return terminal_part().input_read < setup().input.size();
}

ReadResult read_byte(unsigned char& b, int) {
    if (!input_left()) return ReadResult::end_of_input;
    b = static_cast<unsigned char>(setup().input[terminal_part().input_read++]);
    return ReadResult::byte;
}

bool byte_waiting() { return input_left(); }

void discard_typeahead() {
    if (setup().stdin_console) terminal_part().input_read = setup().input.size();
}

void terminal_size(int& rows, int& cols) {
    rows = setup().rows;
    cols = setup().cols;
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
    terminal_part().in_memory = host_setup;
    terminal_part().input_read = 0;
    const InMemoryHost& s = host_setup;
    use_host(in_memory_host, {.stdin_console = s.stdin_console,
                              .stdout_console = s.stdout_console,
                              .stream_may_be_shown = s.stream_may_be_shown,
                              .utf8_keys = s.stdin_console && s.utf8_keys && !s.dumb_terminal,
                              .plain_output = s.stdout_console && s.dumb_terminal,
                              .line_mode_keys = s.stdin_console && s.dumb_terminal});
}

}  // namespace lpda
