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

// The exceptions under way when the outermost batch or operation opened.
int exceptions_at_outermost = 0;

// The count a batch or operation opening now starts from. Only the outermost
// asks for it (a thread-local look-up, and an operation opens for every
// character): an exception that is thrown and caught inside the outermost
// one counts the same.
int exceptions_at_opening() {
    if (batch_depth == 0) exceptions_at_outermost = std::uncaught_exceptions();
    return exceptions_at_outermost;
}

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

SingleUpdate::SingleUpdate() : exceptions_at_start_(exceptions_at_opening()) { ++batch_depth; }

// A batch or operation closed inside another that goes on sends nothing, and
// what an unwinding exception leaves held is decided by the first one that
// would send: the outermost, or the operation that closes inside a batch.
// Those alone ask whether an exception unwinds.
SingleUpdate::~SingleUpdate() {
    --batch_depth;
    if (batch_depth > 0) return;
    if (unwinding(exceptions_at_start_)) {
        if (held == HeldOutput::none) held = HeldOutput::batch;
        return;
    }
    outermost_closed();
}

PrintOperation::PrintOperation() : exceptions_at_start_(exceptions_at_opening()) {
    ++batch_depth;
    ++operation_depth;
}

PrintOperation::~PrintOperation() {
    --operation_depth;
    --batch_depth;
    if (batch_depth > 0 && operation_depth > 0) return;
    if (unwinding(exceptions_at_start_)) {
        held = HeldOutput::operation;
        return;
    }
    if (batch_depth == 0) {
        outermost_closed();
    } else if (sink.operation_closed_in_batch) {
        sink.operation_closed_in_batch();
    }
}

}  // namespace lpda
