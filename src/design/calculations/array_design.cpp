// The array design: from f_low, f_high, tau and sigma to the half apex
// angle, the bandwidths, the boom, the number of elements, the longest
// element and the stub. One statement per step, each ending in a store.
#include "console/numbers/extended.h"
#include "design/calculations/design_record.h"
#include "design/calculations/fault_sites.h"
#include "design/calculations/steps.h"

namespace lpda {

// Later steps read the singles stored by earlier ones, so their order is fixed. The variable step
// belongs to at_steps, which reads it when it catches an error; each assignment must come before
// the formulas it names.
DesignState compute_array_design(DesignState s) {
    return at_steps(site::array_design + 1, [&](std::uint16_t& step) {
        // With tau 0.9 and sigma 0.15 this is 0.15 / 0.1 * 4 = 6, and alpha is then atan(1/6),
        // about 0.165.
        s.cot_alpha = to_single(Extended(s.sigma) / (Extended(1) - Extended(s.tau)) * Extended(4));
        step = site::array_design + 2;
        s.alpha = acot(s.cot_alpha);
        step = site::array_design + 3;
        s.operating_bw = to_single(Extended(s.f_high) / Extended(s.f_low));
        step = site::array_design + 4;
        s.array_bw =
            to_single(power(Extended(1) - Extended(s.tau), Extended(2)) * Extended(s.cot_alpha) * Extended(7.7f) +
                      Extended(1.1f));
        step = site::array_design + 5;
        s.structure_bw = to_single(Extended(s.operating_bw) * Extended(s.array_bw));
        step = site::array_design + 6;
        s.lambda_max = to_single(Extended(984) / Extended(s.f_low));
        step = site::array_design + 7;
        s.boom_length = to_single((Extended(0.25f) - Extended(0.25f) / Extended(s.structure_bw)) *
                                  Extended(s.cot_alpha) * Extended(s.lambda_max));
        step = site::array_design + 8;
        const float log_structure_bw = log10(s.structure_bw);
        const float inverse_tau = to_single(Extended(1) / Extended(s.tau));
        const float log_inverse_tau = log10(inverse_tau);
        // With a structure bandwidth of 3.124 and tau 0.9 this is about 10.8 + 1 = 11.8;
        // compute_element_schedule adds 0.5 and so counts to 12.
        s.element_count = to_single(Extended(log_structure_bw) / Extended(log_inverse_tau) + Extended(1));
        step = site::array_design + 9;
        s.lengths[1] = to_single(Extended(492) / Extended(s.f_low));
        step = site::array_design + 10;
        s.stub_length = to_single(Extended(s.lambda_max) / Extended(8));
        return s;
    });
}

// Solves the array design's first formula for sigma. Sigma must be stored too, because
// compute_array_design works out cot_alpha and alpha from it again and would otherwise undo the
// entry. With tau 0.9, 10 degrees give 0.025 * 5.67, about 0.142.
DesignState apply_alpha(DesignState s, float degrees) {
    return at_steps(site::prompt_alpha, [&](std::uint16_t&) {
        s.alpha = to_radians(degrees);
        s.cot_alpha = cot(s.alpha);
        const Extended quarter_less = Extended(0.25f) - Extended(s.tau) / Extended(4);
        s.sigma = to_single(quarter_less * Extended(s.cot_alpha));
        return s;
    });
}

}  // namespace lpda
