// The error codes' messages, raise_error and the run state.
#include "console/errors/run_error.h"

namespace lpda {

RunState& run_state() {
    static RunState state;
    return state;
}

void reset_run_state() { run_state() = RunState{}; }

void set_fault_site(std::uint16_t site) { run_state().fault_site = site; }

std::string message_text(int code) {
    switch (code) {
        case error_illegal_function_call: return "Illegal function call";
        case error_overflow: return "Overflow";
        case error_division_by_zero: return "Division by zero";
        case error_type_mismatch: return "Type mismatch";
        default: return "Unprintable error";
    }
}

void raise_error(int code) { throw RunError{code}; }

}  // namespace lpda
