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

Extended floor(Extended x) { return Extended::raw(std::floor(x.v)); }

std::int16_t round_to_int16(Extended x) {
    const long double r = std::nearbyint(x.v);  // the default rounding: ties to even
    if (r < -32768.0L || r > 32767.0L) raise_error(error_overflow);
    return static_cast<std::int16_t>(r);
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
    if (std::floor(e) != e || std::fabs(e) >= 18446744073709551616.0L) {
        raise_error(error_illegal_function_call);
    }
    const Extended magnitude = positive_power(-b, e);
    const bool odd = std::fmod(std::fabs(e), 2.0L) == 1.0L;
    return odd ? -magnitude : magnitude;
}

}  // namespace lpda
