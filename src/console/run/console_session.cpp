// Start and end of the console services.
#include "console/run/console_session.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/errors/run_error.h"
#include "console/input/stream_answer_view.h"
#include "console/keys/keyboard.h"
#include "console/keys/terminal_keys.h"
#include "console/run/session.h"
#include "console/screen/output_batch.h"
#include "console/screen/screen.h"
#include "console/screen/transport.h"
#include "console/terminal/host.h"
#include "console/terminal/in_memory_host.h"
#include "console/terminal/known_terminal.h"
#include "console/terminal/locale_charset.h"
#include "console/terminal/output.h"
#include "console/terminal/posix_host.h"
#include "console/terminal/renderer.h"
#include "console/terminal/signals.h"
#include "console/terminal/terminal_description.h"
#include "console/terminal/terminal_part.h"

namespace lpda {

namespace {

void start_renderer(int rows, int cols, bool utf8, bool linux_console, bool background_colour_erase) {
    KnownTerminal& v = known_terminal();
    v.rows = rows;
    v.cols = cols;
    v.utf8 = utf8;
    v.linux_console = linux_console;
    v.background_colour_erase = background_colour_erase;
    std::string bytes;
    render_start(v, bytes);
    write_terminal(bytes);
}

bool term_is_linux_console(const char* term) { return term && std::strcmp(term, "linux") == 0; }

// Keys typed at a terminal: its description's keys are decoded, and its
// keypad is switched to send them (smkx, put back by rmkx at every end).
// Both switches are kept only when both fit.
void use_keys_of_description() {
    use_terminal_keys(terminal_keys_from_description());
    KnownTerminal& v = known_terminal();
    const std::string on = terminal_string("smkx");
    const std::string off = terminal_string("rmkx");
    if (on.size() >= KnownTerminal::keypad_switch_size || off.size() >= KnownTerminal::keypad_switch_size) return;
    on.copy(v.keypad_transmit, on.size());
    off.copy(v.keypad_local, off.size());
}

// Where the keys come from a terminal that output does not go to (standard
// output redirected), its keypad is switched there.
void switch_echo_keypad(const char* sequence) {
    if (keys_from_terminal(host_streams()) && console().destination == Destination::stream) write_echo(sequence);
}

}  // namespace

namespace {

// The session under way, when one is.
Session* under_way() { return session_exists ? std::launder(reinterpret_cast<Session*>(session_storage)) : nullptr; }

// The output's buffers go from one session to the next with their storage,
// emptied, for the fuzz build's speed (a run that allocates nothing anew
// passes its leak check at once); the program, one run long, loses nothing.
struct OutputBuffers {
    std::string stream_bytes;
    std::vector<ScreenEvent> events;
    std::string render_body;
    std::string update_bytes;
};
OutputBuffers spare;

void keep_buffers(Session& s) {
    spare = {std::move(s.transport.stream_bytes), std::move(s.transport.events), std::move(s.render_body),
             std::move(s.update_bytes)};
    spare.stream_bytes.clear();
    spare.events.clear();
    spare.render_body.clear();
    spare.update_bytes.clear();
}

}  // namespace

void open_session(Session& s) {
    s.transport.stream_bytes = std::move(spare.stream_bytes);
    s.transport.events = std::move(spare.events);
    s.render_body = std::move(spare.render_body);
    s.update_bytes = std::move(spare.update_bytes);
    session_exists = true;
}

void end_session() {
    if (Session* last = under_way()) {
        keep_buffers(*last);
        last->~Session();
        session_exists = false;
    }
}

void start_console_services() {
    start_posix_host();
    install_signal_handlers();
    const HostStreams& io = host_streams();
    const char* term = std::getenv("TERM");
    if (io.stdin_console || io.stdout_console) load_terminal_description(term);
    if (keys_from_terminal(io)) use_keys_of_description();
    console().destination = screen_on_terminal(io) ? Destination::terminal : Destination::stream;
    if (screen_on_terminal(io)) {
        int rows = 0;
        int cols = 0;
        terminal_size(rows, cols);
        start_renderer(rows, cols, locale_is_utf8(), term_is_linux_console(term),
                       terminal_has_background_colour_erase());
    }
    switch_echo_keypad(known_terminal().keypad_transmit);
    start_output();
}

void start_in_memory_services(const InMemoryConsole& setup) {
    start_in_memory_host({.input = setup.input,
                          .output = setup.output,
                          .stdin_console = setup.stdin_console,
                          .stdout_console = setup.stdout_console,
                          .rows = setup.rows,
                          .cols = setup.cols,
                          .echo_output = setup.echo_output,
                          .utf8_keys = setup.utf8_keys,
                          .stream_may_be_shown = setup.stream_may_be_shown,
                          .input_ends_after_characters = setup.input_ends_after_characters,
                          .dumb_terminal = setup.dumb_terminal});
    console().destination = screen_on_terminal(host_streams()) ? Destination::terminal : Destination::stream;
    if (screen_on_terminal(host_streams()))
        start_renderer(setup.rows, setup.cols, true, false, setup.background_colour_erase);
    switch_echo_keypad(known_terminal().keypad_transmit);
    start_output();
}

void stop_console() {
    if (!output_running()) return;
    flush_output();
    Console& c = console();
    if (c.destination == Destination::terminal) {
        std::string bytes;
        render_end(known_terminal(), c, bytes);
        write_terminal(bytes);
    } else if (host_streams().stdin_console) {
        echo_finish();
        switch_echo_keypad(known_terminal().keypad_local);
    }
    if (const int failure = stream_write_failure())
        write_diagnostic(std::string("lpda: standard output: ") + std::strerror(failure));
    end_host();
    stop_output();
}

}  // namespace lpda
