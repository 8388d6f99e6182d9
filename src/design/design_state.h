// The design dialog: the record of the antenna design (its type and the
// calculations over it are in design/calculations/design_record.h) and the
// dialog values beside it, both part of the run's session, and the
// operations that prompt and print.
#pragma once

#include <cstdint>
#include <string>

#include "console/errors/run_error.h"
#include "console/run/session.h"
#include "design/calculations/design_record.h"

namespace lpda {

// The values the dialog keeps beside the record.
struct DialogValues {
    std::string command_letters;  // "TSAFX" after every recalculation
    std::string menu_answer;
    float loop_counter = 0;       // the menu's letter lookup and the schedule's loops
    float entry_value = 0;        // what every numeric prompt reads into
    bool feeder_matched = false;  // a feeder match has run: its results exist
};

// What a run of the dialog holds beside the console's parts: its session
// (start_console<DialogSession>() and the like begin one), so that every
// run starts from a record with every field 0.
struct DialogSession : Session {
    DesignState design;
    DialogValues dialog;
};

// The dialog's records in the session under way, which a run of the dialog
// began as a DialogSession.
[[gnu::always_inline]] inline DesignState& design() { return static_cast<DialogSession&>(session_base()).design; }
[[gnu::always_inline]] inline DialogValues& dialog() { return static_cast<DialogSession&>(session_base()).dialog; }

// The start-up sequence: banner, defaults, the first prompts, the first
// recalculation, then the command menu for the rest of the run. Ends only
// by a RunError or a BreakKey, which run_to_end catches.
[[noreturn]] void run_design_dialog();

// Summary page and the length printers.
void print_design_summary();
void print_feet_inches(float x);
void print_inches(float x);

// Parameter prompts.
void prompt_tau();
void prompt_sigma();
void prompt_alpha();
void prompt_frequencies();
void prompt_r0();
void prompt_element_dia();
void prompt_feeder_dia();
void prompt_feeder_spacing();

// Command menu.
void recalculate();
[[noreturn]] void command_menu();

// Element schedule and feeder match: the dialog's operations around the
// calculations, which prompt and print.
void show_element_schedule();
void compute_feeder_match();  // the X command: its prompts and the feeder match's three stretches
void print_feeder_report();

// Runs one of the design calculations on the dialog's record and stores its
// results; a fault in it becomes the run-time error of the step it names.
template <typename Calculation>
void calculate(Calculation calculation) {
    try {
        design() = calculation(design());
    } catch (const CalculationFault& fault) {
        set_fault_site(fault.site);
        raise_error(fault.code);
    }
}

}  // namespace lpda
