// Test support: the run-time error that an operation raises, seen in-process.
#pragma once

#include <functional>

#include "console/run_errors.h"

namespace lpda {

// The code of the error that `op` raises, 0 for none. Under the conversion
// trap raise_error throws a ConversionFault instead of ending the run, which
// is how the tests observe the error.
inline int fault_of(const std::function<void()>& op) {
    ConversionTrapScope trap;
    try {
        op();
    } catch (const ConversionFault& fault) {
        return fault.code;
    }
    return 0;
}

}  // namespace lpda
