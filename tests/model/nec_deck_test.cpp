// The NEC-2 deck: its geometry and cards follow the modelling rules (one
// straight wire per element, all drawn -Y to +Y, odd segments, the feeder
// crossed, the stub shorted through a dummy wire, the source at the front),
// and the real engine runs it and reports what the deck says.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "model/nec/nec_model.h"
#include "model/nec/nec_output.h"
#include "model_run.h"

namespace lpda::model {
namespace {

// Checks the deck first as text and then through the engine. A model built for 14 to 30 MHz is
// turned into text, and the cards of one name are split into fields, where field 0 is the card's
// name and the numbers follow from index 1. Other tests run the program itself, to compare its
// deck with its cut list and to pass deck files to the engine, whose output is parsed back. The
// fixed numbers belong to the default design for each band.
std::vector<std::vector<std::string>> cards(const std::string& deck, const std::string& name) {
    return test::deck_cards(deck, name);
}

// std::stod throws on a field that holds no number, so a malformed card fails the test instead of
// reading as 0.
double d(const std::string& s) { return std::stod(s); }

// Only the band is set; the rest of the request keeps its defaults, so a changed default shows up
// in the fixed numbers below. `o` changes how the same design is modelled, for example without its
// stub.
NecModel worked_example(const ModelOptions& o = {}) {
    DesignRequest r;
    r.f_low = 14;
    r.f_high = 30;
    return build_nec_model(compute_model_design(r), o, LPDA_VERSION);
}

TEST(NecDeck, elements_are_straight_wires_along_y_drawn_the_same_way_with_odd_segments) {
    const NecModel m = worked_example();
    const std::string deck = nec_deck(m);
    const auto wires = cards(deck, "GW");
    ASSERT_EQ(wires.size(), 11u);  // 10 elements and the stub's end wire
    // The speed of light in millions of metres per second over MHz gives metres: 299.792458 / 30 =
    // 9.993 m.
    const double lambda_min = 299.792458 / 30;
    // Starts below 0 so that the first element, at x = 0, passes the strict comparison.
    double last_x = -1;
    for (std::size_t i = 0; i < 10; ++i) {
        const auto& w = wires[i];
        const int segments = std::stoi(w[2]);
        EXPECT_EQ(std::stoi(w[1]), static_cast<int>(i + 1));
        EXPECT_EQ(segments % 2, 1) << "element " << i + 1;
        EXPECT_GE(segments, 9);
        // Fields 3 to 5 are one end's x, y and z, and 6 to 8 the other's. The longest element is
        // 10.711 m, so 10.711 / 9.993 * 21 = 22.5 segments; the tolerance of 2 leaves room for
        // rounding to an odd count.
        const double length = d(w[7]) - d(w[4]);
        // About 21 segments per wavelength at the highest frequency, at least
        // 15 on a short element.
        EXPECT_NEAR(segments, std::max(15.0, length / lambda_min * 21), 2.0) << "element " << i + 1;
        EXPECT_EQ(d(w[3]), d(w[6])) << "a straight wire across the boom";
        EXPECT_LT(d(w[4]), 0);
        EXPECT_GT(d(w[7]), 0) << "drawn from -Y to +Y";
        EXPECT_NEAR(d(w[4]), -d(w[7]), 1e-9);
        EXPECT_GT(d(w[3]), last_x) << "the boom runs along +X";
        last_x = d(w[3]);
        EXPECT_NEAR(d(w[9]), 0.125 * 0.0254 / 2, 1e-9) << "radius from --element-dia";
    }
    EXPECT_EQ(d(wires[0][3]), 0) << "the longest element at x = 0";
    EXPECT_NEAR(d(wires[0][7]) * 2, 421.71 * 0.0254, 0.0003) << "the schedule's longest element";
}

TEST(NecDeck, feeder_is_crossed_lines_between_centre_segments_and_the_stub_is_shorted) {
    const NecModel m = worked_example();
    const auto lines = cards(nec_deck(m), "TL");
    // Nine lines join the ten elements in turn, and the tenth is the stub, checked apart below.
    ASSERT_EQ(lines.size(), 10u);
    for (std::size_t i = 0; i < 9; ++i) {
        const auto& tl = lines[i];
        ASSERT_EQ(tl.size(), 11u) << "every field written";
        EXPECT_EQ(std::stoi(tl[1]), static_cast<int>(i + 1));
        // Integer division finds the middle of an odd count: 15 / 2 + 1 = 8, with seven segments
        // on either side. An even count would have no such segment.
        EXPECT_EQ(std::stoi(tl[2]), m.elements[i].segments / 2 + 1) << "centre segment";
        EXPECT_EQ(std::stoi(tl[3]), static_cast<int>(i + 2));
        EXPECT_EQ(std::stoi(tl[4]), m.elements[i + 1].segments / 2 + 1);
        EXPECT_NEAR(d(tl[5]), -424.1897, 1e-4) << "crossed: negative Z0, of the wires as spaced";
        EXPECT_NEAR(d(tl[6]), m.elements[i + 1].x - m.elements[i].x, 1e-6) << "length given, not 0";
    }
    const auto& stub = lines[9];
    // The stub runs from the longest element to wire 11, the dummy, whose only segment is number
    // 1.
    EXPECT_EQ(stub[1], "1");
    EXPECT_EQ(stub[3], "11");
    EXPECT_EQ(stub[4], "1");
    EXPECT_NEAR(d(stub[5]), 424.1897, 1e-4);
    EXPECT_NEAR(d(stub[6]), 105.42 * 0.0254, 0.0003) << "the summary's stub length";
    // Fields 7 and 8 are the shunt admittance at the first end, 9 and 10 at the second. A real
    // part of 1e6 siemens is a millionth of an ohm.
    EXPECT_EQ(d(stub[9]), 1e6) << "the short: a large shunt admittance at the dummy end";

    // Without the stub both its line and its dummy wire must go, since a wire left behind would
    // still be part of the geometry.
    ModelOptions none;
    none.stub = false;
    EXPECT_EQ(cards(nec_deck(worked_example(none)), "TL").size(), 9u);
    EXPECT_EQ(cards(nec_deck(worked_example(none)), "GW").size(), 10u);
}

TEST(NecDeck, elements_are_cut_to_the_cut_lists_millimetres) {
    // 24 elements, where the rounding of single-precision feet adds up most.
    const test::Result csv = test::run_model({"cutlist", "--low", "3.5", "--high", "30", "--csv"});
    // Both commands get the same band and no other design option, so their rows and wires describe
    // the same elements in the same order.
    const test::Result deck = test::run_model({"nec", "--low", "3.5", "--high", "30"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    ASSERT_EQ(deck.status, 0) << deck.err;
    std::istringstream lines(csv.out);
    std::string line;
    std::getline(lines, line);  // the header
    const auto wires = cards(deck.out, "GW");
    std::size_t i = 0;
    while (std::getline(lines, line)) {
        std::vector<std::string> field;
        std::istringstream columns(line);
        for (std::string f; std::getline(columns, f, ',');) field.push_back(f);
        ASSERT_EQ(field.size(), 9u) << line;
        // The deck has one wire more than the cut list has rows, the stub's dummy, so the index is
        // checked against the wires and the row count separately after the loop.
        ASSERT_LT(i, wires.size());
        const auto& w = wires[i++];
        // Columns length_mm and position_mm against the wire's length and x.
        EXPECT_NEAR((d(w[7]) - d(w[4])) * 1000, d(field[4]), 1e-6) << "element " << field[0];
        EXPECT_NEAR(d(w[3]) * 1000, d(field[7]), 1e-6) << "element " << field[0];
    }
    // Without this count, a cut list that ended early would pass on the rows it had.
    EXPECT_EQ(i, 24u);
    // The stub, as the cut list prints it: 421.71 in = 10711.4 mm.
    const auto lines_tl = cards(deck.out, "TL");
    EXPECT_NEAR(d(lines_tl.back()[6]) * 1000, 10711.4, 1e-6);
}

TEST(NecDeck, source_sweep_and_patterns) {
    const std::string deck = nec_deck(worked_example());
    const auto ex = cards(deck, "EX");
    ASSERT_EQ(ex.size(), 1u);
    EXPECT_EQ(ex[0][2], "10") << "the source at the shortest element";
    EXPECT_EQ(ex[0][3], "8");
    const auto fr = cards(deck, "FR");
    ASSERT_EQ(fr.size(), 1u);
    // (30 - 14) / 0.25 = 64 steps, and one more for the first frequency.
    EXPECT_EQ(fr[0][2], "65") << "0.25 MHz steps from 14 to 30 inclusive";
    EXPECT_EQ(d(fr[0][5]), 14);
    EXPECT_EQ(d(fr[0][6]), 0.25);
    // One theta of 90 degrees and two phi values 180 apart, from 0: the forward and backward
    // directions on the horizon.
    EXPECT_EQ(cards(deck, "RP")[0], (std::vector<std::string>{"RP", "0", "1", "2", "1000", "90", "0", "0", "180"}));
    EXPECT_EQ(cards(deck, "GE")[0][1], "0") << "free space";
    EXPECT_NE(deck.find("CM LPDA by lpda-model " LPDA_VERSION), std::string::npos);
    EXPECT_NE(deck.find("tau .9, sigma .05"), std::string::npos);
    EXPECT_EQ(deck.substr(deck.size() - 3), "EN\n");
}

TEST(NecDeck, thick_elements_get_a_segment_warning) {
    DesignRequest r;
    r.f_low = 144;
    r.f_high = 148;
    r.element_dia = 1.0f;  // segments of about 10 cm beside a 12.7 mm radius
    const NecModel m = build_nec_model(compute_model_design(r), {}, LPDA_VERSION);
    ASSERT_FALSE(m.warnings.empty());
    // Eight radii of 12.7 mm are 101.6 mm. The worked example's 1.5875 mm radius puts the same
    // limit at 12.7 mm, far below its segments, so it must give no warning.
    EXPECT_NE(m.warnings[0].find("shorter than 8 wire radii"), std::string::npos) << m.warnings[0];
    EXPECT_TRUE(worked_example().warnings.empty());
}

// The deck through the engine: it runs, and the engine reads it as meant.
TEST(NecDeck, the_engine_runs_the_deck_and_reports_the_feeder_crossed) {
    test::Folder f;
    // The empty string stands for free space and adds no option; "10" repeats the run with a
    // height.
    for (const char* height : {"", "10"}) {
        std::vector<std::string> args = {"nec",      "--low", "14", "--high",         "30",
                                         "--points", "3",     "-o", f.path + "/a.nec"};
        if (*height) args.insert(args.end(), {"--height", height});
        const test::Result made = test::run_model(args);
        // Both rounds use the same file names, so each status is asserted before going on;
        // otherwise the second round could read the first one's files.
        ASSERT_EQ(made.status, 0) << made.err;
        const test::Result engine = test::run(LPDA_NEC2C_PROGRAM, {"-i", f.path + "/a.nec", "-o", f.path + "/a.out"});
        ASSERT_EQ(engine.status, 0) << engine.err;
        const std::vector<FrequencyBlock> blocks = parse_nec_output(test::read_file(f.path + "/a.out"));
        // Three points over the band are 14, 22 and 30 MHz. The assertion also guards the index 2
        // below.
        ASSERT_EQ(blocks.size(), 3u) << "height " << height;
        EXPECT_DOUBLE_EQ(blocks[0].mhz, 14);
        EXPECT_DOUBLE_EQ(blocks[2].mhz, 30);
        for (const FrequencyBlock& b : blocks) {
            int crossed = 0;
            for (const NetworkLine& l : b.lines) crossed += l.crossed ? 1 : 0;
            // Nine of the ten lines are crossed; the one left is the stub.
            EXPECT_EQ(crossed, 9);
            EXPECT_EQ(b.lines.size(), 10u);
            EXPECT_TRUE(b.has_input);
            EXPECT_GT(b.r, 50);
            EXPECT_FALSE(b.pattern.empty());
        }
    }
}

}  // namespace
}  // namespace lpda::model
