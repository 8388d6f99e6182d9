// The in-memory host, for in-process runs (tests, fuzzing, benchmarks):
// input from a string, output appended to strings, nothing of the real
// process touched.
#pragma once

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
};

// Makes this the host in use; `setup`'s strings must outlive the run.
void start_in_memory_host(const InMemoryHost& setup);

}  // namespace lpda
