// The report of a run-time error, the break, and the end of a run.
#include "console/run/run_end.h"

#include <cstdint>
#include <optional>

#include "console/errors/run_error.h"
#include "console/keys/keyboard.h"
#include "console/run/console_session.h"
#include "console/screen/output_batch.h"
#include "console/screen/screen.h"
#include "console/screen/transport.h"
#include "console/terminal/host.h"
#include "console/terminal/output.h"

namespace lpda {

namespace {

// The classic short busy pause before the keys typed so far are dropped;
// here it lasts a fraction of a millisecond. The fuzz build (the usual
// FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION) leaves it out: its 200 000 steps
// branch on nothing an input decides, and would be the dearest part of a run.
void busy_pause() {
#if !defined(FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION)
    volatile int pause_step = 0;
    for (int round = 0; round < 200; ++round)
        for (int step = 0; step < 1000; ++step) pause_step = step;
    static_cast<void>(pause_step);
#endif
}

void put_hex4(std::uint16_t n) {
    static constexpr char digits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) put_char(static_cast<unsigned char>(digits[(n >> shift) & 15]));
}

// The output that the error's way up closed unsent stays held, as it was
// where the error came, until the end of the run has added its own: the
// terminal gets the page, the report and the key prompt in one update.
struct HeldOutputScope {
    std::optional<SingleUpdate> batch;
    std::optional<PrintOperation> operation;
    explicit HeldOutputScope(HeldOutput held) {
        if (held == HeldOutput::operation) operation.emplace();
        else if (held == HeldOutput::batch) batch.emplace();
    }
};

}  // namespace

int end_by_error(int code) {
    const HeldOutputScope held(take_output_held_by_ending());
    RunState& rs = run_state();
    rs.last_error = code;
    rs.exit_status = 255;
    {
        SingleUpdate batch;
        transport().cursor_shown = false;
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
    return end_program(rs.exit_status);
}

int end_by_break() {
    const HeldOutputScope held(take_output_held_by_ending());
    RunState& rs = run_state();
    discard_keys();
    rs.last_error = -1;  // a break code, not an error code
    {
        SingleUpdate batch;
        transport().cursor_shown = false;
        put_text("*Break*");
    }
    return end_program(rs.exit_status);
}

int end_program(int status) {
    const HostStreams& io = host_streams();
    if (run_state().last_error != 0 && io.stdin_console && io.stdout_console) {
        {
            SingleUpdate batch;
            new_line();
            put_text("Hit any key to return to system");
        }
        flush_output();
        busy_pause();
        wait_for_any_key();
        new_line();
    }
    stop_console();
    if (stream_write_failure() != 0) return exit_output_failed;
    return status & 0xFF;
}

int run_to_end(const std::function<void()>& body) {
    try {
        body();
    } catch (const RunError& error) {
        return end_by_error(error.code);
    } catch (const BreakKey&) {
        return end_by_break();
    }
    return 0;
}

}  // namespace lpda
