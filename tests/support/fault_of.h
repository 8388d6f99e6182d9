// Test support: the run-time error that an operation raises, seen in-process.
#pragma once

#include <functional>

#include "console/errors/run_error.h"

namespace lpda {

// The code of the error that `op` raises, 0 for none: raise_error throws a
// RunError, which only the top of a run would otherwise catch.
inline int fault_of(const std::function<void()>& op) {
    try {
        op();
    } catch (const RunError& fault) {
        return fault.code;
    }
    return 0;
}

}  // namespace lpda
