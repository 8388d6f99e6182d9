// The analysis's physics on the worked example (14 to 30 MHz, tau 0.9, sigma
// 0.05, the 200 ohm feeder match) in the real engine: gain about 5 to 8 dBi
// across the band, the beam forward, every feeder line crossed, an average
// gain close to 1; and an uncrossed feeder, which sends the gain backwards
// and which the checks must catch.
#include <gtest/gtest.h>

#include <string>

#include "model/analysis.h"
#include "model/nec_model.h"
#include "model/svg_report.h"

namespace lpda::model {
namespace {

NecModel worked_example(bool crossed) {
    DesignRequest r;
    r.f_low = 14;
    r.f_high = 30;
    ModelOptions o;
    o.crossed = crossed;
    return build_nec_model(compute_model_design(r), o, LPDA_VERSION);
}

TEST(Analysis, worked_example_has_the_gain_and_pattern_of_a_sound_lpda) {
    const NecModel m = worked_example(true);
    const Analysis a = run_analysis(m, 4, 200, false);
    ASSERT_EQ(a.points.size(), 65u);
    EXPECT_DOUBLE_EQ(a.points.front().mhz, 14);
    EXPECT_DOUBLE_EQ(a.points.back().mhz, 30);
    for (const SweepPoint& p : a.points) {
        EXPECT_GE(p.gain_dbi, 5.0) << p.mhz << " MHz";
        EXPECT_LE(p.gain_dbi, 8.0) << p.mhz << " MHz";
        EXPECT_GT(p.fb_db, 5.0) << p.mhz << " MHz";
        EXPECT_LT(p.swr, 2.0) << p.mhz << " MHz";
    }
    EXPECT_EQ(a.feeder_lines, 9);
    EXPECT_EQ(a.crossed_lines, 9);
    ASSERT_TRUE(a.average_gain.has_value());
    EXPECT_NEAR(*a.average_gain, 1.0, 0.05);
    // NEC's mean R reads below the design formula's R0.
    EXPECT_GT(a.mean_r / a.r0, 0.75);
    EXPECT_LT(a.mean_r / a.r0, 1.0);
    const std::string summary = analysis_summary(m, a);
    EXPECT_NE(summary.find("ok    feeder"), std::string::npos) << summary;
    EXPECT_NE(summary.find("ok    direction"), std::string::npos) << summary;
    EXPECT_NE(summary.find("ok    average gain"), std::string::npos) << summary;
    EXPECT_NE(summary.find("SWR <= 2 (against 200.0 ohm): 14.000 to 30.000 MHz (the whole band)"), std::string::npos)
        << summary;
}

TEST(Analysis, the_same_result_whatever_the_number_of_processes) {
    const NecModel m = worked_example(true);
    const Analysis one = run_analysis(m, 1, 200, false);
    const Analysis seven = run_analysis(m, 7, 200, false);
    ASSERT_EQ(one.points.size(), seven.points.size());
    for (std::size_t i = 0; i < one.points.size(); ++i) {
        EXPECT_EQ(one.points[i].r, seven.points[i].r) << one.points[i].mhz;
        EXPECT_EQ(one.points[i].gain_dbi, seven.points[i].gain_dbi) << one.points[i].mhz;
    }
    EXPECT_EQ(seven.jobs, 7);
}

TEST(Analysis, an_uncrossed_feeder_sends_the_gain_backwards_and_fails_the_checks) {
    const NecModel m = worked_example(false);
    const Analysis a = run_analysis(m, 4, 200, false);
    EXPECT_EQ(a.crossed_lines, 0);
    int backwards = 0;
    for (const SweepPoint& p : a.points) backwards += p.fb_db < 0 ? 1 : 0;
    EXPECT_GT(backwards, 10) << "an uncrossed feeder fires backwards over much of the band";
    const std::string summary = analysis_summary(m, a);
    EXPECT_NE(summary.find("FAIL  feeder: the engine reports 0 of 9"), std::string::npos) << summary;
    EXPECT_NE(summary.find("FAIL  direction"), std::string::npos) << summary;
    EXPECT_NE(summary.find("WARN  anomalies"), std::string::npos) << summary;
}

}  // namespace
}  // namespace lpda::model
