// Option values as the command line takes them: a height with a unit, and
// the values refused, each by the option that was given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/array/lengths.h"
#include "model_run.h"

namespace lpda::model {
namespace {

// Tests option values at two levels: the parse functions directly, where a refused value comes
// back as an empty optional, and the whole program, where it becomes an exit status and a message.
// Status 2 means the command line was refused; status 1 means the values were accepted but the
// design could not be modelled.
TEST(Options, a_height_is_metres_bare_or_with_any_length_unit) {
    EXPECT_EQ(parse_metres("15"), 15.0f);
    EXPECT_EQ(parse_metres("15m"), 15.0f);
    EXPECT_EQ(parse_metres("1500cm"), 15.0f);
    // The comparison is exact, so the parser must reach the same float as a conversion done in
    // double and rounded once.
    EXPECT_EQ(parse_metres("50ft"), static_cast<float>(50 * 0.3048));
    EXPECT_EQ(parse_metres("600in"), static_cast<float>(600 * 0.0254));
    // 1e39 is beyond the largest float, about 3.4e38, with or without a unit. A space before the
    // unit is refused too.
    for (const char* bad : {"", "0", "-3", "15yd", "1e39", "1e39m", "0x10", "inf", "nan", "15 m"})
        EXPECT_FALSE(parse_metres(bad).has_value()) << "'" << bad << "'";
    // The deck's wires are at the height asked for.
    const test::Result feet = test::run_model({"nec", "--low", "14", "--high", "30", "--height", "50ft"});
    // 50 * 0.3048 = 15.24, so the two decks must match to the last character, which also means
    // that the deck cannot repeat the height as it was typed.
    const test::Result metres = test::run_model({"nec", "--low", "14", "--high", "30", "--height", "15.24"});
    EXPECT_EQ(feet.status, 0) << feet.err;
    EXPECT_NE(feet.out.find(" 15.24 "), std::string::npos) << feet.out;
    EXPECT_EQ(feet.out, metres.out);
}

TEST(Options, values_too_large_for_a_single_are_refused) {
    EXPECT_FALSE(parse_number("1e39").has_value());
    EXPECT_FALSE(parse_inches("1e39in").has_value());
    EXPECT_FALSE(parse_inches("1e39").has_value());
    // The smallest float above 0 is about 1.4e-45, so 1e-50 would become a length of 0.
    EXPECT_FALSE(parse_inches("1e-50").has_value()) << "a length that rounds to nothing";
    EXPECT_EQ(parse_number("3e38"), 3e38f);
}

TEST(Options, a_refused_value_is_a_usage_error_naming_the_option_given) {
    const std::vector<std::string> design = {"--low", "14", "--high", "30"};
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"nec", "--height", "1e39"}, "--height"},
        {{"nec", "--height", ""}, "--height"},
        {{"nec", "--height", "15yd"}, "--height"},
        {{"nec", "--points", "0x10"}, "--points"},
        {{"nec", "--points", ""}, "--points"},
        {{"analyse", "--jobs", "0x4"}, "--jobs"},
        {{"analyse", "--csv", ""}, "--csv"},
        {{"analyse", "--engine-timeout", "0"}, "--engine-timeout"},
        {{"nec", "--tau", ""}, "--tau"},
        {{"nec", "--r0", "1e39"}, "--r0"},
        {{"nec", "--element-dia", "1e39in"}, "--element-dia"},
        {{"nec", "--stub", "none", "--stub-length", "3"}, "--stub-length"},
    };
    for (const auto& [args, option] : cases) {
        // The subcommand comes first, then the good band, then the row's options; begin() + 1
        // skips the subcommand already placed.
        std::vector<std::string> argv = {args.front()};
        argv.insert(argv.end(), design.begin(), design.end());
        argv.insert(argv.end(), args.begin() + 1, args.end());
        std::string shown;
        for (const std::string& a : argv) shown += a + " ";
        const test::Result r = test::run_model(argv, {"LPDA_NEC2C=/nonexistent/nec2c"});
        EXPECT_EQ(r.status, 2) << shown << r.err;
        // rfind with position 0 matches only at the start, so the message must open with the
        // option given.
        EXPECT_EQ(r.err.rfind("lpda-model: " + option, 0), 0u) << shown << r.err;
        EXPECT_EQ(r.out, "") << shown;
    }
}

TEST(Options, a_feeder_that_cannot_be_modelled_names_the_option_that_made_it) {
    // 0 passes as a number of 0 or more, so it is refused only when the feeder is worked out, with
    // status 1.
    const test::Result r0 = test::run_model({"nec", "--low", "14", "--high", "30", "--r0", "0"});
    EXPECT_EQ(r0.status, 1);
    EXPECT_NE(r0.err.find("check --r0 0"), std::string::npos) << r0.err;
    // The user gave no spacing, so the message must not send them to that option.
    EXPECT_EQ(r0.err.find("--feeder-spacing"), std::string::npos) << r0.err;
}

}  // namespace
}  // namespace lpda::model
