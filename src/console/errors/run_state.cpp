// The run state: the record of how the run ends, kept in its session.
#include "console/errors/errors_part.h"
#include "console/errors/run_error.h"

namespace lpda {

RunState& run_state() { return session_base().run_state; }

void set_fault_site(std::uint16_t site) { run_state().fault_site = site; }

}  // namespace lpda
