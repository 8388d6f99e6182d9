// What is done when a batch or an operation closes that sends: the sink the
// terminal layer installs, and the output an ending exception leaves held.
#include "console/screen/output_batch.h"

#include <exception>

#include "console/screen/screen.h"
#include "console/screen/transport.h"

namespace lpda {

namespace {

// A batch or operation closed while an exception that ends the run unwinds.
bool unwinding(int exceptions_at_start) { return std::uncaught_exceptions() > exceptions_at_start; }

// Before any run has installed the sink, nothing is sent: what was printed
// is dropped, as after the end of a run.
void outermost_closed() {
    const OutputSink& sink = screen_part().sink;
    if (sink.outermost_closed) {
        sink.outermost_closed();
        return;
    }
    transport().stream_bytes.clear();
    transport().events.clear();
}

}  // namespace

void set_output_sink(OutputSink s) { screen_part().sink = s; }

HeldOutput take_output_held_by_ending() {
    HeldOutput& held = screen_part().held;
    const HeldOutput h = held;
    held = HeldOutput::none;
    return h;
}

int open_outermost() {
    open_output().exceptions_at_outermost = std::uncaught_exceptions();
    return open_output().exceptions_at_outermost;
}

void close_sending_batch(int exceptions_at_start) {
    HeldOutput& held = screen_part().held;
    if (unwinding(exceptions_at_start)) {
        if (held == HeldOutput::none) held = HeldOutput::batch;
        return;
    }
    outermost_closed();
}

void close_sending_operation(int exceptions_at_start) {
    if (unwinding(exceptions_at_start)) {
        screen_part().held = HeldOutput::operation;
        return;
    }
    if (open_output().batches == 0) {
        outermost_closed();
    } else if (const OutputSink& sink = screen_part().sink; sink.operation_closed_in_batch) {
        sink.operation_closed_in_batch();
    }
}

}  // namespace lpda
