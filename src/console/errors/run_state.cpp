// The run state: the one record of how the run ends, kept for the run.
#include "console/errors/run_error.h"

namespace lpda {

RunState& run_state() {
    static RunState state;
    return state;
}

void reset_run_state() { run_state() = RunState{}; }

void set_fault_site(std::uint16_t site) { run_state().fault_site = site; }

}  // namespace lpda
