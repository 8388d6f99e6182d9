// The command line's choice of runner (--runner, --jobs, --hosts, --workdir,
// --slurm-args) as a record, and the runner it names.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "model/engine/runner.h"

namespace lpda::model {

struct RunnerOptions {
    std::string runner = "local";  // local, parallel or slurm
    int jobs = 0;                  // 0: the cores here (local), the worker's cores (parallel), no cap (slurm)
    std::string hosts;             // parallel: the --sshloginfile
    std::string workdir;           // slurm: the folder all nodes see ("" for the current folder)
    std::string slurm_args;        // slurm: further sbatch options, split into words
    int retries = 2;               // parallel and slurm: further tries of a failed deck
    bool progress = false;         // local: the progress bar
};

// Options that do not go together, or a hosts file that cannot be read;
// what() is the line to show (a usage error: exit 2).
struct RunnerUsageError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// The runner the options name. Throws RunnerUsageError.
Runner make_runner(const RunnerOptions& options);

// Splits a line into words as the shell would, but with nothing expanded:
// blanks part words; '...' keeps everything; "..." keeps everything but a
// backslash before " \ $ ` or a new line; a backslash elsewhere keeps the
// next character. Throws RunnerUsageError on an unclosed quote.
std::vector<std::string> split_words(const std::string& line);

}  // namespace lpda::model
