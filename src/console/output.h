// Output is never held back: what an operation prints is on the terminal, or
// written to the stream, when the operation returns.
//
// Every print operation (put_char, new_line, put_text, the print statements'
// items, clearing) stands in a PrintOperation. On a stream, the bytes of an
// operation are written when the outermost operation returns, even inside a
// page: a page on a stream is never one long write that a signal could cut
// short. On a terminal, several operations may be drawn in one update: an
// OutputBatch (a page, a menu, a report) holds the rendering back until it
// closes, so that the terminal never shows half a page.
#pragma once

namespace lpda {

struct OutputBatch {
    OutputBatch();
    ~OutputBatch();
    OutputBatch(const OutputBatch&) = delete;
    OutputBatch& operator=(const OutputBatch&) = delete;
};

struct PrintOperation {
    PrintOperation();
    ~PrintOperation();
    PrintOperation(const PrintOperation&) = delete;
    PrintOperation& operator=(const PrintOperation&) = delete;
};

// Brings the terminal in step with the screen, or writes the stream bytes.
void flush_output();

}  // namespace lpda
