// The end of a run: the report of a run-time error, the break, the final key
// prompt and end_program. The top of the console's layers.
//
// A run ends in one of two ways: a run-time error (a RunError, exit status
// 255) or a break key typed in the line editor (a BreakKey, status 0). Both
// are thrown where they happen and caught here, by run_to_end, at the top of
// the run: the report or "*Break*" is shown there, the final key awaited
// there, the terminal put back, and the status given back to main (or to a
// test harness), so that tests and fuzzers can run the dialog in-process.
#pragma once

#include <functional>

namespace lpda {

// The exit status of a run whose output stream could not all be written (a
// full disk, an I/O error), whatever ended it: the output is incomplete.
inline constexpr int exit_output_failed = 1;

// Runs `body` (the dialog, or a part of it) until a run-time error or a break
// key ends the run; gives the exit status. Should `body` return, the run is
// stopped and 0 given.
int run_to_end(const std::function<void()>& body);

// The report line of a run-time error (status 255) and the end of the run.
int end_by_error(int code);

// "*Break*" behind the typed text (status 0) and the end of the run.
int end_by_break();

// The final key prompt where the run was interactive, then the console
// stopped; gives `status` as the exit status (its low 8 bits), or
// exit_output_failed where a write of the output stream failed.
int end_program(int status);

}  // namespace lpda
