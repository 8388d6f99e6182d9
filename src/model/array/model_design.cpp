// Runs the dialog's calculations for lpda-model, in the dialog's own
// single-precision arithmetic and with its faults.
#include "model/array/model_design.h"

#include <cstdio>

#include "console/errors/run_error.h"
#include "console/numbers/extended.h"
#include "design/calculations/schedule_slots.h"

namespace lpda::model {

namespace {

// A fault of the dialog's arithmetic becomes lpda-model's own error message
// and exit status, naming the calculation it happened in.
template <typename Step>
auto under_fault_trap(const char* what, Step step) {
    // Both fault types end up as one DesignFault that keeps the original code and adds the
    // calculation's name to the message. Other exceptions pass through unchanged.
    try {
        return step();
    } catch (const CalculationFault& fault) {
        throw DesignFault(fault.code, message_text(fault.code) + " in " + what);
    } catch (const RunError& fault) {
        throw DesignFault(fault.code, message_text(fault.code) + " in " + what);
    }
}

// The schedule's rows: the dialog's loop counter from 1 while it is not above
// element_count + 0.5, counted the same way.
std::size_t schedule_rows(const DesignState& s) {
    // The limit is rounded to a single before the loop, as the count depends on it. An
    // element_count of 14 gives 14.5 and 14 rows; 14.6 gives about 15.1 and so 15 rows.
    return under_fault_trap("the element schedule", [&] {
        std::size_t rows = 0;
        const float limit = to_single(Extended(s.element_count) + Extended(0.5f));
        for (float i = 1; i <= limit; count_on(i)) ++rows;
        return rows;
    });
}

}  // namespace

// Each stage takes the state the previous one returned, so their order matters: the array design
// comes before the schedule, and the feeder match last. The ALPHA entry is applied ahead of them
// all, and only when the request has one. A fault in any stage leaves as a DesignFault, with no
// partial result.
ModelDesign compute_model_design(const DesignRequest& request) {
    DesignState s;
    s.f_low = request.f_low;
    s.f_high = request.f_high;
    s.tau = request.tau;
    s.sigma = request.sigma;
    if (request.alpha_degrees) {
        s = under_fault_trap("the ALPHA entry", [&] { return apply_alpha(s, *request.alpha_degrees); });
    }
    s = under_fault_trap("the array design", [&] { return compute_array_design(s); });
    s = under_fault_trap("the element schedule", [&] { return compute_element_schedule(s); });
    // The entries are filled by position, so R0, element diameter, feeder diameter and spacing
    // must stay in this order.
    const FeederEntries entries{request.r0, request.element_dia, request.feeder_dia, request.feeder_spacing};
    s = under_fault_trap("the feeder match", [&] { return compute_feeder_match(s, entries); });

    ModelDesign result;
    result.request = request;
    const std::size_t rows = schedule_rows(s);
    result.lengths.reserve(rows);
    // The state's slots are read from 1, the result's vectors from 0. Spacings start at slot 2,
    // the gap between elements 1 and 2, which leaves one spacing fewer than lengths, as cut_rows
    // expects. A row beyond the state's arrays gets 0 instead of a read past their end.
    for (std::size_t i = 1; i <= rows; ++i) {
        result.lengths.push_back(i < s.lengths.size() ? s.lengths[i] : 0.0f);
        if (i >= 2) result.spacings.push_back(i < s.spacings.size() ? s.spacings[i] : 0.0f);
    }
    result.state = s;
    return result;
}

std::optional<std::string> no_array_reason(const ModelDesign& d) {
    const DesignState& s = d.state;
    char text[160];
    // The tests run in order and only the first reason is reported. Written as a negation, this
    // one also catches equal frequencies and a NaN.
    if (!(s.f_high > s.f_low)) {
        std::snprintf(text, sizeof text, "the highest frequency %g MHz is not above the lowest %g MHz",
                      static_cast<double>(s.f_high), static_cast<double>(s.f_low));
    } else if (s.tau > 1) {
        std::snprintf(text, sizeof text, "TAU %g is above 1, where each element would be longer than the one before",
                      static_cast<double>(s.tau));
    } else if (d.lengths.size() < 2) {
        std::snprintf(text, sizeof text, "the design has %zu element%s, and an array needs at least 2",
                      d.lengths.size(), d.lengths.size() == 1 ? "" : "s");
    } else {
        return std::nullopt;
    }
    return std::string("no array to build: ") + text;
}

}  // namespace lpda::model
