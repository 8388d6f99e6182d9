// The verdict: the checks' levels on small tables made for each rule, and
// the exit status and report of whole analyses of designs that work and
// designs that do not.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/analysis/analysis.h"
#include "model/analysis/checks.h"
#include "model/nec/nec_model.h"
#include "model_run.h"

namespace lpda::model {
namespace {

// A sound analysis over 14 to 18 MHz, one row a MHz; each case changes it.
Analysis sound(const std::vector<double>& swr = {1.5, 1.5, 1.5, 1.5, 1.5}) {
    // A reading at each check's good side: mean R is 190 of R0 200, 0.95, inside the 0.70 to 1.15
    // the cases below find acceptable, and all 9 feeder lines are crossed. A case that alters one
    // figure therefore moves one check.
    Analysis a;
    a.swr_ref = 200;
    a.r0 = 200;
    a.mean_r = 190;
    a.feeder_lines = 9;
    a.crossed_lines = 9;
    a.average_gain = 0.99;
    a.convergence = Convergence{16, 1.0, 0.05};
    // The number of SWR values sets the band: five values give rows at 14, 15, 16, 17 and 18 MHz,
    // so each interval is a quarter of the band.
    for (std::size_t i = 0; i < swr.size(); ++i) {
        SweepPoint p;
        p.mhz = 14 + static_cast<double>(i);
        p.r = 190;
        p.swr = swr[i];
        p.gain_dbi = 6;
        p.fb_db = 15;
        a.points.push_back(p);
    }
    return a;
}

// The level of the first check of that name. A name not in the list reads as ok, so an expected ok
// also holds where the check was not made at all. Where several checks share a name, as the
// model's warnings do, the caller has to loop over them itself.
CheckLevel level_of(const std::vector<Check>& checks, const std::string& name) {
    const auto c = std::find_if(checks.begin(), checks.end(), [&](const Check& k) { return k.name == name; });
    return c == checks.end() ? CheckLevel::ok : c->level;
}

TEST(Checks, each_rule_gives_its_level) {
    struct Case {
        const char* what;
        Analysis a;
        const char* check;
        CheckLevel level;
    };
    // The analysis comes in by value and goes out changed, so a case cannot affect the next one.
    auto with = [](Analysis a, auto change) {
        change(a);
        return a;
    };
    // The SWR shares, worked out: from 1.5 to 2.5 the line crosses 2 halfway, at 17.5 MHz, and 3.5
    // of 4 MHz is 87.5 %. With 2.5 at both ends 14.5 to 17.5 MHz is left, 75 %. Starting from 3.0
    // the crossing moves to 14.667 MHz, which leaves 2.833 of 4 MHz, 70.8 %, and the warning
    // becomes a failure. The other rules are likewise tried on both sides of their limits where
    // the limit matters.
    const Case cases[] = {
        {"a sound design", sound(), "SWR", CheckLevel::ok},
        // The band's edges where the straight line between rows crosses 2.
        {"SWR above 2 at the top: 87.5 % within", sound({1.5, 1.5, 1.5, 1.5, 2.5}), "SWR", CheckLevel::warn},
        {"SWR above 2 at both ends: 75 % within", sound({2.5, 1.5, 1.5, 1.5, 2.5}), "SWR", CheckLevel::warn},
        {"SWR above 2 at both ends: 70.8 % within", sound({3.0, 1.5, 1.5, 1.5, 2.5}), "SWR", CheckLevel::fail},
        {"SWR above 2 everywhere", sound({5, 6, 6, 6, 7}), "SWR", CheckLevel::fail},
        {"the beam backwards at one frequency", with(sound(), [](Analysis& a) { a.points[2].fb_db = -0.04; }),
         "direction", CheckLevel::fail},
        {"a poor F/B is not a reversed beam", with(sound(), [](Analysis& a) { a.points[2].fb_db = 0.5; }), "direction",
         CheckLevel::ok},
        {"a feeder line not crossed", with(sound(), [](Analysis& a) { a.crossed_lines = 8; }), "feeder",
         CheckLevel::fail},
        {"mean R 0.69 of R0", with(sound(), [](Analysis& a) { a.mean_r = 138; }), "feed resistance", CheckLevel::warn},
        {"mean R 0.70 of R0", with(sound(), [](Analysis& a) { a.mean_r = 140; }), "feed resistance", CheckLevel::ok},
        {"mean R 1.15 of R0", with(sound(), [](Analysis& a) { a.mean_r = 230; }), "feed resistance", CheckLevel::ok},
        {"mean R 1.16 of R0", with(sound(), [](Analysis& a) { a.mean_r = 232; }), "feed resistance", CheckLevel::warn},
        {"an anomaly", with(sound(), [](Analysis& a) { a.points[1].anomalies = {"gain dip"}; }), "anomalies",
         CheckLevel::warn},
        {"R moved 1.9 %",
         with(sound(),
              [](Analysis& a) {
                  // The frequency in MHz, the change of R in percent and the change of gain in dB.
                  a.convergence = Convergence{16, 1.9, 0.19};
              }),
         "convergence", CheckLevel::ok},
        {"R moved 2.5 %",
         with(sound(),
              [](Analysis& a) {
                  // The gain's change stays at 0.1 dB here and in the next case, so R alone takes
                  // the level from note to warn.
                  a.convergence = Convergence{16, 2.5, 0.1};
              }),
         "convergence", CheckLevel::note},
        {"R moved 5.1 %",
         with(sound(),
              [](Analysis& a) {
                  a.convergence = Convergence{16, 5.1, 0.1};
              }),
         "convergence", CheckLevel::warn},
        {"the gain moved 0.6 dB",
         with(sound(),
              [](Analysis& a) {
                  // R's 1 % would pass by itself; the gain alone raises the warning.
                  a.convergence = Convergence{16, 1, 0.6};
              }),
         "convergence", CheckLevel::warn},
        {"an unsound model", with(sound(), [](Analysis& a) { a.average_gain = 0.8; }), "average gain",
         CheckLevel::warn},
    };
    // One default model serves every case, since the cases differ only in their analysis.
    const NecModel m;
    for (const Case& c : cases) {
        const std::vector<Check> checks = make_checks(m, c.a);
        EXPECT_EQ(level_of(checks, c.check), c.level) << c.what << "\n" << checks_text(checks);
        // The status comes from the whole list, not just the named check: a case that expects 0
        // also shows that no other check failed. Notes and warnings leave it at 0.
        EXPECT_EQ(checks_exit_status(checks), c.level == CheckLevel::fail ? 3 : 0) << c.what;
    }
}

TEST(Checks, the_swr_band_is_placed_between_rows_and_every_model_warning_is_a_warn) {
    // The lower edge lies (3 - 2) / (3 - 1.5) = 2/3 of the way from 14 to 15 MHz, the upper one (2
    // - 1.5) / (2.5 - 1.5) = 1/2 of the way from 17 to 18.
    const std::vector<FrequencyRange> within = swr_within(sound({3.0, 1.5, 1.5, 1.5, 2.5}).points, 2);
    ASSERT_EQ(within.size(), 1u);
    EXPECT_NEAR(within[0].low, 14 + 2.0 / 3, 1e-12);
    EXPECT_NEAR(within[0].high, 17.5, 1e-12);

    NecModel m;
    m.warnings = {"the feeder wires touch", "element 3: segments of 0.1 m are shorter than 8 wire radii"};
    const std::vector<Check> checks = make_checks(m, sound());
    // Counts the model checks and at the same time picks the warning each must repeat, so the text
    // has to be unchanged and in the model's order.
    int model = 0;
    for (const Check& c : checks)
        if (c.name == "model") {
            EXPECT_EQ(c.level, CheckLevel::warn);
            EXPECT_EQ(c.text, m.warnings[static_cast<std::size_t>(model++)]);
        }
    // Without this count the loop would pass on a list with no model check in it.
    EXPECT_EQ(model, 2);
    EXPECT_EQ(checks_exit_status(checks), 0) << "warnings alone do not fail the design";
}

TEST(Verdict, the_exit_status_and_report_say_whether_the_design_works) {
    struct Case {
        // The whole command line after the program's name, subcommand included.
        std::vector<std::string> args;
        int status;
        // Pieces of the report that must occur in it, in any order.
        std::vector<std::string> lines;
    };
    const std::vector<std::string> band = {"analyse", "--low", "14", "--high", "30"};
    // Appends to a copy, so the options of one case do not pile up in the next.
    auto plus = [&](std::vector<std::string> more) {
        std::vector<std::string> a = band;
        a.insert(a.end(), more.begin(), more.end());
        return a;
    };
    const Case cases[] = {
        {band, 0, {"  ok    feeder:", "  ok    direction:", "  ok    SWR: <= 2 against 200.0 ohm over 100.0 %"}},
        // SWR 5.9 to 6.8 over the whole band.
        {{"analyse", "--low", "144", "--high", "148", "--tau", ".95", "--sigma", ".07", "--element-dia", "6mm"},
         3,
         {"  FAIL  SWR: <= 2 against 200.0 ohm over 0.0 %", "  WARN  feed resistance: mean R"}},
        // The low-impedance feeder's reversed beam: at 24.73 MHz with R0 100,
        // and with R0 105 about 24.9 MHz, narrower than the plain step there:
        // found by the refinement, missed without it.
        {plus({"--r0", "100"}), 3, {"  FAIL  direction: more gain backwards than forwards", "least F/B -2."}},
        {plus({"--r0", "105"}), 3, {"  FAIL  direction: more gain backwards than forwards", "least F/B -0."}},
        {plus({"--r0", "105", "--no-refine"}), 0, {"  ok    direction:", "(65 plain, 0 refined)"}},
        // A short sweep across it: four plain rows, refined enough to find it.
        {plus({"--r0", "100", "--sweep-low", "24.6", "--sweep-high", "25.1"}), 3, {"  FAIL  direction:"}},
        {plus({"--uncrossed-feeder"}), 3, {"  FAIL  feeder: the engine reports 0 of 9", "  FAIL  direction:"}},
    };
    // Each case is a full run of the program, so the status tested is the one a calling script
    // would see.
    for (const Case& c : cases) {
        const test::Result r = test::run_model(c.args);
        std::string args;
        for (const std::string& a : c.args) args += " " + a;
        EXPECT_EQ(r.status, c.status) << args << "\n" << r.out << r.err;
        for (const std::string& line : c.lines) EXPECT_NE(r.out.find(line), std::string::npos) << args << ": " << line;
    }
}

}  // namespace
}  // namespace lpda::model
