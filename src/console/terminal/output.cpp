// Sends the stream bytes, or renders the screen cells to the terminal.
#include "console/terminal/output.h"

#include <string>

#include "console/screen/output_batch.h"
#include "console/screen/screen.h"
#include "console/terminal/host.h"
#include "console/terminal/renderer.h"

namespace lpda {

namespace {

bool running = false;

void write_stream_bytes(Console& c) {
    if (c.stream_bytes.empty()) return;
    write_stream(c.stream_bytes);
    c.stream_bytes.clear();
}

void write_operation_bytes() {
    if (running && console().destination == Destination::stream) write_stream_bytes(console());
}

}  // namespace

void start_output() {
    set_output_sink({.outermost_closed = flush_output, .operation_closed_in_batch = write_operation_bytes});
    running = true;
}

void stop_output() { running = false; }

bool output_running() { return running; }

void flush_output() {
    Console& c = console();
    if (!running) {
        c.stream_bytes.clear();
        c.events.clear();
        return;
    }
    if (c.destination == Destination::stream) {
        write_stream_bytes(c);
        return;
    }
    std::string bytes;
    render_update(known_terminal(), c, bytes);
    if (!bytes.empty()) write_terminal(bytes);
}

}  // namespace lpda
