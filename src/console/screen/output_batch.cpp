// The depth of the open print operations and batches, and the sink that is
// called when they close.
#include "console/screen/output_batch.h"

#include <exception>

#include "console/screen/screen.h"
#include "console/screen/transport.h"

namespace lpda {

namespace {

int batch_depth = 0;      // open batches and operations
int operation_depth = 0;  // open print operations
OutputSink sink;
HeldOutput held = HeldOutput::none;

// A batch or operation closed while an exception that ends the run unwinds.
bool unwinding(int exceptions_at_start) { return std::uncaught_exceptions() > exceptions_at_start; }

// Before any run has installed the sink, nothing is sent: what was printed
// is dropped, as after the end of a run.
void outermost_closed() {
    if (sink.outermost_closed) {
        sink.outermost_closed();
        return;
    }
    transport().stream_bytes.clear();
    transport().events.clear();
}

}  // namespace

void set_output_sink(OutputSink s) { sink = s; }

HeldOutput take_output_held_by_ending() {
    const HeldOutput h = held;
    held = HeldOutput::none;
    return h;
}

SingleUpdate::SingleUpdate() : exceptions_at_start_(std::uncaught_exceptions()) { ++batch_depth; }

SingleUpdate::~SingleUpdate() {
    --batch_depth;
    if (unwinding(exceptions_at_start_)) {
        if (held == HeldOutput::none) held = HeldOutput::batch;
        return;
    }
    if (batch_depth == 0) outermost_closed();
}

PrintOperation::PrintOperation() : exceptions_at_start_(std::uncaught_exceptions()) {
    ++batch_depth;
    ++operation_depth;
}

PrintOperation::~PrintOperation() {
    --operation_depth;
    --batch_depth;
    if (unwinding(exceptions_at_start_)) {
        held = HeldOutput::operation;
        return;
    }
    if (batch_depth == 0) {
        outermost_closed();
    } else if (operation_depth == 0 && sink.operation_closed_in_batch) {
        sink.operation_closed_in_batch();
    }
}

}  // namespace lpda
