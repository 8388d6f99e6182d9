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
#include "console/numbers/number_format.h"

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

constexpr std::uint64_t kPowersOfTen[] = {1ull,
                                          10ull,
                                          100ull,
                                          1000ull,
                                          10000ull,
                                          100000ull,
                                          1000000ull,
                                          10000000ull,
                                          100000000ull,
                                          1000000000ull,
                                          10000000000ull,
                                          100000000000ull,
                                          1000000000000ull,
                                          10000000000000ull,
                                          100000000000000ull,
                                          1000000000000000ull,
                                          10000000000000000ull,
                                          100000000000000000ull};

// A value 0.d1d2...dn * 10^exponent, d1 not 0, its digits held as the
// integer d1d2...dn.
struct Digits {
    std::uint64_t digits;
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

    DecimalInteger n;
    n.limb[0] = mantissa;  // below 2^24, so one limb
    n.size = 1;
    int point_shift = 0;  // value = n * 10^-point_shift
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

    const std::uint64_t top = n.limb[n.size - 1];
    int top_count = 1;
    while (top_count < 9 && top >= kPowersOfTen[top_count]) ++top_count;
    // The top limb and the two below it hold at least 17 digits.
    const std::uint64_t second = n.size >= 2 ? n.limb[n.size - 2] : 0;
    const std::uint64_t third = n.size >= 3 ? n.limb[n.size - 3] : 0;
    const int wanted = 17 - top_count;  // 8 to 16 digits from the lower limbs
    std::uint64_t digits = top * kPowersOfTen[wanted];
    if (wanted <= 9) {
        digits += second / kPowersOfTen[9 - wanted];
    } else {
        digits += second * kPowersOfTen[wanted - 9] + third / kPowersOfTen[18 - wanted];
    }
    return Digits{digits, 17, top_count + 9 * (n.size - 1) - point_shift};
}

// Keeps one digit less, rounding half up on the dropped one; a carry out of
// d1 leaves the single digit 1 (followed by zeros) one decade higher.
void round_off_last_digit(Digits& d) {
    d.digits = (d.digits + 5) / 10;
    --d.count;
    if (d.digits == kPowersOfTen[d.count]) {
        d.digits /= 10;
        ++d.exponent;
    }
}

void drop_trailing_zeros(Digits& d) {
    while (d.digits % 10 == 0) {
        d.digits /= 10;
        --d.count;
    }
}

// Writes the body (everything behind the sign position) of non-zero digits.
int write_body(const Digits& d, char* out) {
    const int n = d.count;
    const int e = d.exponent;
    char digit[7] = {};  // d1 ... dn as characters
    std::uint64_t rest = d.digits;
    for (int i = n - 1; i >= 0; --i) {
        digit[i] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }

    int len = 0;
    const bool exponent_form = e > 7 || e - n < -7;
    if (exponent_form) {
        out[len++] = digit[0];
        if (n > 1) {
            out[len++] = '.';
            for (int i = 1; i < n; ++i) out[len++] = digit[i];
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
        for (int i = 0; i < n; ++i) out[len++] = digit[i];
    } else if (e < n) {
        for (int i = 0; i < e; ++i) out[len++] = digit[i];
        out[len++] = '.';
        for (int i = e; i < n; ++i) out[len++] = digit[i];
    } else {
        for (int i = 0; i < n; ++i) out[len++] = digit[i];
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
    round_off_last_digit(d);  // to 16 digits
    // Then to 7 digits. That rounding looks only at the 8th digit, so the
    // digits behind it can go first; when no more than 7 digits are
    // significant the 8th is 0 and the value stays as it is.
    d.digits /= kPowersOfTen[8];
    d.count = 8;
    round_off_last_digit(d);
    drop_trailing_zeros(d);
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
