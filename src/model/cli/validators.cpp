/*
 * Checks option values and turns them into numbers, with the same parser used for both steps. A
 * validator answers with an empty string to accept a value, or with the message to show. CLI11
 * runs an option's checks before its callback, so the callback can use the parser's result without
 * testing it again. The text is stored beside the number, which is how later code tells a given
 * option from an absent one.
 */
#include "model/cli/validators.h"

#include <functional>
#include <optional>

#include "model/array/lengths.h"

namespace lpda::model::cli {

namespace {

const std::string empty_refused = "an empty value is not allowed";

using Parser = std::optional<float> (*)(const std::string&);

// A validator that reads a value with `parse`: "" when it reads, else the
// message; an empty value gets the message of not_empty.
CLI::Validator reading(Parser parse, const std::string& refused, const std::string& name) {
    // The message is captured by value because the validator outlives this call.
    return CLI::Validator(
        [parse, refused](std::string& text) {
            if (text.empty()) return empty_refused;
            return parse(text) ? std::string() : "'" + text + "' " + refused;
        },
        "", name);
}

// The callback holds a reference to the target, which must therefore outlive the parsing. The
// check must refuse whatever the parser cannot read, since the callback dereferences the result
// directly.
CLI::Option* add_read(CLI::App* app, const std::string& name, Given<float>& target, const std::string& help,
                      Parser parse, const CLI::Validator& check) {
    return app
        ->add_option_function<std::string>(
            name,
            [&target, parse](const std::string& text) {
                target.text = text;
                target.value = *parse(text);
            },
            help)
        ->check(check);
}

}  // namespace

const CLI::Validator not_empty([](std::string& text) { return text.empty() ? empty_refused : std::string(); }, "",
                               "NOT_EMPTY");

// Signs, spaces and points are refused along with letters, so -5 and 1.5 both fail. Size is not
// looked at; a range check has to do that.
const CLI::Validator decimal_digits(
    [](std::string& text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos
                   ? std::string()
                   : "'" + text + "' is not a whole number in decimal digits";
    },
    "", "DECIMAL");

const CLI::Validator number = reading(parse_number, "is not a number of 0 or more", "NUMBER");

const CLI::Validator length =
    reading(parse_inches, "is not a positive length (inches, or with mm, cm, m, in, ft)", "LENGTH");

const CLI::Validator height =
    reading(parse_metres, "is not a height above 0 (metres, or with mm, cm, m, in, ft)", "HEIGHT");

CLI::Validator above_zero(const std::string& unit) {
    return CLI::Validator(
        [unit](std::string& text) {
            const std::optional<float> v = parse_number(text);
            return v && *v > 0 ? std::string() : "must be above 0 " + unit;
        },
        "", "ABOVE_ZERO");
}

// The upper bound is included: 1 passes, while 0 and 1.2 are refused.
const CLI::Validator velocity_factor(
    [](std::string& text) {
        const std::optional<float> v = parse_number(text);
        return v && *v > 0 && *v <= 1 ? std::string() : std::string("must be above 0 and at most 1");
    },
    "", "VELOCITY_FACTOR");

// The parser and the validator must stay a matching pair, as in the two functions below.
CLI::Option* add_number(CLI::App* app, const std::string& name, Given<float>& target, const std::string& help) {
    return add_read(app, name, target, help, parse_number, number);
}

CLI::Option* add_length(CLI::App* app, const std::string& name, Given<float>& target, const std::string& help) {
    return add_read(app, name, target, help, parse_inches, length);
}

CLI::Option* add_height(CLI::App* app, const std::string& name, Given<float>& target, const std::string& help) {
    return add_read(app, name, target, help, parse_metres, height);
}

// The text must be one the parser reads, because no validator runs here. As the text is kept,
// given() is true for such a default too.
Given<float> default_number(const std::string& text) { return {text, *parse_number(text)}; }

Given<float> default_length(const std::string& text) { return {text, *parse_inches(text)}; }

}  // namespace lpda::model::cli
