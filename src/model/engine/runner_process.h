// What the runners that hand the engine to other machines share: a private
// folder that removes itself, one helper program (GNU parallel, sbatch) run
// to its end in a process group of its own and ended with it on Ctrl-C, and
// the check that an engine output that came back is whole.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/engine/engine_run.h"

namespace lpda::model::runner_detail {

// A folder made by mkdtemp as `parent`/`prefix`XXXXXX, mode 700, removed
// with everything in it on every way out.
struct PrivateFolder {
    std::string path;
    PrivateFolder(const std::string& parent, const std::string& prefix);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
};

// $TMPDIR, or /tmp.
std::string temporary_base();

// The whole file, or "" when it cannot be read.
std::string read_text(const std::string& path);
// Writes (or replaces) a file with mode `mode`; throws std::runtime_error.
void write_text(const std::string& path, const std::string& text, unsigned mode = 0600);

// One run of a helper program: its argument vector (never a shell line),
// the folder it runs in, and files for its standard output and error
// (standard input is /dev/null).
struct ProgramRun {
    std::vector<std::string> argv;
    std::string folder;
    std::string stdout_path;
    std::string stderr_path;
    // More than 0: a clean-up run after a stop, which Ctrl-C does not end,
    // but this many seconds do.
    double cleanup_seconds = 0;
};

// Runs it to its end in a process group of its own and gives its wait
// status. When Ctrl-C, SIGTERM or SIGHUP arrives (a StopSignalScope must
// stand), calls `on_stop` (to cancel what the program started elsewhere),
// ends the group (SIGTERM, SIGKILL after the grace period) and throws
// Interrupted. Throws std::runtime_error when the program cannot start.
// `pid`, when given, is set to the program's process id once it started.
// `watch`, when given, is called about every `watch_seconds` while the
// program runs; what it throws ends the program's group and goes on.
int run_program(const ProgramRun& run, const std::function<void()>& on_stop = {}, long* pid = nullptr,
                const std::function<void()>& watch = {}, double watch_seconds = 5);

// The last line of a text with anything on it, trimmed.
std::string last_line(const std::string& text);

// Whether an engine output is whole: the engine's closing run time line
// is its last.
bool engine_output_complete(const std::string& output);

// "exit status N", "killed by signal N (name)": what a wait status says.
std::string status_text(int status);

}  // namespace lpda::model::runner_detail
