// Sends what the console operations produced: the stream bytes as they are,
// or, for a terminal, the control sequences that bring it in step with the
// screen cells.
#include "console/output.h"

#include <string>

#include "console/console_session.h"
#include "console/host_terminal.h"
#include "console/renderer.h"
#include "console/screen.h"

namespace lpda {

namespace {

int batch_depth = 0;      // open batches and operations
int operation_depth = 0;  // open print operations

void write_stream_bytes(Console& c) {
    if (c.stream_bytes.empty()) return;
    write_stream(c.stream_bytes);
    c.stream_bytes.clear();
}

}  // namespace

OutputBatch::OutputBatch() { ++batch_depth; }

OutputBatch::~OutputBatch() {
    if (--batch_depth == 0) flush_output();
}

PrintOperation::PrintOperation() {
    ++batch_depth;
    ++operation_depth;
}

PrintOperation::~PrintOperation() {
    --operation_depth;
    if (--batch_depth == 0) {
        flush_output();
    } else if (operation_depth == 0 && console_running() && console().destination == Destination::stream) {
        write_stream_bytes(console());
    }
}

void flush_output() {
    Console& c = console();
    if (!console_running()) {
        c.stream_bytes.clear();
        c.events.clear();
        return;
    }
    if (c.destination == Destination::stream) {
        write_stream_bytes(c);
        return;
    }
    std::string bytes;
    render_update(terminal_view(), c, bytes);
    if (!bytes.empty()) write_terminal(bytes);
}

}  // namespace lpda
