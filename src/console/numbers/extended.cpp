// Checked extended arithmetic: every operation and every store is checked by
// value and the first fault raises its run-time error.
#include "console/numbers/extended.h"

#include <cmath>
#include <limits>

#include "console/errors/run_error.h"

namespace lpda {

namespace {

// A finite operand pair whose exact result is beyond the extended range comes
// back as an infinity; nothing else can produce one or a NaN here, since no
// operand is ever infinite or NaN.
Extended checked(long double r) {
    if (std::isnan(r) || std::isinf(r)) raise_error(error_overflow);
    return Extended::raw(r);
}

}  // namespace

Extended operator+(Extended a, Extended b) { return checked(a.v + b.v); }
Extended operator-(Extended a, Extended b) { return checked(a.v - b.v); }
Extended operator*(Extended a, Extended b) { return checked(a.v * b.v); }
Extended operator-(Extended a) { return Extended::raw(-a.v); }

Extended operator/(Extended a, Extended b) {
    if (b.v == 0.0L) {
        // Zero by zero is an invalid operation, which counts before the division fault.
        raise_error(a.v == 0.0L ? error_overflow : error_division_by_zero);
    }
    return checked(a.v / b.v);
}

bool operator==(Extended a, Extended b) { return a.v == b.v; }
bool operator<(Extended a, Extended b) { return a.v < b.v; }
bool operator<=(Extended a, Extended b) { return a.v <= b.v; }
bool operator>(Extended a, Extended b) { return a.v > b.v; }
bool operator>=(Extended a, Extended b) { return a.v >= b.v; }

float to_single(Extended x) {
    // The conversion rounds to nearest even; a value just above the largest
    // single may still round down to it, so the result decides.
    const float f = static_cast<float>(x.v);
    if (std::isinf(f)) raise_error(error_overflow);
    return f;
}

namespace {

// The C library's floorl and nearbyintl save and restore the whole FPU state
// around their rounding (for the rounding mode and the inexact flag): 93 and
// 129 ns a call here. The program never changes the rounding mode and never
// reads the flags, so rounding in the current mode (to nearest, ties to even)
// gives the same value, and rintl does that in 8 ns.
long double round_to_whole(long double x) { return std::rint(x); }

// floor(x) from the nearest whole number: one below it where that is above x.
// Then x was not whole, so |x| < 2^63 and the subtraction is exact; -0, the
// infinities and NaN come back as they went in.
long double floor_of(long double x) {
    const long double r = round_to_whole(x);
    return r > x ? r - 1.0L : r;
}

}  // namespace

Extended floor(Extended x) { return Extended::raw(floor_of(x.v)); }

std::int16_t round_to_int16(Extended x) {
    const long double r = round_to_whole(x.v);
    if (r < -32768.0L || r > 32767.0L) raise_error(error_overflow);
    // A whole number of 16 bits is exact as a double, and a double converts
    // without the change of the x87 rounding mode a long double's conversion
    // takes (two control-word loads that stall the FPU).
    return static_cast<std::int16_t>(static_cast<double>(r));
}

namespace {
constexpr long double trig_limit = 2147483648.0L;  // 2^31
}

Extended sin(Extended x) {
    if (std::fabs(x.v) >= trig_limit) raise_error(error_illegal_function_call);
    return Extended::raw(std::sin(x.v));
}

Extended cos(Extended x) {
    if (std::fabs(x.v) >= trig_limit) raise_error(error_illegal_function_call);
    return Extended::raw(std::cos(x.v));
}

Extended atan(Extended x) { return Extended::raw(std::atan(x.v)); }

Extended ln(Extended x) {
    if (x.v <= 0.0L) raise_error(error_illegal_function_call);
    return Extended::raw(std::log(x.v));
}

Extended sqrt(Extended x) {
    if (x.v < 0.0L) raise_error(error_illegal_function_call);
    return Extended::raw(std::sqrt(x.v));  // sqrt(-0) is -0
}

namespace {

// 2 to the power e * log2 b for a positive base, by the limits of the
// extended range: at 16384 or above the result cannot be represented.
Extended positive_power(long double b, long double e) {
    const long double y = e * std::log2(b);
    if (std::isnan(y)) raise_error(error_overflow);
    if (y >= 16384.0L) raise_error(error_overflow);
    if (y <= -16384.0L) return Extended::raw(0.0L);
    return checked(std::exp2(y));
}

}  // namespace

Extended power(Extended base, Extended exponent) {
    const long double b = base.v;
    const long double e = exponent.v;
    if (b > 0.0L) return positive_power(b, e);
    if (b == 0.0L) {
        if (e == 0.0L) return Extended::raw(1.0L);
        if (e > 0.0L) return Extended::raw(0.0L);
        raise_error(error_illegal_function_call);
    }
    if (e == 0.0L) return Extended::raw(1.0L);
    // A negative base takes only a whole exponent below 2^64 in magnitude.
    if (floor_of(e) != e || std::fabs(e) >= 18446744073709551616.0L) {
        raise_error(error_illegal_function_call);
    }
    const Extended magnitude = positive_power(-b, e);
    const bool odd = std::fmod(std::fabs(e), 2.0L) == 1.0L;
    return odd ? -magnitude : magnitude;
}

}  // namespace lpda
