// The eight parameter prompts. Each prints its question with the items all
// followed by `stay`, reads a number into entry_value, and stores it only
// when it is not 0: an empty answer or 0 keeps the current value.
#include "console/console.h"
#include "design/calculations/fault_sites.h"
#include "design/design_state.h"

#include <utility>

namespace lpda {

namespace {

// Gives the answer back for the caller's test against 0 and leaves it in entry_value, from which
// the caller then stores it. The next question overwrites that value, so it must be used before
// then.
float read_entry(std::string_view input_prompt) {
    dialog().entry_value = input_number(input_prompt, false);
    return dialog().entry_value;
}

}  // namespace

// The early return leaves design_changed alone, so a kept default does not bring the feeder report
// back. The fields derived from tau stay as they were until recalculate runs.
void prompt_tau() {
    DesignState& s = design();
    set_fault_site(site::prompt_tau);
    print_text("Enter TAU, 0.8 <= TAU < 1.0 (default", Separator::stay);
    print_number(s.tau, Separator::stay);
    print_text(")        : ", Separator::stay);
    if (read_entry("") == 0.0f) return;
    s.design_changed = 1;
    s.tau = dialog().entry_value;
}

void prompt_sigma() {
    DesignState& s = design();
    set_fault_site(site::prompt_sigma);
    // The upper bound moves with the stored tau: 0.9 * 0.258 - 0.066 is about 0.166, while 0.8
    // gives about 0.140.
    const float bound = to_single(Extended(s.tau) * Extended(0.258f) - Extended(0.066f));
    print_text("Enter SIGMA, 0.05 <= SIGMA <", Separator::stay);
    print_number(bound, Separator::stay);
    print_text("(default", Separator::stay);
    print_number(s.sigma, Separator::stay);
    print_text("): ", Separator::stay);
    if (read_entry("") == 0.0f) return;
    s.design_changed = 1;
    s.sigma = dialog().entry_value;
}

void prompt_alpha() {
    DesignState& s = design();
    set_fault_site(site::prompt_alpha);
    print_text("Enter ALPHA (default", Separator::stay);
    print_number(to_degrees(s.alpha), Separator::stay);
    print_text("): ", Separator::stay);
    if (read_entry("") == 0.0f) return;
    s.design_changed = 1;
    // The record holds radians but the entry is in degrees; apply_alpha converts it and sets sigma
    // to match. The lambda brings the degrees in because calculate passes the record alone.
    calculate([](DesignState state) { return apply_alpha(std::move(state), dialog().entry_value); });
}

void prompt_frequencies() {
    DesignState& s = design();
    set_fault_site(site::prompt_frequencies);
    // Lowest frequency: asked again, whole text and all, until it is not 0.
    for (;;) {
        print_text("Enter lowest frequency                           ", Separator::stay);
        if (s.f_low != 0.0f) {
            print_text(" (default", Separator::stay);
            print_number(s.f_low, Separator::stay);
            print_text(")", Separator::stay);
        }
        // The loop's end depends on the stored value, not on the answer: with 14 stored, an empty
        // answer is enough; with 0 stored, the question comes again. A 0 must not get through,
        // since compute_array_design divides by f_low.
        if (read_entry(": ") != 0.0f) s.f_low = dialog().entry_value;
        if (s.f_low != 0.0f) break;
    }
    // Highest frequency: asked again from the default's place only, so a
    // refused first answer leaves a line with just ": ".
    print_text("Enter highest frequency                          ", Separator::stay);
    for (;;) {
        if (s.f_high != 0.0f) {
            print_text(" (default", Separator::stay);
            print_number(s.f_high, Separator::stay);
            print_text(")", Separator::stay);
        }
        if (read_entry(": ") != 0.0f) s.f_high = dialog().entry_value;
        // A zero here would make operating_bw and structure_bw 0, and the boom formula divides by
        // the latter.
        if (s.f_high != 0.0f) break;
    }
}

// Leaves design_changed alone, as do the other feeder prompts: compute_feeder_match has just
// cleared it, and the answer goes straight into the match under way.
void prompt_r0() {
    DesignState& s = design();
    set_fault_site(site::prompt_r0);
    print_text("", Separator::end_line);
    print_text("", Separator::end_line);
    print_text("Enter desired R0 (default", Separator::stay);
    print_number(s.r0, Separator::stay);
    print_text(")                  : ", Separator::stay);
    if (read_entry("") != 0.0f) s.r0 = dialog().entry_value;
}

void prompt_element_dia() {
    DesignState& s = design();
    set_fault_site(site::prompt_element_dia);
    print_text("Enter element dia. in inches (default", Separator::stay);
    print_number(s.element_dia, Separator::stay);
    print_text(")     : ", Separator::stay);
    if (read_entry("") != 0.0f) s.element_dia = dialog().entry_value;
}

void prompt_feeder_dia() {
    DesignState& s = design();
    set_fault_site(site::prompt_feeder_dia);
    print_text("Enter feeder wire dia. in inches (default", Separator::stay);
    print_number(s.feeder_dia, Separator::stay);
    if (read_entry(") : ") != 0.0f) s.feeder_dia = dialog().entry_value;
}

// The default is what compute_required_spacing has just put in spacing_actual, so a spacing
// entered in an earlier match is not offered again.
void prompt_feeder_spacing() {
    DesignState& s = design();
    set_fault_site(site::prompt_feeder_spacing);
    print_text("Enter actual feeder spacing in inches (default =", Separator::stay);
    print_number(s.spacing_actual, Separator::stay);
    if (read_entry("): ") != 0.0f) s.spacing_actual = dialog().entry_value;
}

}  // namespace lpda
