// Output is never held back: what an operation prints is on the terminal, or
// written to the stream, when the operation returns.
//
// Every print operation (put_char, new_line, put_text, the print statements'
// items, clearing) stands in a PrintOperation. On a stream, the bytes of an
// operation are written when the outermost operation returns, even inside a
// page: a page on a stream is never one long write that a signal could cut
// short. On a terminal, several operations may be drawn in one update: an
// SingleUpdate (a page, a menu, a report) holds the rendering back until it
// closes, so that the terminal never shows half a page.
//
// The screen model only counts the open batches and operations; the one that
// closes hands its update to the session's output (ScreenPart::send_update),
// which the terminal layer's part of the session sends
// (console/terminal/output.h). A batch closed by a RunError or a BreakKey on
// its way to the top of the run sends nothing: the end of the run sends it
// together with the report, as one update (see take_output_held_by_ending).
#pragma once

#include "console/screen/screen_part.h"

namespace lpda {

// The outermost batch or operation opens: the exceptions under way now.
int open_outermost();
// A batch or an operation closes that sends (or, while an exception
// unwinds, leaves its output held).
void close_sending_batch(int exceptions_at_start);
void close_sending_operation(int exceptions_at_start);

// Only the outermost batch or operation, and an operation that closes inside
// a batch, ask whether an exception unwinds (a thread-local look-up): an
// exception thrown and caught inside the outermost counts the same.
struct SingleUpdate {
    [[gnu::always_inline]] SingleUpdate()
        : exceptions_at_start_(open_output().batches == 0 ? open_outermost() : open_output().exceptions_at_outermost) {
        ++open_output().batches;
    }
    [[gnu::always_inline]] ~SingleUpdate() {
        if (--open_output().batches == 0) close_sending_batch(exceptions_at_start_);
    }
    SingleUpdate(const SingleUpdate&) = delete;
    SingleUpdate& operator=(const SingleUpdate&) = delete;

  private:
    int exceptions_at_start_;
};

struct PrintOperation {
    [[gnu::always_inline]] PrintOperation()
        : exceptions_at_start_(open_output().batches == 0 ? open_outermost() : open_output().exceptions_at_outermost) {
        ++open_output().batches;
        ++open_output().operations;
    }
    [[gnu::always_inline]] ~PrintOperation() {
        --open_output().batches;
        if (--open_output().operations == 0 || open_output().batches == 0)
            close_sending_operation(exceptions_at_start_);
    }
    PrintOperation(const PrintOperation&) = delete;
    PrintOperation& operator=(const PrintOperation&) = delete;

  private:
    int exceptions_at_start_;
};

// What the way to the top of the run closed without sending (see
// HeldOutput), taken and forgotten by the end of the run.
HeldOutput take_output_held_by_ending();

}  // namespace lpda
