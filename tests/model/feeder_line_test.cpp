// The feeder the builder is told to make: the deck's lines carry the
// impedance of the two wires as spaced and the velocity factor's lengths,
// and the cut list, the deck and the analysis warn where the array cannot be
// built as stated.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "model/array/feeder_line.h"
#include "model/nec/nec_model.h"
#include "model_run.h"

namespace lpda::model {
namespace {

// Each card is split at whitespace with "TL" itself as field 0, so the tests below read a line's
// impedance from field 5 and its length from field 6.
std::vector<std::vector<std::string>> tl_cards(const std::string& deck) { return test::deck_cards(deck, "TL"); }

// Everything but the band keeps the request's defaults, so each test changes only the setting it
// studies.
DesignRequest band(float low, float high) {
    DesignRequest r;
    r.f_low = low;
    r.f_high = high;
    return r;
}

// Only the ratio of spacing to diameter counts, so both may be in any one unit. For 0.2172285 over
// 0.125 the ratio is 1.7378, its acosh 1.1503, and 120 times that is 138.03 ohm.
TEST(FeederLine, two_wires_in_air_have_120_acosh_of_spacing_over_diameter) {
    // acosh(x) = ln(x + sqrt(x^2 - 1)), worked out by hand.
    const std::vector<std::tuple<double, double, double>> cases = {
        {1, 1, 0},                                   // touching wires
        {2, 1, 120 * std::log(2 + std::sqrt(3.0))},  // 158.03
        {0.2172285, 0.125, 138.0349},                // the feeder match asks this for R0 100; it says 149.3
        {2.145077, 0.125, 424.1897},                 // the worked example: the dialog says 423.8153
        {100, 1, 120 * std::log(100 + std::sqrt(9999.0))},
    };
    for (const auto& [s, d, z0] : cases) EXPECT_NEAR(two_wire_z0(s, d), z0, 1e-3) << s << " / " << d;
    // A ratio below 1 lies outside the domain of acosh, so the result is NaN and a caller must
    // check for it before using the figure.
    EXPECT_TRUE(std::isnan(two_wire_z0(0.5, 1))) << "overlapping wires are no line";
}

// The same design carries two impedances: the cards must have the figure for the real wires, the
// comment cards the dialog's. With R0 100 these are 138.03 and 149.33 ohm, and 138.03 / 149.33 - 1
// gives the -7.6 % in the note.
TEST(FeederLine, the_decks_lines_carry_the_wires_z0_and_the_dialogs_stays_in_the_comments) {
    DesignRequest r = band(14, 30);
    r.r0 = 100;
    const NecModel m = build_nec_model(compute_model_design(r), {}, LPDA_VERSION);
    const std::string deck = nec_deck(m);
    const auto lines = tl_cards(deck);
    // Ten elements give nine lines between neighbours, and the stub's line comes last. The count
    // is asserted because the checks below index the cards.
    ASSERT_EQ(lines.size(), 10u);
    // In NEC a negative impedance on a TL card means a crossed line, so the sign is part of the
    // check. The stub's line is not crossed and stays positive.
    for (std::size_t i = 0; i < 9; ++i) EXPECT_NEAR(std::stod(lines[i][5]), -138.0349, 1e-3) << "line " << i + 1;
    EXPECT_NEAR(std::stod(lines[9][5]), 138.0349, 1e-3) << "the stub is the same line";
    EXPECT_NE(deck.find("CM feeder dia .125 in, spacing .2172285 in, crossed\n"), std::string::npos) << deck;
    EXPECT_NE(deck.find("the dialog's Z0 149.3262 ohm"), std::string::npos) << deck;
    EXPECT_NE(deck.find("differs from the dialog's 149.3 ohm by -7.6 %"), std::string::npos) << deck;
    // Within 2 % (424.19 against 423.82) no such note.
    const std::string worked = nec_deck(build_nec_model(compute_model_design(band(14, 30)), {}, LPDA_VERSION));
    EXPECT_EQ(worked.find("differs from the dialog's"), std::string::npos) << worked;
    // Every comment card within 80 columns: the engine fails on long ones.
    std::istringstream cards(deck);
    for (std::string card; std::getline(cards, card);) EXPECT_LE(card.size(), 80u) << card;
}

// The factor divides the electrical length and multiplies the impedance. At 0.8 the 2.6777 stub
// becomes 3.3471 on its card, and 424.19 ohm becomes 339.35.
TEST(FeederLine, a_velocity_factor_lengthens_every_line_and_lowers_its_z0) {
    const NecModel air = build_nec_model(compute_model_design(band(14, 30)), {}, LPDA_VERSION);
    DesignRequest r = band(14, 30);
    r.feeder_vf = 0.8f;
    const NecModel slow = build_nec_model(compute_model_design(r), {}, LPDA_VERSION);
    const auto lines = tl_cards(nec_deck(slow));
    ASSERT_EQ(lines.size(), 10u);
    // The request holds a float, so the expected values start from the same rounded 0.8.
    const double vf = static_cast<double>(0.8f);
    for (std::size_t i = 0; i < 9; ++i) {
        // Card i joins elements i and i + 1, so this relies on the cards following the order of
        // the elements along the boom.
        const double spacing = slow.elements[i + 1].x - slow.elements[i].x;
        EXPECT_NEAR(std::stod(lines[i][6]), spacing / vf, 1e-6) << "line " << i + 1;
        EXPECT_NEAR(std::stod(lines[i][5]), -424.1897 * vf, 1e-3) << "line " << i + 1;
    }
    EXPECT_NEAR(std::stod(lines[9][6]), 2.6777 / vf, 1e-6) << "the stub, cut from the same line";
    EXPECT_EQ(slow.elements.back().x, air.elements.back().x) << "the boom itself does not change";

    const test::Result cut = test::run_model({"cutlist", "--low", "14", "--high", "30", "--feeder-vf", "0.8"});
    ASSERT_EQ(cut.status, 0) << cut.err;
    EXPECT_NE(cut.out.find("Feeder Z0:              339.4 ohm for the wires as spaced, velocity factor 0.8\n"),
              std::string::npos)
        << cut.out;
    // The dialog's figure ignores the velocity factor: 339.35 against 423.82 ohm is -19.9 %, well
    // past the 2 % at which the note appears.
    EXPECT_NE(cut.out.find("Note: the two Z0 differ by -19.9 %"), std::string::npos) << cut.out;
    // Zero, a negative factor and one above 1 are refused as usage errors, and the message must
    // name the option.
    for (const char* bad : {"0", "1.2", "-0.5"}) {
        const test::Result r2 = test::run_model({"nec", "--low", "14", "--high", "30", "--feeder-vf", bad});
        EXPECT_EQ(r2.status, 2) << bad;
        EXPECT_NE(r2.err.find("--feeder-vf"), std::string::npos) << r2.err;
    }
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores
// and must be unique in the list.
struct WarningCase {
    const char* name;
    std::vector<std::string> args;      // after --low 14 --high 30 unless they name a band
    std::vector<std::string> expected;  // one text per warning, in order
};

// GoogleTest finds this by argument-dependent lookup and prints the name in its reports instead of
// the struct's raw bytes.
void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }

class BuildWarnings : public testing::TestWithParam<WarningCase> {};

TEST_P(BuildWarnings, each_unbuildable_feeder_or_element_is_warned_of_once) {
    const WarningCase& c = GetParam();
    std::vector<std::string> args = {"cutlist"};
    // Only the first argument is looked at, so a case with its own band must begin with --low.
    if (c.args.empty() || c.args[0] != "--low") args.insert(args.end(), {"--low", "14", "--high", "30"});
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test::Result cut = test::run_model(args);
    ASSERT_EQ(cut.status, 0) << cut.err;
    std::vector<std::string> warned;
    std::istringstream lines(cut.err);
    for (std::string line; std::getline(lines, line);) warned.push_back(line);
    // Standard error must hold the warnings and nothing else, one to a line. An extra or missing
    // one stops the test here, before the loop indexes the expected texts.
    ASSERT_EQ(warned.size(), c.expected.size()) << cut.err;
    for (std::size_t i = 0; i < warned.size(); ++i) {
        EXPECT_EQ(warned[i].rfind("lpda-model: warning: ", 0), 0u) << warned[i];
        EXPECT_NE(warned[i].find(c.expected[i]), std::string::npos) << warned[i];
    }
    // The deck says the same, and its model hands them to the analysis.
    args[0] = "nec";
    const test::Result nec = test::run_model(args);
    EXPECT_EQ(nec.status, 0) << nec.err;
    // For the deck only the presence of each text is checked, not the count or the order.
    for (const std::string& e : c.expected) EXPECT_NE(nec.err.find(e), std::string::npos) << nec.err;
}

// Each case is tuned to set off just the warnings it lists. The thicker 0.5 in feeder at 15 in,
// for example, has a ratio of 30 and about 491 ohm, which stays below the 600 ohm limit; 0.125 in
// wire at 10 in has a ratio of 80 and reaches 609.
INSTANTIATE_TEST_SUITE_P(
    Designs, BuildWarnings,
    testing::Values(
        WarningCase{"worked_example", {}, {}},
        WarningCase{"wires_that_overlap", {"--r0", "50"}, {"3.2 mm wire at 2.6 mm centre to centre touches"}},
        WarningCase{
            "wires_that_touch", {"--feeder-spacing", "0.125"}, {"3.2 mm wire at 3.2 mm centre to centre touches"}},
        WarningCase{"wires_nearly_touching", {"--feeder-spacing", "0.17"}, {"only 1.36 diameters apart"}},
        WarningCase{
            "z0_above_600_ohm", {"--feeder-spacing", "10in"}, {"Z0 609.0 ohm (3.2 mm wire at 254.0 mm) is above 600"}},
        WarningCase{"wider_than_an_element_spacing",
                    {"--sigma", "0.03", "--feeder-spacing", "15in", "--feeder-dia", "0.5in"},
                    {"spacing 381.0 mm is wider than the smallest element spacing 276.6 mm"}},
        WarningCase{"wider_than_a_twentieth_wavelength",
                    {"--sigma", "0.2", "--feeder-spacing", "20in", "--feeder-dia", "0.5in"},
                    {"spacing 508.0 mm is more than 0.05 wavelength at 30 MHz (499.7 mm)"}},
        WarningCase{"uhf_feeder_of_4_metres",
                    {"--low", "420", "--high", "450"},
                    {"Z0 949.4 ohm", "wider than the smallest element spacing 28.7 mm",
                     "more than 0.05 wavelength at 450 MHz (33.3 mm)"}},
        WarningCase{"element_too_thick_for_its_length",
                    {"--element-dia", "9in", "--feeder-spacing", "10in", "--feeder-dia", "1in"},
                    {"element diameter 228.6 mm is over 1/20 of the shortest element (4149.9 mm)"}}),
    [](const testing::TestParamInfo<WarningCase>& param) { return std::string(param.param.name); });

TEST(BuildWarnings, the_model_carries_them_for_the_analysis_and_the_decks_comments) {
    DesignRequest r = band(14, 30);
    r.r0 = 50;
    const NecModel m = build_nec_model(compute_model_design(r), {}, LPDA_VERSION);
    ASSERT_EQ(m.warnings.size(), 1u);
    EXPECT_NE(m.warnings[0].find("touches or overlaps"), std::string::npos) << m.warnings[0];
    EXPECT_NE(nec_deck(m).find("CM warning: feeder: 3.2 mm wire at 2.6 mm"), std::string::npos);
    // Wires that touch are no line of their own: the lines carry the dialog's figure.
    EXPECT_NEAR(m.feeder_z0, 61.34367, 1e-4);
}

// The bounds come from both band edges: a tenth of a wavelength is shortest at the top, a
// thousandth is longest at the bottom. For 1.8 to 30 MHz the segment must lie between 0.167 m and
// 0.999 m, and it must also be at least 8 radii long.
TEST(StubEndWire, keeps_to_the_segment_rules_over_the_whole_band_whatever_the_elements) {
    struct Case {
        float low, high, tau, sigma, element_dia;
    };
    // Element diameters are in inches, so 6 / 25.4f is a 6 mm rod.
    for (const Case& c : std::vector<Case>{{144, 148, 0.95f, 0.07f, 6 / 25.4f},
                                           {144, 148, 0.9f, 0.05f, 1},
                                           {420, 450, 0.9f, 0.05f, 1},
                                           {1.8f, 30, 0.9f, 0.05f, 0.125f},
                                           {3.5f, 30, 0.9f, 0.05f, 2}}) {
        DesignRequest r = band(c.low, c.high);
        r.tau = c.tau;
        r.sigma = c.sigma;
        r.element_dia = c.element_dia;
        const NecModel m = build_nec_model(compute_model_design(r), {}, LPDA_VERSION);
        // These designs may raise other warnings, so only one about the stub's end wire counts as
        // a failure.
        for (const std::string& w : m.warnings)
            EXPECT_EQ(w.find("stub's end wire"), std::string::npos) << c.low << "-" << c.high << ": " << w;
        const double segment = m.dummy_length;
        EXPECT_LT(segment, 0.1 * 299.792458 / c.high) << c.low << "-" << c.high;
        EXPECT_GT(segment, 0.001 * 299.792458 / c.low) << c.low << "-" << c.high;
        EXPECT_GE(segment, 8 * m.dummy_radius) << c.low << "-" << c.high;
        // The 1 after the tag is the segment count, which makes the wire's whole length the
        // segment length tested above. The trailing space keeps 10 or 11 from matching.
        const std::string card = "GW " + std::to_string(m.dummy_tag) + " 1 ";
        EXPECT_NE(nec_deck(m).find(card), std::string::npos) << "one segment";
    }
}

}  // namespace
}  // namespace lpda::model
