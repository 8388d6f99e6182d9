// Run-time errors: their codes and messages, the RunError that raise_error
// throws, and the run state that the end of a run reports.
//
// The bottom of the console's layers: it uses nothing of the others. Raising
// an error only throws; the report line, the key prompt and the exit status
// come from the catch at the top of the run (console/run/run_end.h), so that
// the arithmetic below never reaches the terminal and nothing that a failing
// calculation was about to store is stored. The one other place that catches
// a RunError is the conversion of a typed answer (the conversion trap of the
// line input), which refuses the answer and asks again.
#pragma once

#include <cstdint>
#include <string>

namespace lpda {

// The error codes the program raises.
inline constexpr int error_illegal_function_call = 5;
inline constexpr int error_overflow = 6;
inline constexpr int error_division_by_zero = 11;
inline constexpr int error_type_mismatch = 13;
inline constexpr int error_input_past_end = 62;

// Thrown by raise_error.
struct RunError {
    int code;
};

// Thrown by the line editor when a break key is typed: the run ends with
// "*Break*" and status 0.
struct BreakKey {};

struct RunState {
    int last_error = 0;            // 0 until an error or a break
    int exit_status = 0;           // 255 after a run-time error
    std::uint16_t fault_site = 0;  // which step of the dialog is running
};

// The run state of the session under way.
RunState& run_state();

// Names the step of the dialog that runs now; a report shows it as the second
// half of its address, so that reports of different steps can be told apart.
void set_fault_site(std::uint16_t site);

// The first half of a report's address: the same for the whole run.
inline constexpr std::uint16_t report_segment = 0x1F3A;

std::string message_text(int code);

[[noreturn]] void raise_error(int code);

}  // namespace lpda
