// Runs the dialog's calculations for lpda-model, in the dialog's own
// single-precision arithmetic and with its faults.
#include "model/model_design.h"

#include "console/console.h"

namespace lpda::model {

namespace {

// The dialog's arithmetic reports a fault by throwing a RunError (raise_error),
// which in lpda ends the run at its top. lpda-model catches it around every
// calculation, so that a fault becomes its own error message and exit
// status, without any change to what lpda does.
template <typename Step>
void under_fault_trap(const char* what, Step step) {
    try {
        step();
    } catch (const RunError& fault) {
        throw DesignFault(fault.code, message_text(fault.code) + " in " + what);
    }
}

// The schedule's rows: the dialog's loop counter from 1 while it is not above
// element_count + 0.5, counted the same way.
std::size_t schedule_rows(const DesignState& s) {
    std::size_t rows = 0;
    under_fault_trap("the element schedule", [&] {
        const float limit = to_single(Extended(s.element_count) + Extended(0.5f));
        for (float i = 1; i <= limit; i = to_single(Extended(i) + Extended(1))) ++rows;
    });
    return rows;
}

}  // namespace

ModelDesign compute_model_design(const DesignRequest& request) {
    reset_design();
    DesignState& s = design();
    s.f_low = request.f_low;
    s.f_high = request.f_high;
    s.tau = request.tau;
    s.sigma = request.sigma;
    s.r0 = request.r0;
    s.element_dia = request.element_dia;
    s.feeder_dia = request.feeder_dia;
    if (request.alpha_degrees) under_fault_trap("the ALPHA entry", [&] { apply_alpha(*request.alpha_degrees); });
    under_fault_trap("the array design", [] { compute_array_design(); });
    under_fault_trap("the element schedule", [] { compute_element_schedule(); });
    under_fault_trap("the feeder match", [&] {
        compute_feeder_impedance();
        compute_required_spacing();
        if (request.feeder_spacing) s.spacing_actual = *request.feeder_spacing;
        compute_actual_feeder();
    });

    ModelDesign result;
    result.request = request;
    const std::size_t rows = schedule_rows(s);
    result.lengths.reserve(rows);
    for (std::size_t i = 1; i <= rows; ++i) {
        result.lengths.push_back(i < s.lengths.size() ? s.lengths[i] : 0.0f);
        if (i >= 2) result.spacings.push_back(i < s.spacings.size() ? s.spacings[i] : 0.0f);
    }
    result.state = s;
    return result;
}

}  // namespace lpda::model
