// The parser against outputs that the engine made (engine_outputs/, made by
// its make-outputs script from lpda-model's own decks): frequencies, feed
// impedance, the pattern, the lines of NETWORK DATA, the average gain, and
// the engine's error text.
#include <gtest/gtest.h>

#include <string>

#include "model/analysis/analysis.h"
#include "model/engine/engine_run.h"
#include "model/nec/nec_output.h"
#include "model_run.h"

namespace lpda::model {
namespace {

std::string engine_output(const std::string& name) {
    return test::read_file(std::string(LPDA_ENGINE_OUTPUTS) + "/" + name + ".out");
}

TEST(NecOutput, worked_example_in_free_space) {
    const auto blocks = parse_nec_output(engine_output("worked_example"));
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_DOUBLE_EQ(blocks[0].mhz, 14);
    EXPECT_DOUBLE_EQ(blocks[1].mhz, 22);
    EXPECT_DOUBLE_EQ(blocks[2].mhz, 30);
    // ANTENNA INPUT PARAMETERS at 14 MHz: 2.2733E+02 4.8986E+00; at 30 MHz 1.6861E+02 -8.3473E+01.
    EXPECT_TRUE(blocks[0].has_input);
    EXPECT_DOUBLE_EQ(blocks[0].r, 227.33);
    EXPECT_DOUBLE_EQ(blocks[0].x, 4.8986);
    EXPECT_DOUBLE_EQ(blocks[2].r, 168.61);
    EXPECT_DOUBLE_EQ(blocks[2].x, -83.473);
    // Nine crossed feeder lines and the straight stub to the dummy wire.
    ASSERT_EQ(blocks[0].lines.size(), 10u);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(blocks[0].lines[i].from_tag, i + 1);
        EXPECT_EQ(blocks[0].lines[i].to_tag, i + 2);
        EXPECT_TRUE(blocks[0].lines[i].crossed);
    }
    EXPECT_EQ(blocks[0].lines[9].to_tag, 11);
    EXPECT_FALSE(blocks[0].lines[9].crossed);
    // The two pattern points: forward 5.21 dBi, backward -3.24 dBi at 14 MHz.
    ASSERT_EQ(blocks[0].pattern.size(), 2u);
    EXPECT_DOUBLE_EQ(blocks[0].pattern[0].theta, 90);
    EXPECT_DOUBLE_EQ(blocks[0].pattern[0].phi, 0);
    EXPECT_DOUBLE_EQ(blocks[0].pattern[0].total_dbi, 5.21);
    EXPECT_DOUBLE_EQ(blocks[0].pattern[1].phi, 180);
    EXPECT_DOUBLE_EQ(blocks[0].pattern[1].total_dbi, -3.24);
    double gain = 0, fb = 0;
    forward_and_back(blocks[0].pattern, gain, fb);
    EXPECT_DOUBLE_EQ(gain, 5.21);
    EXPECT_NEAR(fb, 8.45, 1e-9);
    EXPECT_FALSE(blocks[0].average_gain.has_value());
}

TEST(NecOutput, over_ground_the_elevation_cut_gives_forward_and_back_at_the_best_elevation) {
    const auto blocks = parse_nec_output(engine_output("over_ground"));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_DOUBLE_EQ(blocks[1].mhz, 29.7);
    ASSERT_EQ(blocks[0].pattern.size(), 92u);  // theta 0..90 every 2 degrees, phi 0 and 180
    double best = -1000, best_theta = -1;
    for (const PatternPoint& p : blocks[0].pattern)
        if (p.phi == 0 && p.total_dbi > best) {
            best = p.total_dbi;
            best_theta = p.theta;
        }
    double gain = 0, fb = 0;
    forward_and_back(blocks[0].pattern, gain, fb);
    EXPECT_DOUBLE_EQ(gain, best);
    EXPECT_GT(best_theta, 0);
    EXPECT_LT(best_theta, 90) << "over ground the beam rises above the horizon";
    for (const PatternPoint& p : blocks[0].pattern)
        if (p.phi == 180 && p.theta == best_theta) {
            EXPECT_NEAR(fb, gain - p.total_dbi, 1e-9);
        }
}

TEST(NecOutput, average_gain_of_a_full_sphere) {
    const auto blocks = parse_nec_output(engine_output("average_gain"));
    ASSERT_EQ(blocks.size(), 1u);
    ASSERT_TRUE(blocks[0].average_gain.has_value());
    EXPECT_DOUBLE_EQ(*blocks[0].average_gain, 0.99861);
    EXPECT_EQ(blocks[0].pattern.size(), 19u * 37u);
}

TEST(NecOutput, the_engines_error_text_is_its_last_line) {
    EXPECT_EQ(engine_error_text(engine_output("engine_fault")), "NO SEGMENT HAS AN ITAG OF 99");
    EXPECT_TRUE(parse_nec_output(engine_output("engine_fault")).empty());
}

TEST(NecOutput, swr_against_a_real_reference) {
    EXPECT_DOUBLE_EQ(swr_of(200, 0, 200), 1);
    EXPECT_NEAR(swr_of(100, 0, 200), 2, 1e-12);
    EXPECT_NEAR(swr_of(400, 0, 200), 2, 1e-12);
    // |(200+j100-200)/(400+j100)| = 100/412.31 = 0.24254
    EXPECT_NEAR(swr_of(200, 100, 200), (1 + 0.242535625) / (1 - 0.242535625), 1e-6);
}

}  // namespace
}  // namespace lpda::model
