// Lengths on the command line and in the workshop: diameters and spacings
// in inches or with a unit, and the exact conversion of hundredths of an inch
// to millimetres.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lpda::model {

// "0.125", "0.5in", "12.7mm", "1.27cm", "0.0127m", "1ft": the length in
// inches as the nearest single; nullopt when the text is not a positive
// number with at most one of these units, or is too large for a single. A
// bare number is in inches.
std::optional<float> parse_inches(const std::string& text);

// "15", "15m", "1500cm", "50ft", "600in": a height in metres as the nearest
// single; nullopt as for parse_inches. A bare number is in metres.
std::optional<float> parse_metres(const std::string& text);

// A positive or zero plain number ("0.9", "14", "1e-3"), as the nearest
// single; nullopt when it is too large for one.
std::optional<float> parse_number(const std::string& text);

// Hundredths of an inch as millimetres to one decimal, rounded half up:
// 42171 -> "10711.4". Exact: one hundredth of an inch is 0.254 mm.
std::string hundredths_to_mm(std::int64_t hundredths, int divisor = 1);

// Whole hundredths of an inch in a text of the dialog's number format.
std::int64_t hundredths_of(const std::string& inches);

}  // namespace lpda::model
