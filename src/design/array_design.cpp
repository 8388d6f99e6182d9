// The array design: from f_low, f_high, tau and sigma to the half apex
// angle, the bandwidths, the boom, the number of elements, the longest
// element and the stub. One statement per step, each ending in a store.
#include "console/console.h"
#include "design/design_state.h"
#include "design/fault_sites.h"

namespace lpda {

void compute_array_design() {
    DesignState& s = design();
    set_fault_site(site::array_design + 1);
    s.cot_alpha = to_single(Ext(s.sigma) / (Ext(1) - Ext(s.tau)) * Ext(4));
    set_fault_site(site::array_design + 2);
    s.alpha = acot(s.cot_alpha);
    set_fault_site(site::array_design + 3);
    s.operating_bw = to_single(Ext(s.f_high) / Ext(s.f_low));
    set_fault_site(site::array_design + 4);
    s.array_bw = to_single(power(Ext(1) - Ext(s.tau), Ext(2)) * Ext(s.cot_alpha) * Ext(7.7f) + Ext(1.1f));
    set_fault_site(site::array_design + 5);
    s.structure_bw = to_single(Ext(s.operating_bw) * Ext(s.array_bw));
    set_fault_site(site::array_design + 6);
    s.lambda_max = to_single(Ext(984) / Ext(s.f_low));
    set_fault_site(site::array_design + 7);
    s.boom_length = to_single((Ext(0.25f) - Ext(0.25f) / Ext(s.structure_bw)) * Ext(s.cot_alpha) * Ext(s.lambda_max));
    set_fault_site(site::array_design + 8);
    const float log_structure_bw = log10(s.structure_bw);
    const float inverse_tau = to_single(Ext(1) / Ext(s.tau));
    const float log_inverse_tau = log10(inverse_tau);
    s.element_count = to_single(Ext(log_structure_bw) / Ext(log_inverse_tau) + Ext(1));
    set_fault_site(site::array_design + 9);
    s.lengths[1] = to_single(Ext(492) / Ext(s.f_low));
    set_fault_site(site::array_design + 10);
    s.stub_length = to_single(Ext(s.lambda_max) / Ext(8));
}

}  // namespace lpda
