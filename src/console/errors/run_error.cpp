// The error codes' messages and raise_error: no state, so that the design
// calculations and lpda-model use them without the run state.
#include "console/errors/run_error.h"

namespace lpda {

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
