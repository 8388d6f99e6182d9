// The element schedule view: the schedule's lengths and spacings worked out
// (design/calculations), then the summary page, the feeder report while the
// design has changed since the last feeder match, and the table.
#include "console/console.h"
#include "design/calculations/fault_sites.h"
#include "design/calculations/schedule_slots.h"
#include "design/design_state.h"

namespace lpda {

namespace {

void print_row(float i) {
    DesignState& s = design();
    print_number(i, Separator::stay);
    print_tab(5);
    print_text("", Separator::stay);
    print_feet_inches(s.lengths[schedule_slot(Extended(i), s.lengths)]);
    print_tab(35);
    print_text("", Separator::stay);
    if (i == 1.0f) print_text("  - ", Separator::stay);
    else print_feet_inches(s.spacings[schedule_slot(Extended(i), s.spacings)]);
    print_text("", Separator::end_line);
}

}  // namespace

void show_element_schedule() {
    DesignState& s = design();
    float& i = dialog().loop_counter;
    SingleUpdate schedule;

    calculate(compute_element_schedule);

    print_design_summary();
    // Before the first feeder match there are no results to report.
    if (s.design_changed == 1.0f && dialog().feeder_matched) print_feeder_report();
    print_text("", Separator::end_line);
    print_text("El.  Length", Separator::stay);
    print_tab(36);
    print_text("", Separator::stay);
    print_text("Spacing", Separator::end_line);

    set_fault_site(site::schedule_rows);
    const float limit = to_single(Extended(s.element_count) + Extended(0.5f));
    for (i = 1; i <= limit; count_on(i)) print_row(i);
}

}  // namespace lpda
