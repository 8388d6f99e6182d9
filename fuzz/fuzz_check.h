// What the fuzz targets share: how a broken property is reported. A finding
// must end the run with a signal that libFuzzer records as a crash, together
// with a line that says which property broke.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace lpda {

[[noreturn]] inline void fuzz_fail(const char* what) {
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

inline void fuzz_require(bool holds, const char* what) {
    if (!holds) fuzz_fail(what);
}

}  // namespace lpda
