// Running the NEC-2 engine (Debian's nec2c) on decks in a private temporary
// folder, several processes at once, with a progress bar, and with every
// process ended and the folder removed on every way out, Ctrl-C included.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include <spawn.h>

namespace lpda::model {

// The engine is not installed.
struct EngineMissing : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The engine failed; what() says how (its exit status or the signal that
// ended it, its own error text, a timeout, a runaway output).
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
// files before it exits. Scopes may nest; each puts back the handlers it
// found, and only the outermost starts with the flag cleared, so a signal
// that arrived before an inner scope is still seen inside it.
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

// What one engine run may take, worked out from its deck (its segments,
// frequencies and pattern points): the time before it is ended, and the
// size its output file may reach. Both leave a wide margin over what the
// engine needs.
struct EngineLimits {
    double timeout_seconds = 0;
    std::uint64_t output_bytes = 0;
};
EngineLimits engine_limits(const std::string& deck);

// About how long one core takes for the deck, in seconds: good for ordering
// decks by their cost, not for a deadline.
double engine_seconds_estimate(const std::string& deck);

// A timeout for every run from here on instead of the scaled one (the
// command line's --engine-timeout); 0 puts the scaled one back.
void set_engine_timeout(double seconds);

// How long an engine that ignores SIGTERM is given before SIGKILL.
constexpr double engine_grace_seconds = 2;

// The engine's name: $LPDA_NEC2C if set (a path), else nec2c on the PATH.
std::string engine_name();

// Whether the engine can be found; the path it runs from, or "".
std::string find_engine();

// Spawn attributes for a child in a process group of its own (so that it
// and anything it starts can be ended together, and the terminal's Ctrl-C
// reaches only this program, which ends them), no signal blocked, and the
// given signals at their default action. The caller destroys them.
void own_group_attributes(posix_spawnattr_t& attributes, std::initializer_list<int> default_signals);

// The program of that name on the PATH (a regular, executable file), or "".
std::string find_on_path(const std::string& name);

// Runs tasks 0 .. count-1, at most `jobs` at once. Task k's deck is made by
// `make(k)` only when its process starts, and its output is handed to
// `take(k, output)` as soon as the process has ended (in the order the
// processes end), so that neither the decks nor the outputs are all held
// at once. `total_units` is the sum of the tasks' units, for the bar on
// standard error that `progress` shows. Each process runs in a process group
// of its own, which is ended (SIGTERM, then SIGKILL after the grace period)
// on every way out. Throws EngineMissing, EngineFailed, Interrupted or
// std::runtime_error, and whatever `make` or `take` throws.
void run_engine(std::size_t count, int total_units, const std::function<EngineTask(std::size_t)>& make,
                const std::function<void(std::size_t, std::string&&)>& take, int jobs, bool progress);

// The same for tasks held in a vector: each one's output text in task order.
std::vector<std::string> run_engine(const std::vector<EngineTask>& tasks, int jobs, bool progress);

// The engine's own error text from the end of its output file.
std::string engine_error_text(const std::string& output);

}  // namespace lpda::model
