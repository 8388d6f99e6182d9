// Output is never held back: what an operation prints is on the terminal, or
// written to the stream, when the operation returns. An operation opens an
// OutputBatch; when the outermost batch closes, everything the operation
// changed goes out in one write.
#pragma once

namespace lpda {

struct OutputBatch {
    OutputBatch();
    ~OutputBatch();
    OutputBatch(const OutputBatch&) = delete;
    OutputBatch& operator=(const OutputBatch&) = delete;
};

// Brings the terminal in step with the screen, or writes the stream bytes.
void flush_output();

}  // namespace lpda
