// Test support: an in-process run of the console over a scripted input, with
// what it wrote to its output and to the echo terminal kept.
#pragma once

#include <string>
#include <utility>

#include "console/run/console_session.h"

namespace lpda {

struct InMemoryRun {
    std::string input;
    std::string output;
    std::string echo;
};

// Ends a run still going, then starts one over `input`.
inline void start_run(InMemoryRun& run, std::string input, bool stdin_console, bool stdout_console) {
    stop_console();
    run.input = std::move(input);
    run.output.clear();
    run.echo.clear();
    start_in_memory_console({.input = run.input,
                             .output = &run.output,
                             .stdin_console = stdin_console,
                             .stdout_console = stdout_console,
                             .echo_output = &run.echo});
}

}  // namespace lpda
