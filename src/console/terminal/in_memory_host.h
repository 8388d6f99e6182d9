// The in-memory host, for in-process runs (tests, fuzzing, benchmarks):
// input from a string, output appended to strings, nothing of the real
// process touched.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lpda {

struct InMemoryHost {
    std::string_view input;
    std::string* output = nullptr;  // the terminal's or the stream's bytes
    bool stdin_console = false;
    bool stdout_console = false;
    int rows = 25;  // the terminal's size
    int cols = 80;
    std::string* echo_output = nullptr;  // the edited answer's view while output is a stream
    bool utf8_keys = false;
    bool stream_may_be_shown = false;
    // When not 0: once the run has put this many characters on the screen
    // or the stream, the input ends, as if it had been no longer (bounds the
    // work of a run that a few keys can make long, such as a schedule of
    // thousands of rows shown again and again).
    std::size_t input_ends_after_characters = 0;
    bool dumb_terminal = false;  // TERM=dumb: plain output, keys in line mode
};

// Makes this the host in use; `setup`'s strings must outlive the run.
void start_in_memory_host(const InMemoryHost& setup);

}  // namespace lpda
