// Running the NEC-2 engine (Debian's nec2c) on decks in a private temporary
// folder, several processes at once, with a progress bar, and with every
// process ended and the folder removed on every way out, Ctrl-C included.
#pragma once

#include <csignal>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lpda::model {

// The engine is not installed.
struct EngineMissing : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The engine failed; what() is its own error text.
struct EngineFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Ctrl-C (SIGINT), SIGTERM or SIGHUP arrived; the processes are ended.
struct Interrupted : std::runtime_error {
    int signal_number;
    explicit Interrupted(int sig) : std::runtime_error("interrupted"), signal_number(sig) {}
};

// Ctrl-C (SIGINT), SIGTERM and SIGHUP only set a flag while a scope stands,
// so that the program can end its engine processes and remove its temporary
// files before it exits. Scopes may nest; each puts back what it found.
class StopSignalScope {
  public:
    StopSignalScope();
    ~StopSignalScope();
    StopSignalScope(const StopSignalScope&) = delete;
    StopSignalScope& operator=(const StopSignalScope&) = delete;
    // The signal that arrived, 0 for none.
    static int arrived();

  private:
    struct sigaction old_int_ {
    }, old_term_{}, old_hup_{};
};

// One deck for one engine process; `units` is how many frequencies it holds
// (for the progress bar).
struct EngineTask {
    std::string deck;
    int units = 0;
};

// The engine's name: $LPDA_NEC2C if set (a path), else nec2c on the PATH.
std::string engine_name();

// Whether the engine can be found; the path it runs from, or "".
std::string find_engine();

// Runs every task, at most `jobs` at once, and returns each one's output
// text in task order. Shows a bar on standard error when `progress` is set.
// Throws EngineMissing, EngineFailed, Interrupted or std::runtime_error.
std::vector<std::string> run_engine(const std::vector<EngineTask>& tasks, int jobs, bool progress);

// The engine's own error text from the end of its output file.
std::string engine_error_text(const std::string& output);

}  // namespace lpda::model
