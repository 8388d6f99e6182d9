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
int batch_depth = 0;
}

OutputBatch::OutputBatch() { ++batch_depth; }

OutputBatch::~OutputBatch() {
    if (--batch_depth == 0) flush_output();
}

void flush_output() {
    Console& c = console();
    if (!console_running()) {
        c.stream_bytes.clear();
        c.events.clear();
        return;
    }
    if (c.destination == Destination::stream) {
        if (!c.stream_bytes.empty()) {
            write_stream(c.stream_bytes);
            c.stream_bytes.clear();
        }
        return;
    }
    std::string bytes;
    render_update(terminal_view(), c, bytes);
    if (!bytes.empty()) write_terminal(bytes);
}

}  // namespace lpda
