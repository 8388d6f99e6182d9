// The report of a run-time error, the break, and the end of a run.
#include "console/run_errors.h"

#include "console/console_session.h"
#include "console/host_terminal.h"
#include "console/keyboard.h"
#include "console/output.h"
#include "console/screen.h"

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

ConversionTrapScope::ConversionTrapScope() { run_state().conversion_trap = true; }
ConversionTrapScope::~ConversionTrapScope() { run_state().conversion_trap = false; }

namespace {

// The classic short busy pause before the keys typed so far are dropped;
// here it lasts a fraction of a millisecond. The fuzz build leaves its
// 200 000 steps out of the coverage count: they branch on nothing an input
// decides, and counting them would make the pause the dearest part of a run.
#if defined(__clang__)
__attribute__((no_sanitize("coverage"), noinline))
#endif
void busy_pause() {
    volatile int pause_step = 0;
    for (int round = 0; round < 200; ++round)
        for (int step = 0; step < 1000; ++step) pause_step = step;
    static_cast<void>(pause_step);
}

void put_hex4(std::uint16_t n) {
    static constexpr char digits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) put_char(static_cast<unsigned char>(digits[(n >> shift) & 15]));
}

}  // namespace

void raise_error(int code) {
    RunState& rs = run_state();
    if (rs.conversion_trap) throw ConversionFault{code};
    rs.last_error = code;
    rs.exit_status = 255;
    {
        OutputBatch batch;
        console().cursor_shown = false;
        new_line();
        put_text(message_text(code));
        put_text(" in ");
        put_text("module ");
        put_text("ORBITS  ");
        put_text(" at address ");
        put_hex4(report_segment);
        put_char(':');
        put_hex4(rs.fault_site);
        new_line();
    }
    end_program(rs.exit_status);
}

void break_program() {
    RunState& rs = run_state();
    discard_keys();
    rs.last_error = -1;  // a break code, not an error code
    {
        OutputBatch batch;
        console().cursor_shown = false;
        put_text("*Break*");
    }
    end_program(rs.exit_status);
}

void end_program(int status) {
    const HostIo& io = host_io();
    if (run_state().last_error != 0 && io.stdin_console && io.stdout_console) {
        {
            OutputBatch batch;
            new_line();
            put_text("Hit any key to return to system");
        }
        flush_output();
        busy_pause();
        wait_for_any_key();
        new_line();
    }
    stop_console();
    throw ProgramEnd{status & 0xFF};
}

}  // namespace lpda
