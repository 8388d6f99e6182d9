// The checks on the option values, each message whole: the option given,
// the value as typed and what it should have been; and --help beside a bad
// value still shows the help.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model_run.h"

namespace lpda::model {
namespace {

// Runs the program once for each bad value and compares its whole error text. A table row gives
// the arguments and the middle of the message; the loop puts the subcommand and a good band before
// the arguments, and the program name and help hint around the message. A refusal must exit with 2
// and leave standard output empty. A second test checks that --help wins over a bad value.
struct Refused {
    std::vector<std::string> args;  // after the subcommand and the band
    std::string message;            // after "lpda-model: ", before the hint
};

TEST(OptionValidators, each_refused_value_says_the_option_the_value_and_what_it_must_be) {
    // These shared endings begin with the quote that closes the typed value, so a row ends right
    // after the value: "--tau: 'abc" + number reads "--tau: 'abc' is not a number of 0 or more".
    const std::string number = "' is not a number of 0 or more";
    const std::string length = "' is not a positive length (inches, or with mm, cm, m, in, ft)";
    const std::vector<std::pair<std::string, Refused>> cases = {
        {"nec", {{"--tau", "0x1p-1"}, "--tau: '0x1p-1" + number}},
        {"nec", {{"--tau", "abc"}, "--tau: 'abc" + number}},
        {"nec", {{"--sigma", "-0.05"}, "--sigma: '-0.05" + number}},
        {"nec", {{"--alpha", "inf"}, "--alpha: 'inf" + number}},
        {"nec", {{"--r0", "3.5e38"}, "--r0: '3.5e38" + number}},
        {"nec", {{"--r0", ""}, "--r0: an empty value is not allowed"}},
        {"nec", {{"--element-dia", "0x10"}, "--element-dia: '0x10" + length}},
        {"nec", {{"--feeder-dia", "2yd"}, "--feeder-dia: '2yd" + length}},
        {"nec", {{"--feeder-spacing", "1e-50"}, "--feeder-spacing: '1e-50" + length}},
        {"nec", {{"--stub-length", "0"}, "--stub-length: '0" + length}},
        {"nec", {{"--height", "0"}, "--height: '0' is not a height above 0 (metres, or with mm, cm, m, in, ft)"}},
        {"nec", {{"--feeder-vf", "1.01"}, "--feeder-vf: must be above 0 and at most 1"}},
        {"nec", {{"--feeder-vf", "0"}, "--feeder-vf: must be above 0 and at most 1"}},
        {"nec", {{"--feeder-vf", "x"}, "--feeder-vf: 'x" + number}},
        {"nec", {{"--sweep-low", "0"}, "--sweep-low: must be above 0 MHz"}},
        {"nec", {{"--sweep-high", "0X5"}, "--sweep-high: '0X5" + number}},
        {"analyse", {{"--swr-ref", "0"}, "--swr-ref: must be above 0 ohms"}},
        {"analyse", {{"--engine-timeout", "0"}, "--engine-timeout: must be above 0 seconds"}},
        {"cutlist", {{"--low", "1e39"}, "--low: '1e39" + number}},
    };
    for (const auto& [subcommand, c] : cases) {
        std::vector<std::string> argv = {subcommand, "--low", "14", "--high", "30"};
        // When --low is the option under test, the good --low is left out, so that it is given
        // once.
        if (c.args.front() == "--low") argv = {subcommand, "--high", "30"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // The engine path does not exist, so the analyse rows get their message only if the value
        // is checked before the engine is needed.
        const test::Result r = test::run_model(argv, {"LPDA_NEC2C=/nonexistent/nec2c"});
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.err, "lpda-model: " + c.message + " (see lpda-model " + subcommand + " --help)\n");
        EXPECT_EQ(r.out, "") << c.message;
    }
}

TEST(OptionValidators, help_beside_a_bad_value_shows_the_help) {
    const test::Result help = test::run_model({"nec", "--help"});
    ASSERT_EQ(help.status, 0);
    // Guards the comparison below, which two empty outputs would also pass.
    ASSERT_NE(help.out.find("--feeder-vf"), std::string::npos);
    // A word and an empty value are refused with different messages in the table above, so both
    // are tried beside --help.
    for (const char* bad : {"abc", ""}) {
        const test::Result r = test::run_model({"nec", "--tau", bad, "--help"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, help.out);
        EXPECT_EQ(r.err, "");
    }
}

}  // namespace
}  // namespace lpda::model
