// The design dialog: the one record of the antenna design, the dialog values
// beside it, and the operations that read and write them directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lpda {

// Every numeric field is a single. Lengths in feet, diameters and feeder
// spacings in inches, frequencies in MHz, impedances in ohms, alpha in radians.
struct DesignState {
    std::vector<float> lengths = std::vector<float>(31, 0.0f);   // slot 1 the longest element
    std::vector<float> spacings = std::vector<float>(31, 0.0f);  // slot n: from element n-1 to n
    float tau = 0;
    float sigma = 0;
    float r0 = 0;
    float element_dia = 0;
    float feeder_dia = 0;
    float element_count = 0;  // keeps its fraction
    float cot_alpha = 0;
    float design_changed = 0;  // 1 after an accepted TAU, SIGMA or ALPHA entry
    float alpha = 0;
    float f_low = 0;
    float f_high = 0;
    float operating_bw = 0;
    float array_bw = 0;
    float structure_bw = 0;
    float boom_length = 0;
    float stub_length = 0;
    float spacing_actual = 0;
    float lambda_max = 0;
    float sigma_mean = 0;
    float z_avg = 0;
    float z0_required = 0;
    float z0_actual = 0;
    float spacing_required = 0;
    float r0_actual = 0;
};

// The values the dialog keeps beside the record.
struct DialogValues {
    std::string command_letters;  // "TSAFX" after every recalculation
    std::string menu_answer;
    float loop_counter = 0;       // the menu's letter lookup and the schedule's loops
    float entry_value = 0;        // what every numeric prompt reads into
    bool feeder_matched = false;  // a feeder match has run: its results exist
};

DesignState& design();
DialogValues& dialog();

// Every field 0 again, as at program load (for in-process runs).
void reset_design();

// The start-up sequence: banner, defaults, the first prompts, the first
// recalculation, then the command menu for the rest of the run. Ends only
// by a RunError or a BreakKey, which run_to_end catches.
[[noreturn]] void run_design_dialog();

// Array design and summary page.
void compute_array_design();
void print_design_summary();
void print_feet_inches(float x);
void print_inches(float x);
// A length in feet as the inches that print_inches shows: cut to hundredths.
float inches_cut(float x);

// The helpers: arguments and results are singles.
float cot(float x);
float acot(float x);
float log10(float x);
float to_degrees(float x);
float to_radians(float x);

// Parameter prompts.
void prompt_tau();
void prompt_sigma();
void prompt_alpha();
// An accepted ALPHA entry in degrees: alpha, cot_alpha and the sigma it gives.
void apply_alpha(float degrees);
void prompt_frequencies();
void prompt_r0();
void prompt_element_dia();
void prompt_feeder_dia();
void prompt_feeder_spacing();

// Command menu.
void recalculate();
[[noreturn]] void command_menu();

// Element schedule and feeder match. The compute_ operations calculate only,
// from the fields already set; the dialog's operations around them prompt
// and print.
void compute_element_schedule();  // lengths and spacings, slots 2 and up
void show_element_schedule();
void compute_feeder_impedance();  // sigma_mean, z_avg, z0_required from r0, element_dia
void compute_required_spacing();  // spacing_required, and spacing_actual := it, from feeder_dia
void compute_actual_feeder();     // z0_actual, r0_actual from spacing_actual
void compute_feeder_match();      // the X command: prompts and the three above
void print_feeder_report();

}  // namespace lpda
