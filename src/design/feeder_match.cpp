// The X command: the feeder match's prompts around its three stretches of
// arithmetic (design/calculations), and the report with the standing-wave
// ratio.
#include "console/console.h"
#include "design/calculations/fault_sites.h"
#include "design/design_state.h"

namespace lpda {

// Clearing design_changed keeps show_element_schedule from printing the report again until TAU,
// SIGMA or ALPHA is next entered. Each stretch needs the answers given just before it and the
// results of the stretch before.
void compute_feeder_match() {
    DesignState& s = design();
    s.design_changed = 0;
    prompt_r0();
    prompt_element_dia();
    calculate(compute_feeder_impedance);
    prompt_feeder_dia();
    calculate(compute_required_spacing);
    prompt_feeder_spacing();
    calculate(compute_actual_feeder);
    // Set last: a first match that breaks off leaves it false, and the schedule then has no report
    // to print.
    dialog().feeder_matched = true;
}

// Prints what the last match stored and works out only the standing-wave ratio.
void print_feeder_report() {
    const DesignState& s = design();
    SingleUpdate report;
    set_fault_site(site::feeder_report);
    print_text("", Separator::end_line);
    print_text("Required feeder spacing:", Separator::next_zone);
    print_number(s.spacing_required, Separator::stay);
    print_text("in.", Separator::next_zone);
    print_text("Actual:", Separator::stay);
    print_number(s.spacing_actual, Separator::stay);
    print_text("in.", Separator::end_line);

    print_text("Required feeder Z0:", Separator::next_zone);
    print_number(s.z0_required, Separator::next_zone);
    print_text("Actual:", Separator::stay);
    print_number(s.z0_actual, Separator::end_line);

    print_text("Desired R0:", Separator::next_zone);
    print_text("", Separator::next_zone);
    print_number(s.r0, Separator::next_zone);
    print_text("Actual:", Separator::stay);
    print_number(s.r0_actual, Separator::end_line);

    print_text("SWR:", Separator::next_zone);
    print_text("", Separator::next_zone);
    set_fault_site(site::feeder_report + 1);
    // The larger resistance is divided by the smaller, so for positive values the ratio is at
    // least 1: a desired 200 gives 1.25 with an actual 250 and also with 160.
    if (s.r0 <= s.r0_actual) {
        print_number(to_single(Extended(s.r0_actual) / Extended(s.r0)), Separator::end_line);
    } else if (s.r0_actual == 0.0f) {
        // A zero actual resistance has no finite ratio.
        print_text(" infinite", Separator::end_line);
    } else {
        print_number(to_single(Extended(s.r0) / Extended(s.r0_actual)), Separator::end_line);
    }
}

}  // namespace lpda
