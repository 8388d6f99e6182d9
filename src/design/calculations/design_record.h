// The design calculations: the record of the antenna design and the dialog's
// formulas over it, as pure functions. Each takes the record, gives it back
// with its results stored, and touches nothing else: no console, no state of
// the process, so that the dialog, lpda-model and its searches in many
// threads run the same arithmetic. A fault of that arithmetic leaves as a
// CalculationFault, which names the step it happened at.
#pragma once

#include <cstdint>
#include <optional>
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

// An arithmetic fault of a calculation: the run-time error's code and the
// step (a value of design/calculations/fault_sites.h) at which it happened.
// Nothing of the failing calculation reaches the caller's record.
struct CalculationFault {
    int code;
    std::uint16_t site;
};

// The array design: cot_alpha, alpha, the bandwidths, lambda_max, the boom,
// the element count, the longest element (lengths slot 1) and the stub, from
// f_low, f_high, tau and sigma.
DesignState compute_array_design(DesignState s);

// An accepted ALPHA entry in degrees: alpha, cot_alpha and the sigma it gives.
// Its faults name the ALPHA prompt's step.
DesignState apply_alpha(DesignState s, float degrees);

// The element schedule's loop: lengths and spacings, slots 2 and up, each the
// stored one before it times tau, so that the rounding accumulates along the
// array. The arrays grow to what the schedule needs.
DesignState compute_element_schedule(DesignState s);

// The feeder match's three stretches between its prompts.
DesignState compute_feeder_impedance(DesignState s);  // sigma_mean, z_avg, z0_required from r0, element_dia
DesignState compute_required_spacing(DesignState s);  // spacing_required, and spacing_actual := it, from feeder_dia
DesignState compute_actual_feeder(DesignState s);     // z0_actual, r0_actual from spacing_actual

// What the X command's prompts would take: the desired R0, the diameters and
// the spacing actually used (none: the required spacing, as an empty answer).
struct FeederEntries {
    float r0 = 0;
    float element_dia = 0;
    float feeder_dia = 0;
    std::optional<float> spacing_actual;
};

// The whole feeder match with those entries in place of the answers.
DesignState compute_feeder_match(DesignState s, const FeederEntries& entries);

// The helpers of the formulas: arguments and results are singles. They raise
// their faults as run-time errors of the step that calls them.
float cot(float x);
float acot(float x);
float log10(float x);
float to_degrees(float x);
float to_radians(float x);
// A length in feet as the inches the schedule shows: cut to hundredths.
float inches_cut(float x);

}  // namespace lpda
