// Tests for the number format: the digits, the two roundings, the choice of
// fixed or exponent form and the sign position.
#include "console/numbers/number_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace lpda {
namespace {

struct Case {
    float value;
    const char* text;  // number_string of value
};

void expect_texts(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << std::hexfloat << c.value);
        EXPECT_EQ(number_string(c.value), c.text);
        EXPECT_EQ(format_number(c.value), std::string(c.text) + " ");
    }
}

constexpr float kSmallestSubnormal = std::numeric_limits<float>::denorm_min();

TEST(NumberFormat, shows_the_reference_values) {
    expect_texts({
        {0.9f, " .9"},
        {0.05f, " .05"},
        {200.0f, " 200"},
        {14.0f, " 14"},
        {2.142857f, " 2.142857"},
        {1.254f, " 1.254"},
        {0.1662f, " .1662"},
        {31.5f, " 31.5"},
        {9.73f, " 9.73"},
        {26.5650558f, " 26.56506"},
        {1234567.0f, " 1234567"},
        {9999999.0f, " 9999999"},
        {12345678.0f, " 1.234568E+07"},
        {10000000.0f, " 1E+07"},
        {0.001f, " .001"},
        {0.00001f, " .00001"},
        {0.0000001f, " .0000001"},
        {0.00000015f, " 1.5E-07"},
        {0.1234567f, " .1234567"},
        {0.01234567f, " 1.234567E-02"},
        {0.000123f, " .000123"},
        {-0.5f, "-.5"},
        {-123.456f, "-123.456"},
        {0.0f, " 0"},
        {-0.0f, " 0"},
        {1.9999999f, " 2"},
        {1.2345675f, " 1.234568"},
        {1.2345665f, " 1.234566"},
        {0.6666667f, " .6666667"},
        {99999.99f, " 99999.99"},
        {1E+20f, " 1E+20"},
        {kSmallestSubnormal, " 1.401298E-45"},
    });
}

// Values that are exactly halfway at the 8th digit round away from zero,
// where ties-to-even would keep the even 7th digit.
TEST(NumberFormat, rounds_exact_halves_up_at_the_seventh_digit) {
    expect_texts({
        {1234566.5f, " 1234567"},
        {8388606.5f, " 8388607"},
        {12345.625f, " 12345.63"},
        {16777205.0f, " 1.677721E+07"},
        {-12345.625f, "-12345.63"},
    });
}

// The nearest singles to these powers of ten lie just below them; their
// seven-digit rounding carries out of the first digit and moves the decade,
// which can also change the form.
TEST(NumberFormat, carry_out_of_the_first_digit_gives_the_next_power_of_ten) {
    expect_texts({
        {0.01f, " .01"},          // 9.99999978E-03
        {0.000001f, " .000001"},  // 9.99999997E-07: fixed again after the carry
        {1E-8f, " 1E-08"},
        {1E+11f, " 1E+11"},  // 99999997952
        {-1E+11f, "-1E+11"},
    });
}

TEST(NumberFormat, switches_to_exponent_form_outside_seven_digits_of_fixed_places) {
    expect_texts({
        {9999999.0f, " 9999999"},
        {1200000.0f, " 1200000"},
        {10000000.0f, " 1E+07"},
        {12345670.0f, " 1.234567E+07"},
        {0.1234567f, " .1234567"},
        {0.0000001f, " .0000001"},
        {0.00000012f, " 1.2E-07"},
        {0.00000001f, " 1E-08"},
        {-12345678.0f, "-1.234568E+07"},
    });
}

TEST(NumberFormat, shows_the_extremes_of_single_precision) {
    expect_texts({
        {std::numeric_limits<float>::max(), " 3.402823E+38"},
        {std::numeric_limits<float>::min(), " 1.175494E-38"},
        {std::bit_cast<float>(std::uint32_t{0x007FFFFF}), " 1.175494E-38"},  // largest subnormal
        {2.0f * kSmallestSubnormal, " 2.802597E-45"},
        {-kSmallestSubnormal, "-1.401298E-45"},
    });
}

// One unit of the 7th significant digit of |v|.
double seventh_digit_unit(double magnitude) { return std::pow(10.0, std::floor(std::log10(magnitude)) - 6.0); }

// For arbitrary finite singles: the text reads back to within half a unit of
// the 7th significant digit (the 16-digit step adds at most a billionth of
// that), the negative value shows the same digits behind "-", and the
// printed item is the text and one blank.
TEST(NumberFormat, text_reads_back_within_half_a_unit_of_the_seventh_digit) {
    std::mt19937 random(20240517u);
    int checked = 0;
    while (checked < 200000) {
        const float v = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        if (!std::isfinite(v) || v == 0.0f) continue;
        ++checked;
        const std::string text = number_string(v);
        SCOPED_TRACE(testing::Message() << "value " << std::hexfloat << v << " text \"" << text << "\"");

        ASSERT_EQ(format_number(v), text + " ");
        ASSERT_LE(text.size(), 13u);
        ASSERT_EQ(text[0], v < 0.0f ? '-' : ' ');
        ASSERT_EQ(number_string(-v).substr(1), text.substr(1));

        const double exact = v;
        const double read_back = std::strtod(text.c_str() + 1, nullptr);
        const double magnitude = std::fabs(exact);
        ASSERT_LE(std::fabs(read_back - magnitude), 0.5 * seventh_digit_unit(magnitude) * (1.0 + 1e-8));
    }
}

}  // namespace
}  // namespace lpda
