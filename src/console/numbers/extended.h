// Checked extended arithmetic.
//
// Every calculation of the design dialog is evaluated in the 80-bit extended
// format (x86-64 `long double`, 64-bit significand, round to nearest even) and
// rounded to single where its result is stored. `Ext` wraps one extended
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
// float literal (`Ext(0.258f)`), never as a long double one.
#pragma once

#include <cstdint>

namespace lpda {

struct Ext {
    long double v = 0.0L;

    Ext() = default;
    // Widening a single is exact.
    Ext(float f) : v(f) {}  // NOLINT(google-explicit-constructor): constants read like the formulas
    // Small whole constants (1, 2, 4, 1200 ...) are exact in every format.
    Ext(int i) : v(static_cast<long double>(i)) {}  // NOLINT(google-explicit-constructor)

    static Ext raw(long double x) {
        Ext e;
        e.v = x;
        return e;
    }
};

Ext operator+(Ext a, Ext b);
Ext operator-(Ext a, Ext b);
Ext operator*(Ext a, Ext b);
Ext operator/(Ext a, Ext b);
Ext operator-(Ext a);

bool operator==(Ext a, Ext b);
bool operator<(Ext a, Ext b);
bool operator<=(Ext a, Ext b);
bool operator>(Ext a, Ext b);
bool operator>=(Ext a, Ext b);

// The one store to single: round to nearest even, error 6 beyond the largest single.
float to_single(Ext x);

// The mathematical functions, on extended values.
Ext floor(Ext x);                    // toward minus infinity
std::int16_t round_to_int16(Ext x);  // nearest, ties to even; 6 outside -32768..32767
Ext sin(Ext x);                      // 5 at magnitude 2^31 or more
Ext cos(Ext x);                      // 5 at magnitude 2^31 or more
Ext atan(Ext x);
Ext ln(Ext x);                      // 5 at zero or below
Ext sqrt(Ext x);                    // 5 below zero; the root of -0 is -0
Ext power(Ext base, Ext exponent);  // 2^(e*log2 b), with the rules for b = 0 and b < 0

}  // namespace lpda
