// Checked extended arithmetic.
//
// Every calculation of the design dialog is evaluated in the 80-bit extended
// format (x86-64 `long double`, 64-bit significand, round to nearest even) and
// rounded to single where its result is stored. `Extended` wraps one extended
// value; its operators check every result by value and raise the run-time
// error at once:
//   - division of a non-zero value by zero ........................ 11
//   - zero divided by zero, any overflow, a store beyond the
//     largest single, a 16-bit conversion out of range ............. 6
//   - a function outside its domain ................................ 5
// Underflow and subnormal results pass silently. Since every fault ends the
// calculation, no infinity or NaN ever exists in the program.
//
// The checks are made by value, not through the floating-point status flags:
// the C library's functions raise other flags than these rules want.
//
// A decimal constant of a formula is the single nearest to it: write it as a
// float literal (`Extended(0.258f)`), never as a long double one.
#pragma once

#include <cstdint>
#include <limits>

namespace lpda {

// The build stops at configure time on a machine without it (CMakeLists.txt);
// this holds a build made some other way to the same.
static_assert(std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::max_exponent == 16384,
              "the checked arithmetic needs long double in the x87 80-bit extended format");

struct Extended {
    long double v = 0.0L;

    Extended() = default;
    // Widening a single is exact.
    Extended(float f) : v(f) {}  // NOLINT(google-explicit-constructor): constants read like the formulas
    // Small whole constants (1, 2, 4, 1200 ...) are exact in every format.
    Extended(int i) : v(static_cast<long double>(i)) {}  // NOLINT(google-explicit-constructor)

    static Extended raw(long double x) {
        Extended e;
        e.v = x;
        return e;
    }
};

Extended operator+(Extended a, Extended b);
Extended operator-(Extended a, Extended b);
Extended operator*(Extended a, Extended b);
Extended operator/(Extended a, Extended b);
Extended operator-(Extended a);

bool operator==(Extended a, Extended b);
bool operator<(Extended a, Extended b);
bool operator<=(Extended a, Extended b);
bool operator>(Extended a, Extended b);
bool operator>=(Extended a, Extended b);

// The one store to single: round to nearest even, error 6 beyond the largest single.
float to_single(Extended x);

// The mathematical functions, on extended values.
Extended floor(Extended x);               // toward minus infinity
std::int16_t round_to_int16(Extended x);  // nearest, ties to even; 6 outside -32768..32767
Extended sin(Extended x);                 // 5 at magnitude 2^31 or more
Extended cos(Extended x);                 // 5 at magnitude 2^31 or more
Extended atan(Extended x);
Extended ln(Extended x);                           // 5 at zero or below
Extended sqrt(Extended x);                         // 5 below zero; the root of -0 is -0
Extended power(Extended base, Extended exponent);  // 2^(e*log2 b), with the rules for b = 0 and b < 0

}  // namespace lpda
