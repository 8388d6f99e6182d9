// The summary page: twelve lines, every value starting in column 29.
#include "console/console.h"
#include "design/calculations/fault_sites.h"
#include "design/design_state.h"

namespace lpda {

namespace {

// Writes the current design as labelled rows, reading the shared state without changing it.
// value_line serves the plain numbers: the label and an empty print each move on one zone, which
// brings the value to column 29. Rows with two numbers, feet and inches or a longer label are
// spelled out in print_design_summary.
void value_line(std::string_view label, float value) {
    print_text(label, Separator::next_zone);
    print_text("", Separator::next_zone);
    print_number(value, Separator::end_line);
}

}  // namespace

void print_design_summary() {
    const DesignState& s = design();
    SingleUpdate page;  // the page goes out in one write
    set_fault_site(site::summary_page);
    clear_screen();
    print_text("", Separator::end_line);
    print_text("Frequency:", Separator::next_zone);
    print_text("", Separator::next_zone);
    print_number(s.f_low, Separator::stay);
    print_text("to", Separator::stay);
    print_number(s.f_high, Separator::end_line);
    value_line("Operating BW:", s.operating_bw);
    value_line("Array BW:", s.array_bw);
    value_line("Structure BW:", s.structure_bw);
    value_line("TAU:", s.tau);
    value_line("SIGMA:", s.sigma);
    // The angle is held in radians and turned into degrees just for display.
    value_line("ALPHA:", to_degrees(s.alpha));
    set_fault_site(site::feet_inches);
    // The trailing spaces make the label 15 characters, past the first 14-column zone, so a single
    // zone step reaches column 29.
    print_text("Boom length:   ", Separator::next_zone);
    print_feet_inches(s.boom_length);
    print_text("", Separator::end_line);
    print_text("Number of elements:", Separator::next_zone);
    print_number(s.element_count, Separator::end_line);
    print_text("Longest element:", Separator::next_zone);
    print_feet_inches(s.lengths[1]);
    print_text("", Separator::end_line);
    print_text("Max. stub length:", Separator::next_zone);
    print_feet_inches(s.stub_length);
    print_text("", Separator::end_line);
}

}  // namespace lpda
