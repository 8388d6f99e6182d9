// The refinement on a recorded engine output with a narrow anomaly: the
// worked example with R0 100, whose beam turns backwards about 24.88 MHz in
// a band narrower than the plain sweep's 0.25 MHz step. The recording holds
// 24.5 to 25 MHz at a sixteenth of the step; the refinement starts from the
// plain sweep's three rows in it and may ask only for frequencies it holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "model/analysis/analysis.h"
#include "model/analysis/checks.h"
#include "model/analysis/refinement.h"
#include "model/nec/nec_model.h"
#include "model_run.h"

namespace lpda::model {
namespace {

struct Recording {
    std::vector<SweepPoint> rows;
    const SweepPoint* at(double mhz) const {
        for (const SweepPoint& p : rows)
            if (std::abs(p.mhz - mhz) < 1e-6) return &p;
        return nullptr;
    }
};

Recording narrow_anomaly() {
    Recording r;
    // The deck's frequencies (the output prints them to five digits).
    int k = 0;
    for (const FrequencyBlock& b : parse_nec_output(test::read_file(LPDA_ENGINE_OUTPUTS "/narrow_anomaly.out")))
        r.rows.push_back(sweep_point(b, 24.5 + 0.015625 * k++, 100));
    return r;
}

NecModel r0_100_model() {
    DesignRequest r;
    r.f_low = 14;
    r.f_high = 30;
    r.r0 = 100;
    return build_nec_model(compute_model_design(r), ModelOptions{}, LPDA_VERSION);
}

double least_fb(const std::vector<SweepPoint>& t) {
    double least = 1e9;
    for (const SweepPoint& p : t) least = std::min(least, p.fb_db);
    return least;
}

TEST(Refinement, finds_the_reversed_beam_between_two_plain_rows) {
    const Recording rec = narrow_anomaly();
    ASSERT_EQ(rec.rows.size(), 33u);
    const NecModel m = r0_100_model();
    ASSERT_DOUBLE_EQ(m.step, 0.25);
    Analysis a;
    a.swr_ref = 100;
    for (double f : {24.5, 24.75, 25.0}) a.points.push_back(*rec.at(f));
    ASSERT_GT(least_fb(a.points), 6) << "the plain rows alone show no reversal";

    int asked = 0, rounds = 0;
    refine_sweep(m, a, [&](const std::vector<double>& mhz) {
        ++rounds;
        std::vector<SweepPoint> rows;
        for (double f : mhz) {
            ++asked;
            const SweepPoint* p = rec.at(f);
            if (!p) {
                ADD_FAILURE() << "asked for " << f << " MHz, off the sixteenth-step grid";
                rows.push_back(rec.rows.front());
            } else {
                rows.push_back(*p);
            }
        }
        return rows;
    });
    finish_analysis(m, a);

    EXPECT_LT(least_fb(a.points), 0) << "the beam reversal about 24.88 MHz is found";
    const auto direction =
        std::find_if(a.checks.begin(), a.checks.end(), [](const Check& c) { return c.name == "direction"; });
    ASSERT_NE(direction, a.checks.end());
    EXPECT_EQ(direction->level, CheckLevel::fail) << direction->text;
    // Rows in order, none closer than the least step, each new one marked.
    int refined = 0;
    for (std::size_t i = 0; i < a.points.size(); ++i) {
        refined += a.points[i].refined ? 1 : 0;
        if (i > 0) {
            EXPECT_GE(a.points[i].mhz - a.points[i - 1].mhz, 0.25 / 16 - 1e-9);
        }
    }
    EXPECT_EQ(refined, asked);
    EXPECT_EQ(a.engine_frequencies, m.points + asked);
    EXPECT_GE(rounds, refinement_halvings) << "halved down to the least step where the beam turns";
    EXPECT_LT(asked, 30) << "where the curves turn, not every frequency of the fine grid";

    // The refined rows marked in the table and the CSV.
    const std::string table = analysis_table(a), csv = analysis_csv(a);
    EXPECT_EQ(csv.substr(0, csv.find('\n')), "mhz,r_ohm,x_ohm,swr,gain_dbi,fb_db,refined");
    EXPECT_NE(csv.find("\n24.875000,"), std::string::npos) << csv;
    int marked_csv = 0, marked_table = 0;
    for (std::size_t at = csv.find(",1\n"); at != std::string::npos; at = csv.find(",1\n", at + 1)) ++marked_csv;
    for (std::size_t at = table.find("+ "); at != std::string::npos; at = table.find("+ ", at + 1)) ++marked_table;
    EXPECT_EQ(marked_csv, refined);
    EXPECT_EQ(marked_table, refined + 1) << "each refined row, and the line that explains the mark\n" << table;
}

TEST(Refinement, leaves_straight_curves_alone_and_keeps_to_its_budget) {
    // A smooth table: every row on a straight line, X of one sign, SWR below 2.
    std::vector<SweepPoint> smooth;
    for (int i = 0; i < 9; ++i) {
        SweepPoint p;
        p.mhz = 14 + 0.25 * i;
        p.r = 180 + 2.0 * i;
        p.x = -20 + 1.0 * i;
        p.swr = 1.2 + 0.01 * i;
        p.gain_dbi = 6 + 0.02 * i;
        p.fb_db = 15 + 0.1 * i;
        smooth.push_back(p);
    }
    RefinementLimits limits{0.25, 0.25 / 16, 200, 100};
    EXPECT_TRUE(refinement_frequencies(smooth, limits).empty());

    // A dip in F/B at one row: both intervals around it are halved.
    std::vector<SweepPoint> dip = smooth;
    dip[4].fb_db = 3;
    EXPECT_EQ(refinement_frequencies(dip, limits), (std::vector<double>{14.875, 15.125}));
    // Straight curves still, but the SWR crossing 2 between rows 6 and 7 and
    // X changing sign between rows 0 and 1.
    std::vector<SweepPoint> edges = smooth;
    for (int i = 0; i < 9; ++i) {
        edges[static_cast<std::size_t>(i)].swr = 1.6 + 0.06 * i;
        edges[static_cast<std::size_t>(i)].x = -0.5 + 1.0 * i;
    }
    EXPECT_EQ(refinement_frequencies(edges, limits), (std::vector<double>{14.125, 15.625}));
    // X changing sign on an interval already halved is no new resonance.
    limits.plain_step = 1;
    EXPECT_EQ(refinement_frequencies(edges, limits), (std::vector<double>{15.625}));
    limits.plain_step = 0.25;
    // Not below the least step, and never more than the budget, the most
    // pronounced turn first.
    limits.min_step = 0.25;
    EXPECT_TRUE(refinement_frequencies(dip, limits).empty());
    limits.min_step = 0.25 / 16;
    dip[6].fb_db = 10;
    limits.budget = 2;
    EXPECT_EQ(refinement_frequencies(dip, limits), (std::vector<double>{14.875, 15.125}));
}

}  // namespace
}  // namespace lpda::model
