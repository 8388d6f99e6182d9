// Run-time errors, the break and the end of a run.
//
// A run ends in one of two ways: a run-time error (raise_error, exit status
// 255) or a break key typed in the line editor (break_program, status 0).
// Neither exits the process where it happens: end_program unwinds to main
// with a ProgramEnd, so that tests and fuzzers can run the dialog in-process
// and nothing that a failing calculation was about to store is stored.
#pragma once

#include <cstdint>
#include <string>

namespace lpda {

// Thrown by end_program once everything due at the end has been shown;
// main (or a test harness) catches it and ends with `status`.
struct ProgramEnd {
    int status;
};

// Thrown by raise_error while conversion_trap stands: the line input catches
// it, shows the message and asks again.
struct ConversionFault {
    int code;
};

// The error codes the program raises.
inline constexpr int error_illegal_function_call = 5;
inline constexpr int error_overflow = 6;
inline constexpr int error_division_by_zero = 11;
inline constexpr int error_type_mismatch = 13;
inline constexpr int error_input_past_end = 62;

struct RunState {
    int last_error = 0;   // 0 until an error or a break
    int exit_status = 0;  // 255 after raise_error
    bool conversion_trap = false;
    std::uint16_t fault_site = 0;  // which step of the dialog is running
};

RunState& run_state();

// Puts the run state back to its start (for in-process runs of the dialog).
void reset_run_state();

// Names the step of the dialog that runs now; a report shows it as the second
// half of its address, so that reports of different steps can be told apart.
void set_fault_site(std::uint16_t site);

// The first half of a report's address: the same for the whole run.
inline constexpr std::uint16_t report_segment = 0x1F3A;

std::string message_text(int code);

[[noreturn]] void raise_error(int code);
[[noreturn]] void break_program();
[[noreturn]] void end_program(int status);

// Stands in conversion_trap for exactly its lifetime.
struct ConversionTrapScope {
    ConversionTrapScope();
    ~ConversionTrapScope();
    ConversionTrapScope(const ConversionTrapScope&) = delete;
    ConversionTrapScope& operator=(const ConversionTrapScope&) = delete;
};

}  // namespace lpda
