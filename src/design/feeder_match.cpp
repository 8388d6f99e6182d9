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
    s.sigma_mean = to_single(Ext(s.sigma) / sqrt(Ext(s.tau)));

    set_fault_site(site::feeder_match + 5);
    const Ext root_f = sqrt(Ext(s.f_high) * Ext(s.f_low));
    const Ext log_argument = Ext(2952) / (root_f * Ext(s.element_dia));
    s.z_avg = to_single((ln(log_argument) - Ext(2.25f)) * Ext(120));

    set_fault_site(site::feeder_match + 6);
    const float q = to_single(Ext(s.r0) / (Ext(s.z_avg) * Ext(s.sigma_mean) * Ext(8)));

    set_fault_site(site::feeder_match + 7);
    const Ext first_term = Ext(q) * Ext(s.r0);
    const Ext second_term = sqrt(Ext(q) * Ext(q) + Ext(1)) * Ext(s.r0);
    s.z0_required = to_single(first_term + second_term);
}

void compute_required_spacing() {
    DesignState& s = design();
    set_fault_site(site::feeder_match + 9);
    s.spacing_required = to_single(power(Ext(10), Ext(s.z0_required) / Ext(276)) * Ext(s.feeder_dia) / Ext(2));
    s.spacing_actual = s.spacing_required;
}

void compute_actual_feeder() {
    DesignState& s = design();
    set_fault_site(site::feeder_match + 12);
    const float ratio = to_single(Ext(s.spacing_actual) / Ext(s.feeder_dia) * Ext(2));
    s.z0_actual = to_single(Ext(log10(ratio)) * Ext(276));

    set_fault_site(site::feeder_match + 13);
    s.r0_actual =
        to_single(Ext(s.z0_actual) / sqrt(Ext(s.z0_actual) / (Ext(s.z_avg) * Ext(s.sigma_mean) * Ext(4)) + Ext(1)));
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
    OutputBatch report;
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
        print_number(to_single(Ext(s.r0_actual) / Ext(s.r0)), Separator::end_line);
    } else if (s.r0_actual == 0.0f) {
        // A zero actual resistance has no finite ratio.
        print_text(" infinite", Separator::end_line);
    } else {
        print_number(to_single(Ext(s.r0) / Ext(s.r0_actual)), Separator::end_line);
    }
}

}  // namespace lpda
