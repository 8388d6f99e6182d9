// The feeder match: from the desired R0 and the diameters to the required
// and actual two-wire feeder spacing, impedance and input resistance, and the
// report with the standing-wave ratio. The calculation's three stretches
// between the prompts are operations of their own, so that lpda-model runs
// the same arithmetic with its options in place of the answers.
#include "console/console.h"
#include "design/design_state.h"
#include "design/fault_sites.h"

namespace lpda {

void compute_feeder_impedance() {
    DesignState& s = design();
    set_fault_site(site::feeder_match + 4);
    s.sigma_mean = to_single(Extended(s.sigma) / sqrt(Extended(s.tau)));

    set_fault_site(site::feeder_match + 5);
    const Extended root_f = sqrt(Extended(s.f_high) * Extended(s.f_low));
    const Extended log_argument = Extended(2952) / (root_f * Extended(s.element_dia));
    s.z_avg = to_single((ln(log_argument) - Extended(2.25f)) * Extended(120));

    set_fault_site(site::feeder_match + 6);
    const float q = to_single(Extended(s.r0) / (Extended(s.z_avg) * Extended(s.sigma_mean) * Extended(8)));

    set_fault_site(site::feeder_match + 7);
    const Extended first_term = Extended(q) * Extended(s.r0);
    const Extended second_term = sqrt(Extended(q) * Extended(q) + Extended(1)) * Extended(s.r0);
    s.z0_required = to_single(first_term + second_term);
}

void compute_required_spacing() {
    DesignState& s = design();
    set_fault_site(site::feeder_match + 9);
    s.spacing_required =
        to_single(power(Extended(10), Extended(s.z0_required) / Extended(276)) * Extended(s.feeder_dia) / Extended(2));
    s.spacing_actual = s.spacing_required;
}

void compute_actual_feeder() {
    DesignState& s = design();
    set_fault_site(site::feeder_match + 12);
    const float ratio = to_single(Extended(s.spacing_actual) / Extended(s.feeder_dia) * Extended(2));
    s.z0_actual = to_single(Extended(log10(ratio)) * Extended(276));

    set_fault_site(site::feeder_match + 13);
    s.r0_actual = to_single(
        Extended(s.z0_actual) /
        sqrt(Extended(s.z0_actual) / (Extended(s.z_avg) * Extended(s.sigma_mean) * Extended(4)) + Extended(1)));
}

void compute_feeder_match() {
    DesignState& s = design();
    s.design_changed = 0;
    prompt_r0();
    prompt_element_dia();
    compute_feeder_impedance();
    prompt_feeder_dia();
    compute_required_spacing();
    prompt_feeder_spacing();
    compute_actual_feeder();
    dialog().feeder_matched = true;
}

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
