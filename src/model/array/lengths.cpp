// Lengths with units, and hundredths of an inch in millimetres.
#include "model/array/lengths.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace lpda::model {

namespace {

// The number at the start of `text` and the rest behind it.
std::optional<double> leading_number(const std::string& text, std::string& rest) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(begin, &end);
    if (end == begin || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
    // Hexadecimal floats, "inf" and "nan" are no lengths.
    for (const char* p = begin; p < end; ++p)
        if (*p == 'x' || *p == 'X' || *p == 'n' || *p == 'N' || *p == 'i' || *p == 'I') return std::nullopt;
    rest = end;
    return v;
}

// The nearest single to the decimal at the start of a text whose value is
// `v`; nullopt where the single overflows, or underflows to zero.
std::optional<float> nearest_single(const std::string& text, double v) {
    const float f = std::strtof(text.c_str(), nullptr);
    if (!std::isfinite(f) || (f == 0 && v != 0)) return std::nullopt;
    return f;
}

// A length with one of the units in the result's unit, of which there are
// `per_inch_of_result` in an inch; a bare number is already in it.
std::optional<float> parse_length(const std::string& text, double per_inch_of_result, const char* bare_unit) {
    std::string unit;
    const auto v = leading_number(text, unit);
    if (!v || *v <= 0) return std::nullopt;
    if (unit.empty() || unit == bare_unit) return nearest_single(text, *v);
    double per_inch = 0;
    if (unit == "mm") per_inch = 25.4;
    else if (unit == "cm") per_inch = 2.54;
    else if (unit == "m") per_inch = 0.0254;
    else if (unit == "in") per_inch = 1;
    else if (unit == "ft") per_inch = 1.0 / 12.0;
    else return std::nullopt;
    const double result = *v / per_inch * per_inch_of_result;
    if (!(result >= 1.2e-38) || result > 3.4e38) return std::nullopt;
    return static_cast<float>(result);
}

}  // namespace

std::optional<float> parse_number(const std::string& text) {
    std::string rest;
    const auto v = leading_number(text, rest);
    if (!v || !rest.empty() || *v < 0) return std::nullopt;
    // strtof rounds the decimal to the nearest single directly, as the
    // dialog's constants and answers are.
    return nearest_single(text, *v);
}

std::optional<float> parse_inches(const std::string& text) { return parse_length(text, 1, "in"); }

std::optional<float> parse_metres(const std::string& text) { return parse_length(text, 0.0254, "m"); }

std::string hundredths_to_mm(std::int64_t hundredths, int divisor) {
    // hundredths * 0.254 mm / divisor, in tenths of a millimetre, half up.
    const bool negative = hundredths < 0;
    const std::int64_t scaled = (negative ? -hundredths : hundredths) * 254;  // micrometres
    const std::int64_t per_tenth = 100 * divisor;
    const std::int64_t tenths = (scaled + per_tenth / 2) / per_tenth;
    return std::string(negative && tenths != 0 ? "-" : "") + std::to_string(tenths / 10) + "." +
           std::to_string(tenths % 10);
}

std::int64_t hundredths_of(const std::string& inches) {
    return std::llround(std::strtod(inches.c_str(), nullptr) * 100.0);
}

}  // namespace lpda::model
