// The command menu: two lines, one answer, the letter looked up in
// command_letters, the numbered dispatch and the recalculation after it.
#include "console/console.h"
#include "design/calculations/fault_sites.h"
#include "design/design_state.h"

namespace lpda {

void recalculate() {
    calculate(compute_array_design);
    print_design_summary();
    assign_text(dialog().command_letters, "TSAFX");
}

namespace {

void feeder_command() {
    compute_feeder_match();
    print_feeder_report();
}

void print_menu_lines() {
    SingleUpdate lines;
    print_text("", Separator::end_line);
    print_text("", Separator::end_line);
    print_text("Change: <T>au, <S>igma, <A>lpha, <F>requency,  < CTRL-C > to terminate", Separator::end_line);
    print_text("Calculate: <X>msn line                         < RETURN > for element data", Separator::stay);
}

// The position of the answer's first letter in command_letters, found with
// the single-precision loop counter; 0 when no letter matches.
std::int16_t look_up_command() {
    DialogValues& d = dialog();
    const float limit = to_single(Extended(text_length(d.command_letters)));
    for (d.loop_counter = 1; d.loop_counter <= limit;
         d.loop_counter = to_single(Extended(d.loop_counter) + Extended(1))) {
        const std::int16_t i = round_to_int16(Extended(d.loop_counter));
        if (compare_text(left_text(d.menu_answer, 1), mid_text(d.command_letters, i, 1)) == Comparison::equal)
            return round_to_int16(Extended(d.loop_counter));
    }
    return 0;
}

}  // namespace

void command_menu() {
    DialogValues& d = dialog();
    for (;;) {
        set_fault_site(site::menu);
        print_menu_lines();
        assign_text(d.menu_answer, input_line("", true));
        if (compare_text(d.menu_answer, "") == Comparison::equal) {
            show_element_schedule();
            continue;
        }
        // Lower-case letters select the same commands as upper-case ones.
        const int c = char_code(d.menu_answer);
        if (c >= char_code("a")) assign_text(d.menu_answer, char_text(static_cast<std::int16_t>(c - 32)));
        const std::int16_t command = look_up_command();
        if (command == 0) continue;
        select_subroutine(command, {prompt_tau, prompt_sigma, prompt_alpha, prompt_frequencies, feeder_command});
        recalculate();
    }
}

}  // namespace lpda
