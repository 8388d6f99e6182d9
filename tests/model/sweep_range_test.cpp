// A sweep over a range other than the design band: the same array, swept
// from --sweep-low to --sweep-high, segmented for the highest frequency
// either of them reaches.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "model/nec/nec_model.h"
#include "model_run.h"

namespace lpda::model {
namespace {

// Builds models of one array, designed for 14 to 30 MHz, so two of them differ only through the
// sweep options. A bound left empty falls back to that end of the design band. The first test
// compares limits, step, element lengths and segment counts with the unswept model; the second
// runs the command line with bad ranges and checks status and message.
NecModel swept(std::optional<double> low, std::optional<double> high, int points = 0) {
    DesignRequest r;
    r.f_low = 14;
    r.f_high = 30;
    ModelOptions o;
    o.sweep_low = low;
    o.sweep_high = high;
    o.points = points;
    return build_nec_model(compute_model_design(r), o, LPDA_VERSION);
}

TEST(SweepRange, sweeps_another_range_of_the_same_array) {
    const NecModel design = swept({}, {});
    const NecModel part = swept(20, 21, 5);
    EXPECT_EQ(part.f_low, 20);
    EXPECT_EQ(part.f_high, 21);
    // Five points leave four intervals, so the step is (21 - 20) / 4 = 0.25.
    EXPECT_EQ(part.step, 0.25);
    EXPECT_NE(nec_deck(part).find("FR 0 5 0 0 20 0.25\n"), std::string::npos);
    ASSERT_EQ(part.elements.size(), design.elements.size());
    EXPECT_EQ(part.elements.back().length, design.elements.back().length) << "the array stays the design's";
    EXPECT_EQ(total_segments(part), total_segments(design)) << "segmented for the design's highest frequency";
    // Beyond the design band, segmented for the sweep's highest frequency.
    const NecModel above = swept({}, 40);
    EXPECT_EQ(above.f_low, 14);
    EXPECT_GT(total_segments(above), total_segments(design));
    EXPECT_EQ(above.points, default_points(14, 40));
}

TEST(SweepRange, a_range_upside_down_is_refused) {
    const std::vector<std::string> band = {"nec", "--low", "14", "--high", "30"};
    struct Case {
        std::vector<std::string> more;
        int status;
        const char* message;
    };
    // The first two ranges are wrong as typed and end with status 2. In the third, 35 is a valid
    // frequency with no upper bound beside it; it is upside down only against the band's 30, and
    // that ends with status 1.
    const Case cases[] = {
        {{"--sweep-low", "25", "--sweep-high", "21"}, 2, "--sweep-high: must be above --sweep-low"},
        {{"--sweep-low", "0"}, 2, "--sweep-low: must be above 0 MHz"},
        {{"--sweep-low", "35"}, 1, "the sweep needs 0 < --sweep-low < --sweep-high"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = band;
        args.insert(args.end(), c.more.begin(), c.more.end());
        const test::Result r = test::run_model(args);
        EXPECT_EQ(r.status, c.status) << c.message << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}

}  // namespace
}  // namespace lpda::model
