// The program's one number format: a single-precision value as at most 7
// significant digits in fixed or exponent form behind a sign position.
//
// The digits come from two roundings, both half up: the exact value is first
// rounded to 16 significant digits and that result to 7. The second rounding
// must see the first one's result, so the leading digits of the exact binary
// value are needed. A float is m * 2^k with m below 2^24; its exact decimal
// expansion is the integer m * 5^-k (k < 0) or m * 2^k (k >= 0) with the
// decimal point moved, so it is computed here as a small integer in base 10^9
// on the stack, never on the heap. The text fits std::string's short buffer.
#include "console/number_format.h"

#include <bit>
#include <cstdint>

namespace lpda {
namespace {

constexpr std::uint32_t kLimbBase = 1000000000u;  // 10^9: nine digits per limb

// m * 5^149 (the smallest subnormal's expansion) has 112 digits: 13 limbs.
constexpr int kMaxLimbs = 14;

// A non-negative integer, least significant limb first.
struct DecimalInteger {
    std::uint32_t limb[kMaxLimbs];
    int size;
};

// factor * (10^9 - 1) plus the carry must stay below 2^64.
constexpr std::uint32_t kFivePow13 = 1220703125u;
constexpr std::uint32_t kTwoPow30 = 1u << 30;

void multiply(DecimalInteger& n, std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < n.size; ++i) {
        const std::uint64_t product = std::uint64_t{n.limb[i]} * factor + carry;
        n.limb[i] = static_cast<std::uint32_t>(product % kLimbBase);
        carry = product / kLimbBase;
    }
    while (carry != 0) {
        n.limb[n.size++] = static_cast<std::uint32_t>(carry % kLimbBase);
        carry /= kLimbBase;
    }
}

std::uint32_t power(std::uint32_t base, int exponent) {
    std::uint32_t result = 1;
    for (int i = 0; i < exponent; ++i) result *= base;
    return result;
}

// Digits d1 d2 ... of a value 0.d1d2... * 10^exponent, d1 not 0; digit values
// 0 to 9, not characters.
struct Digits {
    int digit[17];
    int count;
    int exponent;
};

// The first 17 significant digits of the non-zero finite |v|, cut (not
// rounded), with zeros where the exact expansion ends earlier. The 17th is
// all the 16-digit rounding needs: adding half a unit of the 16th digit
// carries into it exactly when the 17th digit is 5 or more.
Digits leading_digits(float v) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
    const std::uint32_t biased = (bits >> 23) & 0xFFu;
    const std::uint32_t fraction = bits & 0x7FFFFFu;
    std::uint32_t mantissa = biased == 0 ? fraction : (fraction | 0x800000u);
    int binary_exponent = biased == 0 ? -149 : static_cast<int>(biased) - 150;
    // Fewer factors of five to multiply in; the value is unchanged.
    const int trailing = std::countr_zero(mantissa);
    mantissa >>= trailing;
    binary_exponent += trailing;

    DecimalInteger n{};
    n.limb[0] = mantissa;  // below 2^24, so one limb
    n.size = 1;
    int point_shift = 0;   // value = n * 10^-point_shift
    if (binary_exponent < 0) {
        point_shift = -binary_exponent;
        int fives = point_shift;
        for (; fives >= 13; fives -= 13) multiply(n, kFivePow13);
        if (fives > 0) multiply(n, power(5, fives));
    } else {
        int twos = binary_exponent;
        for (; twos >= 30; twos -= 30) multiply(n, kTwoPow30);
        if (twos > 0) multiply(n, 1u << twos);
    }

    Digits d{};
    const std::uint32_t top = n.limb[n.size - 1];
    int top_digits = 1;
    for (std::uint32_t scale = 10; top_digits < 9 && top >= scale; scale *= 10) ++top_digits;
    d.exponent = top_digits + 9 * (n.size - 1) - point_shift;

    int count = 0;
    for (int i = n.size - 1; i >= 0 && count < 17; --i) {
        const int width = i == n.size - 1 ? top_digits : 9;
        std::uint32_t divisor = power(10, width - 1);
        for (int j = 0; j < width && count < 17; ++j) {
            d.digit[count++] = static_cast<int>(n.limb[i] / divisor % 10);
            divisor /= 10;
        }
    }
    // The remaining places (if any) stay 0 from the initialiser.
    d.count = 17;
    return d;
}

void drop_trailing_zeros(Digits& d) {
    while (d.count > 1 && d.digit[d.count - 1] == 0) --d.count;
}

// Keeps `keep` digits and rounds half up on the next one; a carry out of d1
// leaves the single digit 1 one decade higher.
void round_half_up(Digits& d, int keep) {
    const bool up = d.digit[keep] >= 5;
    d.count = keep;
    if (!up) return;
    int i = keep - 1;
    while (i >= 0 && d.digit[i] == 9) d.digit[i--] = 0;
    if (i >= 0) {
        ++d.digit[i];
    } else {
        d.digit[0] = 1;
        d.count = 1;
        ++d.exponent;
    }
}

// Writes the body (everything behind the sign position) of non-zero digits.
int write_body(const Digits& d, char* out) {
    int len = 0;
    const int n = d.count;
    const int e = d.exponent;
    auto digit_char = [&](int i) { return static_cast<char>('0' + d.digit[i]); };

    const bool exponent_form = e > 7 || e - n < -7;
    if (exponent_form) {
        out[len++] = digit_char(0);
        if (n > 1) {
            out[len++] = '.';
            for (int i = 1; i < n; ++i) out[len++] = digit_char(i);
        }
        out[len++] = 'E';
        const int shown = e - 1;
        out[len++] = shown >= 0 ? '+' : '-';
        const int magnitude = shown >= 0 ? shown : -shown;
        if (magnitude >= 100) out[len++] = static_cast<char>('0' + magnitude / 100);
        out[len++] = static_cast<char>('0' + magnitude / 10 % 10);
        out[len++] = static_cast<char>('0' + magnitude % 10);
    } else if (e <= 0) {
        out[len++] = '.';  // no "0" in front of the point
        for (int i = 0; i < -e; ++i) out[len++] = '0';
        for (int i = 0; i < n; ++i) out[len++] = digit_char(i);
    } else if (e < n) {
        for (int i = 0; i < e; ++i) out[len++] = digit_char(i);
        out[len++] = '.';
        for (int i = e; i < n; ++i) out[len++] = digit_char(i);
    } else {
        for (int i = 0; i < n; ++i) out[len++] = digit_char(i);
        for (int i = n; i < e; ++i) out[len++] = '0';
    }
    return len;
}

// Sign position and body into `out` (room for 16); returns the length.
int write_number(float v, char* out) {
    // Negative zero compares equal to zero and takes the blank as well.
    out[0] = v < 0.0f ? '-' : ' ';
    if (v == 0.0f) {
        out[1] = '0';
        return 2;
    }
    Digits d = leading_digits(v);
    round_half_up(d, 16);
    drop_trailing_zeros(d);
    if (d.count > 7) {
        round_half_up(d, 7);
        drop_trailing_zeros(d);
    }
    return 1 + write_body(d, out + 1);
}

}  // namespace

std::string number_string(float v) {
    char buffer[16];
    const int len = write_number(v, buffer);
    return std::string(buffer, static_cast<std::size_t>(len));
}

std::string format_number(float v) {
    char buffer[16];
    int len = write_number(v, buffer);
    buffer[len++] = ' ';
    return std::string(buffer, static_cast<std::size_t>(len));
}

}  // namespace lpda
