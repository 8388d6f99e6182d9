// The tolerance run: the errors drawn up front from the seed, the array as
// built (and the unperturbed deck byte for byte what it was), the spread's
// percentiles, and end to end on the real engine on 50-54 MHz (a few
// elements, quick): the same report and CSV whatever the jobs, a state
// folder that resumes, the source that moves the worst SWR most, bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "model/array/feeder_line.h"
#include "model/tolerance/tolerance.h"
#include "model/tolerance/tolerance_report.h"
#include "model_run.h"

namespace lpda::model {
namespace {

// Checks the tolerance run from its parts up to the whole command. Models built in process go
// through the draws, the perturbation and the limits on the errors, while quantiles and the text
// form of a trial are tested on hand-made figures. The later tests run the command with the
// options from run_args and compare its report, CSV, page and state folder between runs. They rest
// on what the early tests establish: a trial's draws come from the seed and its index, and its
// figures survive being written and read back.
NecModel model_of(float low, float high, const ModelOptions& o = {}) {
    DesignRequest r;
    r.f_low = low;
    r.f_high = high;
    return build_nec_model(compute_model_design(r), o, LPDA_VERSION);
}

// A file beside the tests, wherever the build runs them (a package's build
// compiles them from a relative path).
std::string fixture(const std::string& name) { return std::string(LPDA_MODEL_TEST_FILES) + "/" + name; }

// The extra options follow the fixed ones. Two kinds of error are given, length and position, so a
// run has two sources to compare, each with up to 4 trials of its own besides the 8 joint ones.
std::vector<std::string> run_args(const std::vector<std::string>& more) {
    std::vector<std::string> a = {
        "tolerance", "--low",    "50", "--high",          "54", "--length-error", "3mm", "--position-error",
        "5mm",       "--trials", "8",  "--source-trials", "4"};
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

// The tags of an SVG page that name an attribute twice (which no XML
// reader takes).
std::vector<std::string> tags_with_an_attribute_twice(const std::string& svg) {
    std::vector<std::string> bad;
    for (std::size_t open = svg.find('<'); open != std::string::npos; open = svg.find('<', open + 1)) {
        // If a tag is never closed, find gives npos and substr cuts the count down to the rest of
        // the text, so the scan still ends.
        const std::string tag = svg.substr(open, svg.find('>', open) - open);
        std::vector<std::string> names;
        // The step looks for the closing quote from eq + 2, the first character of the value, and
        // only then for the next attribute, so an equals sign and quote inside a value are not
        // taken for a name. With no closing quote both searches give npos and the loop stops.
        for (std::size_t eq = tag.find("=\""); eq != std::string::npos; eq = tag.find("=\"", tag.find('"', eq + 2))) {
            // The name runs from the last space before the equals sign: a tag with x="1" y="2"
            // x="3" gives x, y, x.
            const std::size_t start = tag.rfind(' ', eq) + 1;
            names.push_back(tag.substr(start, eq - start));
        }
        // adjacent_find sees only neighbours, so equal names must be brought together first.
        std::sort(names.begin(), names.end());
        if (std::adjacent_find(names.begin(), names.end()) != names.end()) bad.push_back(tag.substr(0, 60));
    }
    return bad;
}

// Counts newline characters, so text after the last newline is not a line. A message expected to
// be one line must therefore end with a newline.
std::size_t lines_in(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(ToleranceDraws, are_uniform_in_minus_one_to_one_and_trial_k_never_depends_on_the_count) {
    // The lowest input gives -1 exactly and the highest stops 2^-52 short of 1: the range is half
    // open, as the loop over the draws checks again.
    EXPECT_EQ(unit_symmetric(0), -1.0);
    EXPECT_EQ(unit_symmetric(~0ULL), 1.0 - 0x1p-52);
    EXPECT_EQ(unit_symmetric(1ULL << 63), 0.0);
    const std::vector<TrialDraws> few = draw_trials(3, 7, 5, 5);
    const std::vector<TrialDraws> many = draw_trials(400, 7, 5, 5);
    ASSERT_EQ(few.size(), 3u);
    for (std::size_t k = 0; k < few.size(); ++k) {
        // Exact equality, since a longer run can reuse the trials of a shorter one only if trial k
        // has the same errors in both.
        EXPECT_EQ(few[k].length, many[k].length);
        EXPECT_EQ(few[k].spacing, many[k].spacing);
    }
    EXPECT_NE(draw_trials(1, 8, 5, 5)[0].length, few[0].length);
    // Every source drawn, apart from the others; the whole range covered.
    double lo = 1, hi = -1, sum = 0;
    int n = 0;
    for (const TrialDraws& d : many)
        for (const std::vector<double>* v : {&d.length, &d.position, &d.diameter, &d.spacing}) {
            ASSERT_EQ(v->size(), 5u);
            for (double x : *v) {
                EXPECT_GE(x, -1.0);
                EXPECT_LT(x, 1.0);
                lo = std::min(lo, x), hi = std::max(hi, x), sum += x, ++n;
            }
        }
    EXPECT_LT(lo, -0.99);
    EXPECT_GT(hi, 0.99);
    // 400 trials of 4 sources with 5 draws each make 8000 values. The mean of that many uniform
    // draws has a standard deviation near 0.577 / sqrt(8000) = 0.0065, so 0.05 is a wide margin.
    EXPECT_NEAR(sum / n, 0.0, 0.05);
    EXPECT_NE(many[0].length, many[0].position);
}

TEST(TolerancePerturbed, the_unperturbed_deck_is_byte_for_byte_what_it_was) {
    // The fixture is the deck as written before the model could hold a
    // radius per element or a Z0 per line.
    const test::Result r = test::run_model({"nec", "--low", "144", "--high", "148", "--tau", ".95", "--sigma", ".07",
                                            "--element-dia", "6mm", "--height", "10", "-o", "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, test::read_file(fixture("tolerance_nominal.nec")));
    // Every error given but every draw 0: the same deck to the last digit.
    ModelOptions over_ground;
    over_ground.stub = false;
    over_ground.height_m = 8.0;
    for (const NecModel& m : {model_of(14, 30), model_of(50, 54, over_ground)}) {
        // A real trial is drawn first because it gives the four vectors the sizes this model
        // needs, per element and per feeder line; the fill then changes the values and leaves the
        // sizes.
        TrialDraws zero = draw_trials(1, 1, static_cast<int>(m.elements.size()), feeder_lines(m))[0];
        for (std::vector<double>* v : {&zero.length, &zero.position, &zero.diameter, &zero.spacing})
            std::fill(v->begin(), v->end(), 0.0);
        const ToleranceErrors all{.length_m = 0.002, .position_m = 0.002, .diameter_m = 0.001, .spacing_m = 0.001};
        EXPECT_EQ(nec_deck(perturbed_model(m, all, zero)), nec_deck(m));
    }
}

TEST(TolerancePerturbed, each_element_and_line_carries_its_own_error) {
    const NecModel m = model_of(14, 30);
    const int n = static_cast<int>(m.elements.size());
    TrialDraws d;
    for (int i = 0; i < n; ++i) {
        d.length.push_back(0.5);
        // Neighbours move in opposite directions, so a shift applied to the whole array, or one
        // element's draw used for another, would show.
        d.position.push_back(i % 2 ? -0.5 : 0.5);
        d.diameter.push_back(-0.5);
    }
    for (int k = 0; k < feeder_lines(m); ++k) d.spacing.push_back(k == 0 ? 0.5 : 0.0);
    // A draw scales its error: 0.5 x 4 mm makes each element 2 mm longer, 0.5 x 2 mm moves it 1 mm
    // one way or the other, and 0.5 x 25.4 mm opens the first line by half an inch.
    const ToleranceErrors e{.length_m = 0.004, .position_m = 0.002, .diameter_m = 0.002, .spacing_m = 0.0254};
    const NecModel p = perturbed_model(m, e, d);
    const auto wires = test::deck_cards(nec_deck(p), "GW");
    ASSERT_EQ(wires.size(), m.elements.size() + 1);
    for (std::size_t i = 0; i < m.elements.size(); ++i) {
        const double y1 = std::stod(wires[i][4]);
        EXPECT_NEAR(-2 * y1, m.elements[i].length + 0.002, 1e-6) << i;  // GW's Y1 is -length/2
        EXPECT_NEAR(std::stod(wires[i][3]), m.elements[i].x + (i % 2 ? -0.001 : 0.001), 1e-6) << i;
        EXPECT_NEAR(std::stod(wires[i][9]), m.radius - 0.0005, 1e-9) << i;  // the diameter 1 mm thinner
    }
    // The first line's wires half an inch further apart; the rest as built.
    const auto lines = test::deck_cards(nec_deck(p), "TL");
    ASSERT_EQ(lines.size(), m.elements.size());  // the lines between elements and the stub
    const FeederLine f = feeder_line(m.design);
    // NEC marks a crossed line by a negative impedance on its TL card, so the sign is compared
    // along with the value. The spacing here is in inches while the error was given in metres.
    EXPECT_NEAR(std::stod(lines[0][5]), -f.velocity_factor * two_wire_z0(f.spacing_in + 0.5, f.wire_dia_in), 1e-3);
    EXPECT_NEAR(std::stod(lines[1][5]), -m.feeder_z0, 1e-3);
    EXPECT_NEAR(std::stod(lines.back()[5]), m.feeder_z0, 1e-3);  // the stub, uncrossed
}

TEST(ToleranceErrors, absurd_errors_are_refused_with_the_reason) {
    const NecModel m = model_of(50, 54);
    double shortest = 1e9, closest = 1e9;
    for (std::size_t i = 0; i < m.elements.size(); ++i) {
        shortest = std::min(shortest, m.elements[i].length);
        if (i > 0) closest = std::min(closest, m.elements[i].x - m.elements[i - 1].x);
    }
    const FeederLine f = feeder_line(m.design);
    // The clear space between the feeder's wires, from centre spacing less one wire diameter,
    // turned from inches into metres.
    const double gap = (f.spacing_in - f.wire_dia_in) * 0.0254;
    // The limits are taken from the model so that the cases sit right on them, and an error equal
    // to its limit is already refused. A length error as large as the shortest element could leave
    // it no length at a draw of -1. For position half the closest spacing is enough, since two
    // neighbours can move towards each other. An empty reason means the errors are accepted.
    const std::vector<std::pair<ToleranceErrors, std::string>> cases = {
        {{.length_m = 0.002, .position_m = 0.002, .diameter_m = 0.001, .spacing_m = gap / 2}, ""},
        {{.length_m = -0.001}, "negative"},
        {{.length_m = shortest}, "not less than the shortest element"},
        {{.spacing_m = shortest * 1.01}, "not less than the shortest element"},
        {{.position_m = closest / 2}, "could swap neighbouring elements"},
        {{.diameter_m = 2 * m.radius}, "not less than the elements' diameter"},
        {{.spacing_m = gap}, "could make the feeder's wires touch"},
    };
    for (const auto& [e, reason] : cases) {
        const std::string why = errors_problem(m, e);
        if (reason.empty()) EXPECT_EQ(why, "");
        else EXPECT_NE(why.find(reason), std::string::npos) << reason << ": " << why;
    }
}

TEST(ToleranceReport, percentiles_interpolate_between_the_closest_ranks) {
    // The rank is q x (n - 1) in the sorted values. For 0.5 of four values that is 1.5, halfway
    // between 2 and 3; for 0.05 it is 0.15, giving 1.15. The input is out of order on purpose, and
    // an empty one gives NaN.
    EXPECT_DOUBLE_EQ(quantile({4, 1, 3, 2}, 0.5), 2.5);
    EXPECT_DOUBLE_EQ(quantile({4, 1, 3, 2}, 0.05), 1.15);
    EXPECT_DOUBLE_EQ(quantile({4, 1, 3, 2}, 0.95), 3.85);
    EXPECT_DOUBLE_EQ(quantile({7}, 0.95), 7);
    EXPECT_TRUE(std::isnan(quantile({}, 0.5)));
    // The flag says whether high is bad: with true the worst is the largest trial, with false the
    // smallest. The nominal 1.5 is not one of the trials; counted in, it would pull the median
    // from 1.6 to 1.55.
    const Spread swr = spread_of(1.5, {1.2, 2.0, 1.6}, true);
    EXPECT_DOUBLE_EQ(swr.worst, 2.0);
    EXPECT_DOUBLE_EQ(swr.median, 1.6);
    EXPECT_DOUBLE_EQ(spread_of(6, {5.9, 6.2, 6.1}, false).worst, 5.9);
}

TEST(ToleranceState, a_trial_reads_back_to_the_last_bit) {
    TrialFigures f;
    // Thirds and sevenths have no finite binary or decimal form, so the exact comparisons below
    // fail if the text carries too few digits.
    f.worst_swr = 1.0 / 3;
    f.least_gain_dbi = -0.1;
    f.least_fb_db = 12.345678901234567;
    f.level = "WARN";
    f.swr_curve = {{50, 1.1}, {50.123456789, 1.0 / 7}};
    const std::optional<TrialFigures> back = trial_from_text(trial_text(f));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->worst_swr, f.worst_swr);
    EXPECT_EQ(back->least_fb_db, f.least_fb_db);
    EXPECT_EQ(back->passes, f.passes);
    EXPECT_EQ(back->level, f.level);
    EXPECT_EQ(back->swr_curve, f.swr_curve);
    EXPECT_FALSE(trial_from_text("trial 1 2"));
    // A text cut short by 8 characters, as an interrupted write could leave it, must be refused
    // whole and not read as a trial with a shorter curve.
    EXPECT_FALSE(trial_from_text(trial_text(f).substr(0, trial_text(f).size() - 8)));
}

TEST(Tolerance, the_same_seed_gives_the_same_report_and_csv_whatever_the_jobs) {
    test::Folder f;
    const test::Result a = test::run_model(run_args({"--jobs", "1", "--csv", f.path + "/a.csv"}));
    // Only this run writes the page, so equal reports also show that asking for the page leaves
    // the report alone.
    const test::Result b =
        test::run_model(run_args({"--jobs", "4", "--csv", f.path + "/b.csv", "--svg", f.path + "/b.svg"}));
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.out, b.out);
    const std::string csv = test::read_file(f.path + "/a.csv");
    EXPECT_EQ(csv, test::read_file(f.path + "/b.csv"));
    // With 16 jobs each trial's frequencies are split over four decks.
    const test::Result split = test::run_model(run_args({"--jobs", "16", "--csv", f.path + "/split.csv"}));
    EXPECT_EQ(split.out, a.out);
    EXPECT_EQ(test::read_file(f.path + "/split.csv"), csv);
    EXPECT_EQ(lines_in(csv), 10u);  // the header, the nominal (trial 0), 8 trials
    EXPECT_EQ(csv.rfind("trial,worst_swr,least_gain_dbi,least_fb_db,", 0), 0u) << csv;
    EXPECT_NE(a.out.find("worst SWR"), std::string::npos) << a.out;
    // Position errors of 5 mm move the SWR of a 6 m array more than length
    // errors of 3 mm.
    EXPECT_NE(a.out.find("the position error moves the worst SWR most"), std::string::npos) << a.out;
    // The page: one curve per trial over the nominal, three histograms.
    const std::string svg = test::read_file(f.path + "/b.svg");
    std::size_t curves = 0;
    for (std::size_t at = svg.find("class=\"trial\""); at != std::string::npos;
         at = svg.find("class=\"trial\"", at + 1))
        ++curves;
    EXPECT_EQ(curves, 8u);
    // Compared with an empty list and not by size, so a failure prints the offending tags.
    EXPECT_EQ(tags_with_an_attribute_twice(svg), std::vector<std::string>{});
    EXPECT_NE(svg.find("least F/B, dB"), std::string::npos);
    // Another seed draws other errors.
    const test::Result c = test::run_model(run_args({"--seed", "2", "--csv", f.path + "/c.csv"}));
    EXPECT_NE(test::read_file(f.path + "/c.csv"), csv);
}

TEST(Tolerance, a_state_folder_keeps_every_trial_and_a_longer_run_resumes_from_a_shorter_one) {
    test::Folder f;
    const std::string state = f.path + "/state";
    const test::Result whole = test::run_model(run_args({"--csv", f.path + "/whole.csv"}));
    ASSERT_EQ(whole.status, 0) << whole.err;
    // Three trials first (the nominal, 3 trials, 2 x 3 alone), then all
    // eight: only what was not kept runs.
    test::Folder first_engine, second_engine;
    std::vector<std::string> shorter = run_args({"--state", state});
    // Replaces the value after --trials in place, so the option is still given once. The search
    // must succeed, which it does because run_args puts the option in.
    shorter[std::find(shorter.begin(), shorter.end(), "--trials") - shorter.begin() + 1] = "3";
    ASSERT_EQ(
        test::run_model(shorter, {"LPDA_NEC2C=" + test::counting_engine(first_engine, LPDA_NEC2C_PROGRAM)}).status, 0);
    // One file for each evaluation: 1 nominal + 3 trials + 2 sources x 3 = 10. Each source gets 3
    // and not the 4 asked for, as there are only 3 trials to take them from.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(state + "/trials"), {}), 10);
    const test::Result resumed =
        test::run_model(run_args({"--state", state, "--csv", f.path + "/resumed.csv"}),
                        {"LPDA_NEC2C=" + test::counting_engine(second_engine, LPDA_NEC2C_PROGRAM)});
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    // The full run needs 1 + 8 + 2 x 4 = 17 evaluations, so with 10 kept there are 7 left: trials
    // 4 to 8 and the fourth of each source.
    EXPECT_NE(resumed.err.find("10 from the state"), std::string::npos) << resumed.err;
    EXPECT_EQ(resumed.out, whole.out);
    EXPECT_EQ(test::read_file(f.path + "/resumed.csv"), test::read_file(f.path + "/whole.csv"));
    // Again: no engine work at all.
    test::Folder third_engine;
    const test::Result again = test::run_model(
        run_args({"--state", state}), {"LPDA_NEC2C=" + test::counting_engine(third_engine, LPDA_NEC2C_PROGRAM)});
    EXPECT_EQ(again.out, whole.out);
    // The engine's folder is new for this run, so a count file in it could come only from this
    // run.
    EXPECT_FALSE(std::filesystem::exists(third_engine.path + "/count")) << "the engine ran again";
}

TEST(Tolerance, bad_input_is_one_line_and_status_2_with_nothing_written) {
    test::Folder f;
    const std::string csv = f.path + "/out.csv";
    test::Folder other;
    // Makes a state folder with a length error alone and one trial. Its options differ from those
    // of run_args, which is what the case reusing this folder needs, so this run has to succeed
    // first.
    ASSERT_EQ(test::run_model({"tolerance", "--low", "50", "--high", "54", "--length-error", "3mm", "--trials", "1",
                               "--state", other.path + "/s"})
                  .status,
              0);
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"tolerance", "--low", "50", "--high", "54"}, "no error given"},
        {{"tolerance", "--low", "50", "--high", "54", "--length-error", "-2mm"}, "is not a positive length"},
        {{"tolerance", "--low", "50", "--high", "54", "--length-error", "4m"}, "not less than the shortest element"},
        {run_args({"--trials", "0"}), "--trials"},
        {run_args({"--state", other.path + "/s"}), "other options"},
        {run_args({"--tau", "1.2"}), "TAU 1.2 is above 1"},
    };
    for (const auto& [args, message] : cases) {
        std::vector<std::string> a = args;
        a.insert(a.end(), {"--csv", csv});
        // Temporary files are sent to the same folder as the CSV, so the check that it is empty
        // covers leftovers as well as output. The state folder made above lies elsewhere and does
        // not disturb it.
        const test::Result r = test::run_model(a, {"TMPDIR=" + f.path});
        EXPECT_EQ(r.status, 2) << message << "\n" << r.err;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_EQ(lines_in(r.err), 1u) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(f.entries().empty()) << message;
    }
}

}  // namespace
}  // namespace lpda::model
