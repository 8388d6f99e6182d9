// Runs a program once as a whole process, its standard input read from a
// file, and measures it: wall time from spawn to reaping, exit status, and
// (when asked) the bytes it wrote. Peak memory is measured by
// lpda_peak_memory (peak_memory.cpp), not here: the rusage of a spawned child
// also counts the pages of the process that spawned it.
#pragma once

#include <string>
#include <vector>

namespace lpda {

enum class OutputTo {
    dev_null,  // standard output is /dev/null
    pipe,      // standard output is a pipe that this process reads to the end
};

struct ProcessRun {
    double seconds = 0;  // spawn to reaped, wall clock
    int status = -1;     // exit status, or 128 + signal
    std::string output;  // what it wrote, for OutputTo::pipe
};

// Runs argv[0] (no PATH search) with the arguments argv[1...]. Standard error
// goes to /dev/null. Throws std::runtime_error when the program cannot be
// started.
ProcessRun run_process(const std::vector<std::string>& argv, const std::string& input_file, OutputTo to);
inline ProcessRun run_process(const std::string& path, const std::string& input_file, OutputTo to) {
    return run_process(std::vector<std::string>{path}, input_file, to);
}

}  // namespace lpda
