// Sends the stream bytes, or renders the screen cells to the terminal.
#include "console/terminal/output.h"

#include <string>

#include "console/screen/output_batch.h"
#include "console/screen/screen.h"
#include "console/screen/transport.h"
#include "console/terminal/host.h"
#include "console/terminal/known_terminal.h"
#include "console/terminal/renderer.h"
#include "console/terminal/terminal_part.h"

namespace lpda {

namespace {

void write_stream_bytes(Transport& t) {
    if (t.stream_bytes.empty()) return;
    write_stream(t.stream_bytes);
    t.stream_bytes.clear();
}

}  // namespace

void TerminalPart::send_update() { flush_output(); }

void TerminalPart::send_stream_bytes() {
    if (transport.sending && console.destination == Destination::stream) write_stream_bytes(transport);
}

void start_output() { transport().sending = true; }

void stop_output() { transport().sending = false; }

bool output_running() { return session_exists && transport().sending; }

void flush_output() {
    Transport& t = transport();
    const Console& c = console();
    if (!t.sending) {
        t.stream_bytes.clear();
        t.events.clear();
        return;
    }
    if (c.destination == Destination::stream) {
        write_stream_bytes(t);
        return;
    }
    std::string& bytes = terminal_part().update_bytes;  // kept from one update to the next
    bytes.clear();
    render_update(known_terminal(), t, c, bytes);
    if (!bytes.empty()) write_terminal(bytes);
}

void redraw_terminal() {
    if (!output_running() || console().destination != Destination::terminal) return;
    KnownTerminal& v = known_terminal();
    terminal_size(v.rows, v.cols);
    render_invalidate(v);
    // After a stop the terminal may have been changed in between: its modes,
    // the scroll region and the hidden cursor are set again.
    std::string bytes;
    render_start(v, bytes);
    write_terminal(bytes);
    flush_output();
}

}  // namespace lpda
