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

void write_operation_bytes() {
    Transport& t = transport();
    if (t.sending && console().destination == Destination::stream) write_stream_bytes(t);
}

}  // namespace

void start_output() {
    set_output_sink({.outermost_closed = flush_output, .operation_closed_in_batch = write_operation_bytes});
    transport().sending = true;
}

void stop_output() { transport().sending = false; }

bool output_running() { return session_under_way && transport().sending; }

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

}  // namespace lpda
