// Converting a typed answer: a number in decimal or &H/&O radix form with
// its optional type suffix, or a text item (quoted or up to a comma).
//
// A decimal number is rounded twice, first to the nearest double and then to
// the nearest single; the value a user sees depends on both steps, so the
// conversion never goes straight from decimal to single.
#include "console/numbers/number_conversion.h"

#include "console/errors/run_error.h"
#include "console/numbers/digits.h"

#include <cerrno>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace lpda {

namespace {

// At most this many significant mantissa digits take part in the value;
// later ones count as zeros. 19 digits always fit an unsigned 64-bit integer.
constexpr int max_significant_digits = 19;

// Typed exponents are saturated here: far beyond anything that gives a
// finite non-zero double, small enough that no sum of exponents overflows.
constexpr std::int64_t exponent_cap = 1'000'000;

// The smallest double that rounds beyond the largest finite single: the
// midpoint between FLT_MAX and 2^128. It is a tie, and FLT_MAX has an odd
// significand, so the tie goes up and overflows too.
constexpr double single_overflow_threshold = 0x1.ffffffp+127;

// The conversion works through the floating-point unit (the decimal parse and
// the narrowing to single). It must neither trip a trap the arithmetic may
// have enabled nor leave status flags behind for the arithmetic's own fault
// checks to find; this guard runs it in non-stop mode and puts the caller's
// environment back on every way out, the raised errors included.
struct FloatEnvironmentGuard {
    std::fenv_t saved;
    FloatEnvironmentGuard() { std::feholdexcept(&saved); }
    ~FloatEnvironmentGuard() { std::fesetenv(&saved); }
    FloatEnvironmentGuard(const FloatEnvironmentGuard&) = delete;
    FloatEnvironmentGuard& operator=(const FloatEnvironmentGuard&) = delete;
};

// 0..15 for a hexadecimal digit in either case, -1 otherwise.
int hex_digit_value(char c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool is_suffix(char c) { return c == '!' || c == '#' || c == '%' || c == '&' || c == '@'; }

// Multiplies v by 10^n; false when the product would exceed `limit`.
bool scale_within(std::uint64_t& v, std::int64_t n, std::uint64_t limit) {
    for (std::int64_t i = 0; i < n && v != 0; ++i) {
        if (v > limit / 10) return false;
        v *= 10;
    }
    return v <= limit;
}

constexpr std::uint64_t int64_magnitude_limit(bool negative) {
    // A negative value reaches one further than a positive one.
    return negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
}

// Looks at the next character of the decimal form, stepping over spaces,
// which that form ignores wherever they stand.
struct DecimalScanner {
    std::string_view s;
    std::size_t pos;

    char peek() {
        while (pos < s.size() && s[pos] == ' ') ++pos;
        return pos < s.size() ? s[pos] : '\0';
    }
};

// What the decimal form wrote, as far as the value and the suffix rules need.
struct DecimalNumber {
    bool negative = false;
    bool any_digit = false;
    bool point = false;
    bool exponent = false;
    std::uint64_t mantissa = 0;        // the significant digits kept, as an integer
    std::int64_t scale = 0;            // value = mantissa * 10^scale (before the typed exponent)
    std::int64_t fraction_digits = 0;  // every digit written behind the point
    std::int64_t typed_exponent = 0;   // saturated at exponent_cap
};

DecimalNumber scan_decimal(DecimalScanner& in) {
    DecimalNumber n;
    char c = in.peek();
    if (c == '+' || c == '-') {
        n.negative = c == '-';
        ++in.pos;
    }

    int kept = 0;
    for (c = in.peek(); is_digit(c) || (c == '.' && !n.point); c = in.peek()) {
        ++in.pos;
        if (c == '.') {
            n.point = true;
            continue;
        }
        n.any_digit = true;
        const auto d = static_cast<std::uint64_t>(c - '0');
        if (n.point) ++n.fraction_digits;
        if (kept == 0 && d == 0) {
            // A leading zero only sets the magnitude.
            if (n.point) --n.scale;
        } else if (kept < max_significant_digits) {
            n.mantissa = n.mantissa * 10 + d;
            ++kept;
            if (n.point) --n.scale;
        } else if (!n.point) {
            // A digit past the cut counts as a zero: in front of the point it
            // still multiplies the value by ten, behind it it adds nothing.
            ++n.scale;
        }
    }

    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
        ++in.pos;
        n.exponent = true;
        bool exponent_negative = false;
        c = in.peek();
        if (c == '+' || c == '-') {
            exponent_negative = c == '-';
            ++in.pos;
        }
        for (c = in.peek(); is_digit(c); c = in.peek()) {
            ++in.pos;
            if (n.typed_exponent < exponent_cap) n.typed_exponent = n.typed_exponent * 10 + (c - '0');
        }
        if (exponent_negative) n.typed_exponent = -n.typed_exponent;
    }
    return n;
}

float decimal_value(const DecimalNumber& n) {
    // No digit, or only zeros: the value is zero, whatever the exponent says.
    // Without any mantissa digit at all the zero is always positive.
    if (n.mantissa == 0) return n.any_digit && n.negative ? -0.0f : 0.0f;

    // The kept digits and the exponent as "dddE±x": no decimal point, so no
    // locale can change how it reads, and never more than 19 digits. strtod
    // rounds it correctly to the nearest double.
    char text[64];
    char* end = text + sizeof text - 1;
    auto r = std::to_chars(text, end, n.mantissa);
    *r.ptr++ = 'E';
    r = std::to_chars(r.ptr, end, n.scale + n.typed_exponent);
    *r.ptr = '\0';

    const int saved_errno = errno;
    // strtod reports underflow like overflow, so the result is judged by itself.
    const double d = std::strtod(text, nullptr);
    errno = saved_errno;
    if (std::isinf(d) || d >= single_overflow_threshold) raise_error(error_overflow);

    // Subnormal singles and zero come out of this rounding without a word.
    const float f = static_cast<float>(d);
    return n.negative ? -f : f;
}

// The suffix rules of the decimal form. `%` and `&` want a whole number
// written without point and exponent; `@` wants at most four digits behind the
// point and a value that, in ten-thousandths, fits a signed 64-bit integer.
bool decimal_suits(const DecimalNumber& n, char suffix) {
    switch (suffix) {
        case '%':
        case '&': {
            if (n.point || n.exponent) return false;
            std::uint64_t v = n.mantissa;
            const std::uint64_t limit =
                suffix == '%' ? (n.negative ? 32768u : 32767u) : (n.negative ? 2147483648u : 2147483647u);
            return scale_within(v, n.scale, limit);
        }
        case '@': {
            if (n.exponent || n.fraction_digits > 4) return false;
            std::uint64_t v = n.mantissa;
            // scale + 4 is never negative: at most four digits stand behind the point.
            return scale_within(v, n.scale + 4, int64_magnitude_limit(n.negative));
        }
        default: return true;
    }
}

ConvertedNumber convert_decimal(std::string_view answer, std::size_t start) {
    DecimalScanner in{answer, start};
    const DecimalNumber n = scan_decimal(in);
    const float value = decimal_value(n);
    const char c = in.peek();
    if (is_suffix(c)) {
        if (!decimal_suits(n, c)) raise_error(error_type_mismatch);
        ++in.pos;
    }
    return {value, in.pos};
}

ConvertedNumber convert_radix(std::string_view answer, std::size_t pos) {
    ++pos;  // the "&"
    int base = 8;
    if (pos < answer.size()) {
        const char p = answer[pos];
        if (p == 'H' || p == 'h') {
            base = 16;
            ++pos;
        } else if (p == 'O' || p == 'o') {
            ++pos;
        }
    }

    bool negative = false;
    if (pos < answer.size() && (answer[pos] == '+' || answer[pos] == '-')) {
        negative = answer[pos] == '-';
        ++pos;
    }

    // Spaces are not skipped here: a space ends the number.
    std::uint64_t digits = 0;
    for (; pos < answer.size(); ++pos) {
        const int d = hex_digit_value(answer[pos]);
        if (d < 0 || d >= base) break;
        digits = digits * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
        // More than 32 bits of digits cannot be a number of this form.
        if (digits > 0xFFFF'FFFFu) raise_error(error_overflow);
    }

    std::uint32_t pattern = static_cast<std::uint32_t>(digits);
    if (negative) pattern = ~pattern + 1u;
    // A pattern that fits 16 bits is read as a 16-bit number, so &HFFFF is -1
    // and &H8000 is -32768; a wider one as a 32-bit number.
    const std::int32_t value = (pattern >> 16) == 0 ? static_cast<std::int16_t>(static_cast<std::uint16_t>(pattern))
                                                    : static_cast<std::int32_t>(pattern);

    if (pos < answer.size() && is_suffix(answer[pos])) {
        const char suffix = answer[pos];
        bool suits = true;
        if (suffix == '%') {
            suits = value >= -32768 && value <= 32767;
        } else if (suffix == '&') {
            suits = digits <= (negative ? 0x8000'0000u : 0x7FFF'FFFFu);
        }
        // "!", "#" and "@" suit every radix number.
        if (!suits) raise_error(error_type_mismatch);
        ++pos;
    }
    // An int32 widens to double exactly, so this is the same rounding to
    // single as the decimal form's.
    return {static_cast<float>(static_cast<double>(value)), pos};
}

}  // namespace

ConvertedNumber convert_number(std::string_view answer) {
    FloatEnvironmentGuard guard;
    std::size_t pos = 0;
    while (pos < answer.size() && answer[pos] == ' ') ++pos;
    if (pos < answer.size() && answer[pos] == '&') return convert_radix(answer, pos);
    return convert_decimal(answer, pos);
}

TextItem take_text_item(std::string_view answer) {
    std::size_t pos = 0;
    while (pos < answer.size() && answer[pos] == ' ') ++pos;

    if (pos < answer.size() && answer[pos] == '"') {
        const std::size_t open = pos + 1;
        const std::size_t close = answer.find('"', open);
        if (close == std::string_view::npos) return {std::string(answer.substr(open)), answer.size()};
        return {std::string(answer.substr(open, close - open)), close + 1};
    }

    std::size_t end = answer.find(',', pos);
    if (end == std::string_view::npos) end = answer.size();
    std::size_t last = end;
    while (last > pos && answer[last - 1] == ' ') --last;
    return {std::string(answer.substr(pos, last - pos)), end};
}

}  // namespace lpda
