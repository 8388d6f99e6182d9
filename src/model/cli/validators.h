// The checks and conversions of the option values, as CLI11 validators: a
// number or a length is read by the same strtof-based parsers as the
// dialog's own digits (array/lengths.h), so that the values stay the
// dialog's. Each message follows the option's name in CLI11's error.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace lpda::model::cli {

// An option's value as typed (for the messages that echo it) and as read;
// an empty text is an option not given.
template <typename T>
struct Given {
    std::string text;
    T value{};
    bool given() const { return !text.empty(); }
};

// No option takes an empty value: one given empty is a mistake, never a
// way to ask for the default.
extern const CLI::Validator not_empty;
// A count in plain decimal digits (CLI11 would also read 0x10 and 0b101).
extern const CLI::Validator decimal_digits;
// A plain number of 0 or more, as the nearest single.
extern const CLI::Validator number;
// A positive length in inches, or with mm, cm, m, in, ft.
extern const CLI::Validator length;
// A height above 0 in metres, or with mm, cm, m, in, ft.
extern const CLI::Validator height;
// A number above 0, the message saying it in `unit`.
CLI::Validator above_zero(const std::string& unit);
// A velocity factor: above 0 and at most 1.
extern const CLI::Validator velocity_factor;

// A number option whose value is read into `target` (its text kept), after
// the number check and any further checks the caller adds.
CLI::Option* add_number(CLI::App* app, const std::string& name, Given<float>& target, const std::string& help);
// The same for a length in inches, and for a height in metres.
CLI::Option* add_length(CLI::App* app, const std::string& name, Given<float>& target, const std::string& help);
CLI::Option* add_height(CLI::App* app, const std::string& name, Given<float>& target, const std::string& help);

// A default as if typed.
Given<float> default_number(const std::string& text);
Given<float> default_length(const std::string& text);

}  // namespace lpda::model::cli
