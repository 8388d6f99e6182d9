// The step a calculation is at, for the fault it may raise: a calculation's
// body sets `step` before each stretch of its formulas, as the dialog names
// its steps, and a run-time error inside leaves as a CalculationFault of that
// step.
#pragma once

#include <cstdint>

#include "console/errors/run_error.h"
#include "design/calculations/design_record.h"

namespace lpda {

template <typename Body>
DesignState at_steps(std::uint16_t first_step, Body body) {
    std::uint16_t step = first_step;
    try {
        return body(step);
    } catch (const RunError& fault) {
        throw CalculationFault{fault.code, step};
    }
}

}  // namespace lpda
