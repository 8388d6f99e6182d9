// The start-up sequence of a run.
#include "console/console.h"
#include "design/calculations/fault_sites.h"
#include "design/design_state.h"

namespace lpda {

void run_design_dialog() {
    DesignState& s = design();
    set_fault_site(site::start_up);
    clear_screen();
    set_text_colour(14);  // yellow on black for the rest of the run
    {
        SingleUpdate banner;
        print_text("", Separator::end_line);
        print_text("LOG-PERIODIC DIPOLE ARRAY CALCULATIONS", Separator::end_line);
        print_text("", Separator::end_line);
    }
    s.tau = 0.9f;
    s.sigma = 0.05f;
    s.r0 = 200;
    s.element_dia = 0.125f;
    s.feeder_dia = 0.125f;
    prompt_frequencies();
    prompt_tau();
    prompt_sigma();
    recalculate();
    command_menu();
}

}  // namespace lpda
