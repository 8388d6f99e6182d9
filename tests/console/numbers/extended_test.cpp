// Tests of the checked extended arithmetic: which operations and stores fault
// with which error code, the cases that look like faults but are not, the
// 16-bit rounding and the limits of the general power.
#include "console/numbers/extended.h"

#include "console/errors/run_error.h"
#include "support/fault_of.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace lpda {
namespace {

// Wraps a long double as it stands, for operands a float or an int cannot hold, such as LDBL_MAX,
// 1e39L or 1 + 2^-60.
Extended x(long double v) { return Extended::raw(v); }

// One operation and the error code it must raise, where code 0 means it must pass. The operations
// cast their results to void because only the fault counts here; values are checked separately.
struct FaultCase {
    const char* what;
    std::function<void()> op;
    int code;
};

// Runs every operation through fault_of and compares codes. EXPECT rather than ASSERT lets the
// remaining cases run after a failure, and the trace names the one that failed.
void expect_faults(const std::vector<FaultCase>& cases) {
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fault_of(c.op), c.code);
    }
}

// 2^31 is the first magnitude sin and cos refuse, on both sides of zero; 2^31 - 1 is still
// accepted.
constexpr long double kTwo31 = 2147483648.0L;
// Half a step of the largest single's last place: the tie above FLT_MAX.
const long double kHalfStepAboveMax = std::ldexp(1.0L, 103);

// Zero over zero reports overflow, while any other tested dividend over zero reports division by
// zero. For the store, FLT_MAX is 2^128 - 2^104, so adding 2^103 gives the tie with 2^128, which
// is even and out of range. A negative base needs a whole exponent, which 1/3 is not; 2^64 is
// whole yet refused as an illegal call, whereas -2 ^ 16385 counts as overflow.
TEST(CheckedArithmetic, each_fault_raises_its_error_code) {
    expect_faults({
        {"1 / 0", [] { (void)(Extended(1) / Extended(0)); }, error_division_by_zero},
        {"-5 / 0", [] { (void)(Extended(-5) / Extended(0)); }, error_division_by_zero},
        {"1 / -0", [] { (void)(Extended(1) / Extended(-0.0f)); }, error_division_by_zero},
        {"0 / 0 is invalid, not a division fault", [] { (void)(Extended(0) / Extended(0)); }, error_overflow},
        {"-0 / 0", [] { (void)(Extended(-0.0f) / Extended(0)); }, error_overflow},
        {"product beyond the extended range", [] { (void)(x(LDBL_MAX) * Extended(2)); }, error_overflow},
        {"sum beyond the extended range", [] { (void)(x(LDBL_MAX) + x(LDBL_MAX)); }, error_overflow},
        {"difference beyond the extended range", [] { (void)(x(-LDBL_MAX) - x(LDBL_MAX)); }, error_overflow},
        {"quotient beyond the extended range", [] { (void)(x(LDBL_MAX) / x(0.5L)); }, error_overflow},
        {"store of 1E39", [] { (void)to_single(x(1e39L)); }, error_overflow},
        {"store of -1E39", [] { (void)to_single(x(-1e39L)); }, error_overflow},
        {"store of 10^39 from the power", [] { (void)to_single(power(Extended(10), Extended(39))); }, error_overflow},
        {"store of the tie above the largest single", [] { (void)to_single(x(FLT_MAX + kHalfStepAboveMax)); },
         error_overflow},
        {"ln 0", [] { (void)ln(Extended(0)); }, error_illegal_function_call},
        {"ln -0", [] { (void)ln(Extended(-0.0f)); }, error_illegal_function_call},
        {"ln -1", [] { (void)ln(Extended(-1)); }, error_illegal_function_call},
        {"sqrt -1", [] { (void)sqrt(Extended(-1)); }, error_illegal_function_call},
        {"sin 2^31", [] { (void)sin(x(kTwo31)); }, error_illegal_function_call},
        {"sin -2^31", [] { (void)sin(x(-kTwo31)); }, error_illegal_function_call},
        {"cos 2^31", [] { (void)cos(x(kTwo31)); }, error_illegal_function_call},
        {"cos -2^31", [] { (void)cos(x(-kTwo31)); }, error_illegal_function_call},
        {"0 ^ -1", [] { (void)power(Extended(0), Extended(-1)); }, error_illegal_function_call},
        {"-8 ^ (1/3)", [] { (void)power(Extended(-8), Extended(1) / Extended(3)); }, error_illegal_function_call},
        {"-2 ^ 2^64", [] { (void)power(Extended(-2), x(std::ldexp(1.0L, 64))); }, error_illegal_function_call},
    });
}

// The near side of each limit, with 0 as the expected code. At this size neighbouring extended
// values lie 2^64 apart, about 1.8e19, so taking off 1e20 really moves the value below the tie.
// The product of two LDBL_MIN is far below the smallest subnormal, and such underflow is no fault.
TEST(CheckedArithmetic, borders_of_the_faults_pass_without_error) {
    expect_faults({
        {"store of the largest single", [] { (void)to_single(x(FLT_MAX)); }, 0},
        {"store just below the tie above the largest single",
         [] { (void)to_single(x(FLT_MAX + kHalfStepAboveMax - 1.0e20L)); }, 0},
        {"underflow of a product", [] { (void)(x(LDBL_MIN) * x(LDBL_MIN)); }, 0},
        {"sin just below 2^31", [] { (void)sin(x(kTwo31 - 1)); }, 0},
        {"cos just above -2^31", [] { (void)cos(x(-kTwo31 + 1)); }, 0},
        {"ln of the smallest subnormal single", [] { (void)ln(Extended(FLT_TRUE_MIN)); }, 0},
    });
    // Passing without a fault does not show which way the store rounded, so the value is checked
    // too.
    EXPECT_EQ(to_single(x(FLT_MAX + kHalfStepAboveMax - 1.0e20L)), FLT_MAX);
}

// One fault_of call covers all seven operations, so its 0 says that none of them faulted.
TEST(CheckedArithmetic, root_of_minus_zero_zero_to_the_zero_and_whole_powers_of_negative_bases) {
    Extended root;
    Extended r00, r02, rm23, rm22, rm20, rm2m1;
    EXPECT_EQ(fault_of([&] {
                  root = sqrt(Extended(-0.0f));
                  r00 = power(Extended(0), Extended(0));
                  r02 = power(Extended(0), Extended(2));
                  rm23 = power(Extended(-2), Extended(3));
                  rm22 = power(Extended(-2), Extended(2));
                  rm20 = power(Extended(-2), Extended(0));
                  rm2m1 = power(Extended(-2), Extended(-1));
              }),
              0);
    EXPECT_EQ(root.v, 0.0L);
    // -0 compares equal to 0, so the check above cannot see the sign.
    EXPECT_TRUE(std::signbit(root.v)) << "the root of -0 keeps its sign";
    EXPECT_EQ(r00.v, 1.0L);
    EXPECT_EQ(r02.v, 0.0L);
    // An odd exponent keeps the sign of a negative base and an even one drops it. The results are
    // exact because log2 2 is exactly 1, so nothing is rounded on the way.
    EXPECT_EQ(rm23.v, -8.0L);
    EXPECT_EQ(rm22.v, 4.0L);
    EXPECT_EQ(rm20.v, 1.0L);
    EXPECT_EQ(rm2m1.v, -0.5L);
}

TEST(CheckedArithmetic, power_of_a_positive_base_is_two_to_the_exponent_times_the_binary_logarithm) {
    // 3^3 by 2^(3 * log2 3): log2 3 and the product are each rounded to the
    // 64-bit significand, which leaves the result one step of its last place
    // above 27, where powl gives 27 exactly. So do -3^3 (by the same rule on
    // the magnitude) and 3^4.
    struct Case {
        float base;
        float exponent;
        long double expected;
    };
    // nextafter moves one step toward its second argument: 2^-59 above 27 and 2^-57 above 81. The
    // result for -3 is the mirror image of the one for 3.
    const Case cases[] = {
        {3, 3, std::nextafter(27.0L, 28.0L)},
        {-3, 3, -std::nextafter(27.0L, 28.0L)},
        {3, 4, std::nextafter(81.0L, 82.0L)},
    };
    for (const Case& c : cases) {
        Extended result;
        EXPECT_EQ(fault_of([&] { result = power(Extended(c.base), Extended(c.exponent)); }), 0);
        EXPECT_EQ(result.v, c.expected) << c.base << " ^ " << c.exponent;
        // Both arguments are cast so that std::pow computes in long double; two floats would
        // select the float overload.
        EXPECT_NE(result.v, std::pow(static_cast<long double>(c.base), static_cast<long double>(c.exponent)))
            << "powl agrees here, so the case would not tell the rules apart";
    }
}

TEST(CheckedArithmetic, tiny_values_store_as_subnormal_or_zero_without_error) {
    // Both start at 1 so that a store that never happened cannot pass. 1e-40 lies between the
    // smallest subnormal single, about 1.4e-45, and the smallest normal one; 1e-46 is less than
    // half that subnormal and becomes zero.
    float subnormal = 1.0f;
    float zero = 1.0f;
    EXPECT_EQ(fault_of([&] {
                  subnormal = to_single(x(1e-40L));
                  zero = to_single(x(1e-46L));
              }),
              0);
    EXPECT_EQ(std::fpclassify(subnormal), FP_SUBNORMAL);
    EXPECT_EQ(subnormal, 1e-40f);
    EXPECT_EQ(zero, 0.0f);
}

TEST(CheckedArithmetic, store_rounds_to_nearest_single_ties_to_even) {
    // 1 + 2^-24 lies halfway between 1 and the next single: it goes to the even 1.
    EXPECT_EQ(to_single(x(1.0L + std::ldexp(1.0L, -24))), 1.0f);
    // 1 + 3 * 2^-24 lies halfway between two singles: it goes up to the even one.
    EXPECT_EQ(to_single(x(1.0L + 3 * std::ldexp(1.0L, -24))), 1.0f + std::ldexp(1.0f, -22));
    // The extra 2^-60 lifts the value just off the tie, so it must go up. A double cannot hold
    // that bit next to 1, so a store that passed through double would fall back on the tie and
    // give 1.
    EXPECT_EQ(to_single(x(1.0L + std::ldexp(1.0L, -24) + std::ldexp(1.0L, -60))), 1.0f + std::ldexp(1.0f, -23));
}

TEST(CheckedArithmetic, floor_goes_toward_minus_infinity) {
    // Cutting off the fraction would give 0 here.
    EXPECT_EQ(floor(x(-0.5L)).v, -1.0L);
    EXPECT_EQ(floor(x(2.9999L)).v, 2.0L);
    EXPECT_EQ(floor(x(-3.0L)).v, -3.0L);
    // Halves, whose nearest whole numbers go to the even one; signed zeros;
    // the last fractions below 2^63 and whole numbers beyond; the C
    // library's floorl is the reference, sign of zero included.
    const long double cases[] = {2.5L,
                                 3.5L,
                                 -2.5L,
                                 -3.5L,
                                 0.3L,
                                 0.7L,
                                 -0.3L,
                                 0.0L,
                                 -0.0L,
                                 std::ldexp(1.0L, -16000),
                                 -std::ldexp(1.0L, -16000),
                                 std::ldexp(1.0L, 62) + 0.5L,
                                 -(std::ldexp(1.0L, 62) + 0.5L),
                                 std::ldexp(1.0L, 63) - 0.5L,
                                 -(std::ldexp(1.0L, 63) - 0.5L),
                                 std::ldexp(1.0L, 63),
                                 -std::ldexp(1.0L, 64) - 2.0L,
                                 std::ldexp(1.0L, 16000)};
    // Below 2^63 an extended value can still hold a half, so 2^63 - 0.5 is the last fraction; from
    // 2^63 on all values are whole. The tiny 2^-16000 must go to 0 and its negative to -1. The
    // cast to double only labels the case.
    for (const long double v : cases) {
        SCOPED_TRACE(testing::Message() << "value " << static_cast<double>(v));
        const long double got = floor(x(v)).v;
        EXPECT_EQ(got, std::floor(v));
        // Compared separately because 0 and -0 are equal to the check above.
        EXPECT_EQ(std::signbit(got), std::signbit(std::floor(v)));
    }
}

TEST(CheckedArithmetic, round_to_int16_ties_to_even_within_its_range) {
    struct Case {
        long double value;
        int result;  // 0 with fault 6 means out of range
        int fault;
    };
    // The range is judged after rounding: -32768.5 is accepted because it becomes -32768, while
    // -32768.6 becomes -32769 and 32767.5 becomes 32768, both refused.
    const std::vector<Case> cases = {
        {2.5L, 2, 0},
        {3.5L, 4, 0},
        {-2.5L, -2, 0},
        {-3.5L, -4, 0},
        {2.4999L, 2, 0},
        {10.5L, 10, 0},
        {11.5L, 12, 0},
        {32767.4L, 32767, 0},
        {32767.5L, 0, error_overflow},  // the tie goes to the even 32768
        {-32768.5L, -32768, 0},         // the tie goes to the even -32768
        {-32768.6L, 0, error_overflow},
        {1e10L, 0, error_overflow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << static_cast<double>(c.value));
        int result = 0;
        EXPECT_EQ(fault_of([&] { result = round_to_int16(x(c.value)); }), c.fault);
        // After a fault there is no result to compare.
        if (c.fault == 0) {
            EXPECT_EQ(result, c.result);
        }
    }
}

// The limit applies to the product, not to the exponent alone: 0.5 ^ -16384 gives -16384 * -1 =
// 16384, and 10 ^ 5000 gives about 16610.
TEST(CheckedArithmetic, power_beyond_the_extended_range_overflows_and_below_it_is_zero) {
    // e * log2 b at 16384 or more overflows; at -16384 or less the result is 0.
    expect_faults({
        {"2 ^ 16384", [] { (void)power(Extended(2), Extended(16384)); }, error_overflow},
        {"0.5 ^ -16384", [] { (void)power(Extended(0.5f), Extended(-16384)); }, error_overflow},
        {"10 ^ 5000", [] { (void)power(Extended(10), Extended(5000)); }, error_overflow},
        {"-2 ^ 16385", [] { (void)power(Extended(-2), Extended(16385)); }, error_overflow},
    });
    Extended big, zero, underflowed, tiny;
    // ASSERT, since the values below mean nothing if one of the powers faulted.
    ASSERT_EQ(fault_of([&] {
                  big = power(Extended(2), Extended(16383));
                  zero = power(Extended(2), Extended(-16384));
                  underflowed = power(Extended(0.5f), Extended(20000));
                  tiny = power(Extended(2), Extended(-16383));
              }),
              0);
    EXPECT_EQ(big.v, std::ldexp(1.0L, 16383));
    // 2^-16384 would fit as a subnormal extended value, yet the power gives 0 from this exponent
    // down. One exponent higher, 2^-16383 is subnormal as well and must come out exact.
    EXPECT_EQ(zero.v, 0.0L);
    EXPECT_EQ(underflowed.v, 0.0L);
    EXPECT_EQ(tiny.v, std::ldexp(1.0L, -16383));
}

TEST(CheckedArithmetic, power_of_a_positive_base_is_two_to_the_exponent_times_log2_of_the_base) {
    Extended a, c;
    ASSERT_EQ(fault_of([&] {
                  a = power(Extended(2), Extended(10));
                  c = power(Extended(10), Extended(2));
              }),
              0);
    EXPECT_EQ(a.v, 1024.0L);
    // log2 10 is rounded, so the extended result may miss 100 slightly. The tolerance is smaller
    // than a double's step at 100, about 1.4e-14, so the result must round to exactly 100 as a
    // double.
    EXPECT_NEAR(static_cast<double>(c.v), 100.0, 1e-15);
}

}  // namespace
}  // namespace lpda
