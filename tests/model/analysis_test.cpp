// The analysis's physics on the worked example (14 to 30 MHz, tau 0.9, sigma
// 0.05, the 200 ohm feeder match) in the real engine: gain about 5 to 8 dBi
// across the band, the beam forward, every feeder line crossed, an average
// gain close to 1; and an uncrossed feeder, which sends the gain backwards
// and which the checks must catch.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "model/analysis/analysis.h"
#include "model/analysis/batch_analysis.h"
#include "model/analysis/checks.h"
#include "model/nec/nec_model.h"
#include "model/report/svg_report.h"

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
    // The plain sweep's 65 rows, and no more than as many again refined.
    int plain = 0;
    for (const SweepPoint& p : a.points) plain += p.refined ? 0 : 1;
    EXPECT_EQ(plain, 65);
    EXPECT_LE(a.points.size(), 130u);
    EXPECT_EQ(a.engine_frequencies, static_cast<int>(a.points.size()));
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
    EXPECT_EQ(summary.find("FAIL"), std::string::npos) << summary;
    EXPECT_EQ(checks_exit_status(a.checks), 0);
    EXPECT_NE(summary.find("SWR <= 2 (against 200.0 ohm): 14.000 to 30.000 MHz (the whole band)"), std::string::npos)
        << summary;

    // The azimuth cuts at the lowest, centre and highest frequency, in the
    // plane of the array, forward at phi 0 as in the sweep.
    ASSERT_EQ(a.patterns.size(), 3u);
    const double cut_mhz[] = {14, 22, 30};
    for (std::size_t k = 0; k < 3; ++k) {
        const PatternCut& c = a.patterns[k];
        EXPECT_EQ(c.mhz, cut_mhz[k]);
        EXPECT_FALSE(c.elevation);
        EXPECT_FALSE(c.takeoff_deg.has_value());
        ASSERT_EQ(c.angle_deg.size(), 73u);
        EXPECT_EQ(c.angle_deg[36], 180);
        EXPECT_EQ(std::max_element(c.gain_dbi.begin(), c.gain_dbi.end() - 1) - c.gain_dbi.begin(), 0) << "forward";
    }
    EXPECT_NEAR(a.patterns[0].gain_dbi[0], a.points.front().gain_dbi, 0.01);
    EXPECT_NEAR(a.patterns[2].gain_dbi[0] - a.patterns[2].gain_dbi[36], a.points.back().fb_db, 0.01);
    ASSERT_TRUE(a.convergence.has_value());
    EXPECT_EQ(a.convergence->mhz, 22);
    EXPECT_GT(a.convergence->r_change_pct, 0.1) << "twice the segments move R a little";
    EXPECT_LT(a.convergence->r_change_pct, 2.0);
}

TEST(Analysis, over_ground_the_elevation_cuts_give_the_take_off_angle) {
    DesignRequest r;
    r.f_low = 14;
    r.f_high = 30;
    ModelOptions o;
    o.height_m = 15;
    const NecModel m = build_nec_model(compute_model_design(r), o, LPDA_VERSION);
    AnalysisOptions plain;
    plain.refine = false;
    plain.convergence = false;
    const Analysis a = run_analysis(m, 4, 200, false, plain);
    EXPECT_FALSE(a.convergence.has_value());
    ASSERT_EQ(a.patterns.size(), 6u) << "per frequency the free-space azimuth cut and the elevation cut";
    double last_takeoff = 90;
    for (std::size_t k = 1; k < 6; k += 2) {
        const PatternCut& c = a.patterns[k];
        ASSERT_TRUE(c.elevation);
        ASSERT_EQ(c.angle_deg.size(), 181u) << "the forward horizon over the zenith to the backward horizon";
        EXPECT_EQ(c.angle_deg.front(), 0);
        EXPECT_EQ(c.angle_deg.back(), 180);
        ASSERT_TRUE(c.takeoff_deg.has_value());
        // 15 m is 0.7 wavelength at 14 MHz, 1.5 at 30 MHz: the lobe lowers.
        EXPECT_GT(*c.takeoff_deg, 5) << c.mhz;
        EXPECT_LT(*c.takeoff_deg, 25) << c.mhz;
        EXPECT_LT(*c.takeoff_deg, last_takeoff) << c.mhz;
        last_takeoff = *c.takeoff_deg;
    }
    EXPECT_FALSE(a.patterns[0].elevation);
    EXPECT_NE(analysis_summary(m, a).find("Take-off:     "), std::string::npos);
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

// Many models through a runner, round by round, give each model the table
// and checks that its own analysis gives, however its frequencies are split
// over decks: the refinement's rows included (140 to 450 MHz refines around
// its anomalies at the top of the band).
TEST(Analysis, a_batch_through_a_runner_gives_each_model_its_own_analysis) {
    DesignRequest uhf;
    uhf.f_low = 140;
    uhf.f_high = 450;
    const std::vector<NecModel> models = {worked_example(true),
                                          build_nec_model(compute_model_design(uhf), {}, LPDA_VERSION)};
    AnalysisOptions alone;
    alone.convergence = false;
    alone.patterns = false;
    for (int decks : {1, 5}) {
        BatchOptions o;
        o.decks_per_model = decks;
        o.average_gain = decks == 5;
        const std::vector<Analysis> batch = analyse_batch(models, local_runner(4, false), 200, o);
        ASSERT_EQ(batch.size(), models.size());
        for (std::size_t k = 0; k < models.size(); ++k) {
            const Analysis own = run_analysis(models[k], 4, 200, false, alone);
            const Analysis& got = batch[k];
            ASSERT_EQ(got.points.size(), own.points.size()) << decks << " decks, model " << k;
            for (std::size_t i = 0; i < own.points.size(); ++i) {
                EXPECT_EQ(got.points[i].mhz, own.points[i].mhz);
                EXPECT_EQ(got.points[i].refined, own.points[i].refined);
                EXPECT_EQ(got.points[i].r, own.points[i].r) << own.points[i].mhz;
                EXPECT_EQ(got.points[i].x, own.points[i].x) << own.points[i].mhz;
                EXPECT_EQ(got.points[i].gain_dbi, own.points[i].gain_dbi) << own.points[i].mhz;
                EXPECT_EQ(got.points[i].fb_db, own.points[i].fb_db) << own.points[i].mhz;
            }
            EXPECT_EQ(got.engine_frequencies, own.engine_frequencies);
            EXPECT_EQ(got.crossed_lines, own.crossed_lines);
            // The full sphere is run in a batch only when asked; without it
            // its check cannot be the same.
            auto verdicts = [&](const Analysis& a) {
                std::vector<std::string> out;
                for (const Check& c : a.checks)
                    if (o.average_gain || c.name != "average gain")
                        out.push_back(std::string(level_name(c.level)) + " " + c.name + ": " + c.text);
                return out;
            };
            EXPECT_EQ(verdicts(got), verdicts(own));
        }
        EXPECT_GT(batch[1].engine_frequencies, models[1].points);  // refined
    }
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
