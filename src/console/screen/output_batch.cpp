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

}  // namespace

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
    screen_part().send_update();
}

void close_sending_operation(int exceptions_at_start) {
    if (unwinding(exceptions_at_start)) {
        screen_part().held = HeldOutput::operation;
        return;
    }
    if (open_output().batches == 0) screen_part().send_update();
    else screen_part().send_stream_bytes();
}

}  // namespace lpda
