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
// The screen model only counts the open batches and operations; what is done
// when they close is the terminal layer's (console/terminal/output.h), which
// installs it as the OutputSink. A batch closed by a RunError or a BreakKey on
// its way to the top of the run sends nothing: the end of the run sends it
// together with the report, as one update (see take_output_held_by_ending).
#pragma once

namespace lpda {

struct SingleUpdate {
    SingleUpdate();
    ~SingleUpdate();
    SingleUpdate(const SingleUpdate&) = delete;
    SingleUpdate& operator=(const SingleUpdate&) = delete;

  private:
    int exceptions_at_start_;
};

struct PrintOperation {
    PrintOperation();
    ~PrintOperation();
    PrintOperation(const PrintOperation&) = delete;
    PrintOperation& operator=(const PrintOperation&) = delete;

  private:
    int exceptions_at_start_;
};

// What the terminal layer does when the outermost batch closes (bring the
// terminal in step) and when an operation closes inside a batch (write the
// stream bytes so far).
struct OutputSink {
    void (*outermost_closed)() = nullptr;
    void (*operation_closed_in_batch)() = nullptr;
};
void set_output_sink(OutputSink sink);

// What the way to the top of the run closed without sending: an operation, a
// batch, or nothing. Taken (and forgotten) by the end of the run.
enum class HeldOutput { none, batch, operation };
HeldOutput take_output_held_by_ending();

}  // namespace lpda
