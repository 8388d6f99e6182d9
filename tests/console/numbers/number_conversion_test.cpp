// Tests of the typed-answer conversion: decimal and radix numbers with their
// two roundings, the type suffixes and their faults, and text items.
#include "console/numbers/number_conversion.h"

#include "console/errors/run_error.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

namespace lpda {
namespace {

// Compares the bit patterns, so that 0 and -0 are told apart.
std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// What the caller finds behind the number once it has stepped over spaces;
// anything but "" makes it refuse the answer with "Redo from start".
std::string rest_after(std::string_view answer, std::size_t next) {
    std::size_t i = next;
    while (i < answer.size() && answer[i] == ' ') ++i;
    return std::string(answer.substr(i));
}

// The code of the error the conversion raises (the RunError it throws), 0
// for none.
int conversion_error(std::string_view answer) {
    try {
        convert_number(answer);
    } catch (const RunError& fault) {
        return fault.code;
    }
    return 0;
}

struct NumberCase {
    const char* answer;
    float value;
    const char* rest;  // what stands behind the number, spaces skipped
};

void check_numbers(std::initializer_list<NumberCase> cases) {
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(std::string("answer \"") + c.answer + "\"");
        const ConvertedNumber n = convert_number(c.answer);
        EXPECT_EQ(bits(n.value), bits(c.value)) << "value " << n.value << ", expected " << c.value;
        EXPECT_LE(n.next, std::string_view(c.answer).size());
        EXPECT_EQ(rest_after(c.answer, n.next), c.rest);
    }
}

void check_errors(int code, std::initializer_list<const char*> answers) {
    for (const char* answer : answers) {
        SCOPED_TRACE(std::string("answer \"") + answer + "\"");
        EXPECT_EQ(conversion_error(answer), code);
    }
}

TEST(DecimalNumber, reads_sign_digits_point_and_exponent_ignoring_spaces) {
    check_numbers({
        {"", 0.0f, ""},
        {"    ", 0.0f, ""},
        {"  12.5  ", 12.5f, ""},
        {"1 000", 1000.0f, ""},
        {"- 5", -5.0f, ""},
        {"+7", 7.0f, ""},
        {"1.5E3", 1500.0f, ""},
        {"1.5e3", 1500.0f, ""},
        {"1.5D3", 1500.0f, ""},
        {"1.5d3", 1500.0f, ""},
        {"1.5 E 3", 1500.0f, ""},
        {"1.5E+3", 1500.0f, ""},
        {"15E-1", 1.5f, ""},
        {"123.456E-2", 1.23456f, ""},
        {"1e", 1.0f, ""},
        {"1E+", 1.0f, ""},
        {"1E-", 1.0f, ""},
        {".5", 0.5f, ""},
        {"0.5", 0.5f, ""},
        {"5.", 5.0f, ""},
        {"00012", 12.0f, ""},
        {"1.2", 1.2f, ""},
        {"0.000000000000000000000000000001234", 1.234e-30f, ""},
        {"0.0000000000000000000001E30", 1e8f, ""},
        {"1E0000000000000000000000000003", 1000.0f, ""},
    });
}

TEST(DecimalNumber, no_mantissa_digit_gives_positive_zero) {
    check_numbers({
        {"+", 0.0f, ""},
        {"-", 0.0f, ""},
        {".", 0.0f, ""},
        {"E5", 0.0f, ""},
        {"-.E-7", 0.0f, ""},
        // A zero mantissa is zero whatever the exponent, even one far beyond
        // the range of a double.
        {"0E400", 0.0f, ""},
        // With a digit written, the sign is kept.
        {"-0", -0.0f, ""},
    });
}

TEST(DecimalNumber, stops_where_the_number_ends_so_the_caller_can_refuse_the_rest) {
    check_numbers({
        {"abc", 0.0f, "abc"},
        {"1.5x", 1.5f, "x"},
        {"1,2", 1.0f, ",2"},
        {"12 3x", 123.0f, "x"},  // spaces are ignored, so 12 3 is 123
        {"1.2.3", 1.2f, ".3"},   // a second point ends the number
        {"1E5E", 1e5f, "E"},
        {"1E5.5", 1e5f, ".5"},
        {"+-5", 0.0f, "-5"},
        {"12%%", 12.0f, "%"},  // one suffix only
    });
}

TEST(DecimalNumber, rounds_to_double_first_then_to_single_ties_to_even) {
    check_numbers({
        // 16777217 and 16777219 lie exactly halfway between two singles; the
        // tie goes to the even significand.
        {"16777217", 16777216.0f, ""},
        {"16777219", 16777220.0f, ""},
        // Just above the halfway point, but closer to it than half a double's
        // step: the double is the halfway point, so the tie rule still decides.
        {"16777217.000000001", 16777216.0f, ""},
        // Far enough above it that the double lies above it too.
        {"16777217.00000001", 16777218.0f, ""},
        // Below the halfway point between 1+2^-23 and 1+2^-22 by less than
        // half a double's step: the double is the halfway point and the tie
        // goes to the even 1+2^-22. Rounding straight to single would give 1+2^-23.
        {"1.000000178813934326", 0x1.000004p0f, ""},
        {"1.000000178813933", 0x1.000002p0f, ""},
        {"1.000000178813935", 0x1.000004p0f, ""},
        // Either side of the halfway point between 1 and 1+2^-23.
        {"1.000000059604644", 1.0f, ""},
        {"1.000000059604645", 0x1.000002p0f, ""},
    });
}

TEST(DecimalNumber, uses_nineteen_significant_digits_and_counts_the_rest_as_zeros) {
    check_numbers({
        // 18014399583223810 is halfway between two doubles, one of which is
        // halfway between the singles 2^54 and 2^54+2^31; the double tie goes
        // to that halfway point and the single tie then to the even 2^54.
        // A 19th digit moves the value off the tie...
        {"18014399583223810.01", 0x1.000002p54f, ""},
        // ...but a 20th digit is cut off and leaves it on the tie.
        {"18014399583223810.001", 0x1p54f, ""},
        // Cut digits in front of the point still set the magnitude.
        {"12345678901234567890123", 0x1.4ea15cp73f, ""},
        // Leading zeros are not significant digits.
        {"0.000000000000000000001000000000000000000999", 1e-21f, ""},
    });
}

TEST(DecimalNumber, too_small_for_a_normal_single_gives_subnormal_or_zero_without_error) {
    const float smallest = std::numeric_limits<float>::denorm_min();
    check_numbers({
        {"1E-40", std::ldexp(71362.0f, -149), ""},
        {"-1E-40", -std::ldexp(71362.0f, -149), ""},
        {"1.4E-45", smallest, ""},
        {"7.1E-46", smallest, ""},  // just above half the smallest subnormal
        {"7E-46", 0.0f, ""},        // just below it
        {"1E-46", 0.0f, ""},
        {"1E-50", 0.0f, ""},
        {"1E-400", 0.0f, ""},  // below the range of a double as well
        {"1E-99999999999999999999", 0.0f, ""},
    });
}

TEST(DecimalNumber, largest_single_is_taken_up_to_half_a_step_above_it) {
    check_numbers({
        {"3.4E38", 0x1.ff933cp127f, ""},
        {"3.4028235E38", FLT_MAX, ""},
        {"-3.4028235E38", -FLT_MAX, ""},
        // Below FLT_MAX + half its step by more than half a double's step.
        {"3.402823567797336E38", FLT_MAX, ""},
    });
}

TEST(DecimalNumber, beyond_the_largest_single_or_double_is_overflow) {
    check_errors(error_overflow, {
                                     "1E39",
                                     "1E400",
                                     "3.4028236E38",
                                     "-3.4028236E38",
                                     // Exactly FLT_MAX + half its step: the tie goes up, beyond the range.
                                     "340282356779733661637539395458142568448",
                                     // Rounds to that tie as a double.
                                     "3.4028235677973366E38",
                                     "1E308",
                                     "1E309",  // beyond the largest double
                                     "1E99999999999999999999",
                                 });
}

TEST(RadixNumber, reads_hex_and_octal_digits_as_sixteen_or_thirty_two_bit_patterns) {
    check_numbers({
        {"&H1F", 31.0f, ""},
        {"&h1f", 31.0f, ""},
        {"  &HaBc", 2748.0f, ""},
        {"&H7FFF", 32767.0f, ""},
        {"&HFFFF", -1.0f, ""},
        {"&H8000", -32768.0f, ""},
        {"&H10000", 65536.0f, ""},
        {"&HFFFFFFFF", -1.0f, ""},
        {"&H80000000", -2147483648.0f, ""},
        {"&H7FFFFFFF", 2147483648.0f, ""},  // 2147483647 rounded to single
        {"&H00000000001F", 31.0f, ""},      // leading zeros add no bits
        {"&O17", 15.0f, ""},
        {"&o17", 15.0f, ""},
        {"&17", 15.0f, ""},
        {"&37777777777", -1.0f, ""},
        {"&H", 0.0f, ""},
        {"&", 0.0f, ""},
        {"&O", 0.0f, ""},
    });
}

TEST(RadixNumber, sign_behind_the_prefix_negates_the_pattern) {
    check_numbers({
        {"&H-1", -1.0f, ""},
        {"&H+1F", 31.0f, ""},
        {"&H-FFFF", -65535.0f, ""},
        {"&H-8000", -32768.0f, ""},
        {"&H-FFFFFFFF", 1.0f, ""},
        {"&-17", -15.0f, ""},
        {"&O-17", -15.0f, ""},
        {"&H-", 0.0f, ""},
    });
}

TEST(RadixNumber, ends_at_a_space_or_any_character_that_is_no_digit_of_its_base) {
    check_numbers({
        {"&H 1F", 0.0f, "1F"},
        {"&H1F 2", 31.0f, "2"},
        {"&H1F %", 31.0f, "%"},  // the suffix must follow the digits directly
        {"&H1G", 1.0f, "G"},
        {"&18", 1.0f, "8"},
        {"&O9", 0.0f, "9"},
    });
}

TEST(RadixNumber, more_than_thirty_two_bits_of_digits_is_overflow) {
    check_errors(error_overflow, {"&H100000000", "&H-100000000", "&O40000000000", "&40000000000", "&H123456789"});
}

TEST(TypeSuffix, is_taken_when_it_suits_the_number) {
    check_numbers({
        {"12!", 12.0f, ""},
        {"12#", 12.0f, ""},
        {"12 %", 12.0f, ""},
        {"12.5!", 12.5f, ""},
        {"1E2#", 100.0f, ""},
        {"%", 0.0f, ""},
        // "%": whole numbers written without point or exponent, 16 bits.
        {"32767%", 32767.0f, ""},
        {"-32768%", -32768.0f, ""},
        // "&": the same, 32 bits.
        {"2147483647&", 2147483648.0f, ""},
        {"-2147483648&", -2147483648.0f, ""},
        // "@": at most four digits behind the point, fitting 64 bits in
        // ten-thousandths.
        {"1.234@", 1.234f, ""},
        {"1.2345@", 1.2345f, ""},
        {"0.0000@", 0.0f, ""},
        {"922337203685477.5807@", 922337203685477.5807f, ""},
        {"-922337203685477.5808@", -922337203685477.5808f, ""},
        // Radix numbers: "%" judges the 16- or 32-bit value, "&" the digits
        // before a minus sign; "!", "#" and "@" suit every one.
        {"&HFFFF%", -1.0f, ""},
        {"&H8000%", -32768.0f, ""},
        {"&HFFFFFFFF%", -1.0f, ""},
        {"&HFFFF&", -1.0f, ""},
        {"&H7FFFFFFF&", 2147483648.0f, ""},
        {"&H-80000000&", -2147483648.0f, ""},
        {"&H1F!", 31.0f, ""},
        {"&H1F#", 31.0f, ""},
        {"&HFFFFFFFF@", -1.0f, ""},
    });
}

TEST(TypeSuffix, that_does_not_suit_the_number_is_type_mismatch) {
    check_errors(error_type_mismatch, {
                                          "12.0%",
                                          "5.%",
                                          "1E2%",
                                          "1E%",  // an exponent letter counts as an exponent
                                          "40000%",
                                          "32768%",
                                          "-32769%",
                                          "123456789012345678901%",
                                          "1.5&",
                                          "1E2&",
                                          "2147483648&",
                                          "-2147483649&",
                                          "1.23456@",
                                          "1.23450@",  // zeros behind the point count too
                                          "1E2@",
                                          "922337203685477.5808@",
                                          "-922337203685477.5809@",
                                          "&H10000%",
                                          "&H-8001%",
                                          "&HFFFFFFFF&",
                                          "&H80000000&",
                                          "&H-80000001&",
                                      });
}

TEST(NumberConversion, leaves_the_floating_point_status_as_it_found_it) {
    std::feclearexcept(FE_ALL_EXCEPT);
    convert_number("1E-40");
    convert_number("1.1");
    EXPECT_EQ(conversion_error("1E400"), error_overflow);
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
}

struct TextCase {
    const char* answer;
    const char* text;
    std::size_t next;
};

TEST(TextItem, takes_a_quoted_text_whole_or_up_to_the_comma_less_trailing_spaces) {
    const TextCase cases[] = {
        {"", "", 0},           {"   ", "", 3},           {" t", "t", 2},
        {"t  ", "t", 3},       {"a b ,c", "a b", 4},     {"t,x", "t", 1},
        {",x", "", 0},         {"a\"b", "a\"b", 3},  // a quote inside is an ordinary character
        {"\"t,x\"", "t,x", 5}, {"  \" a \" ", " a ", 7}, {"\"t\" x", "t", 3},
        {"\"\"", "", 2},       {"\"t,x", "t,x", 4},  // no closing quote: the rest of the line
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(std::string("answer \"") + c.answer + "\"");
        const TextItem item = take_text_item(c.answer);
        EXPECT_EQ(item.text, c.text);
        EXPECT_EQ(item.next, c.next);
    }
}

}  // namespace
}  // namespace lpda
