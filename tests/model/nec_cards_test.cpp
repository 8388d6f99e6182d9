// The NEC-2 cards as their functions write them: the fields in the order
// the engine reads them, integers in decimal, reals to seven significant
// digits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/nec/cards.h"

namespace lpda::model::cards {
namespace {

// Builds a table that pairs the text returned by each card function with the exact line expected,
// then compares the pairs in one loop. Whole strings are compared, so the order of fields, the
// zeros that hold a place, the number format and the closing newline are all fixed. The card
// functions run while the table is being built, before the first comparison.
TEST(NecCards, each_card_puts_its_named_fields_where_the_engine_reads_them) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {cm("design: 14 to 30 MHz"), "CM design: 14 to 30 MHz\n"},
        {ce(), "CE\n"},
        {gw(3, 19, {2.035, -4.33805, 15}, {2.035, 4.33805, 15}, 0.0015875),
         "GW 3 19 2.035 -4.33805 15 2.035 4.33805 15 0.0015875\n"},
        {gw(11, 1, {-42.827493, -0.0731418749, 0}, {1.0 / 3, 2e-9, 1e7}, 3.4479412e-4),
         "GW 11 1 -42.82749 -0.07314187 0 0.3333333 2e-09 1e+07 0.0003447941\n"},
        {ge(0), "GE 0\n"},
        {ge(1), "GE 1\n"},
        {gn(-1), "GN -1\n"},
        {gn(2, 0, 13, 0.005), "GN 2 0 0 0 13 0.005\n"},
        {gn(2, 4, 5, 0.001), "GN 2 4 0 0 5 0.001\n"},
        {tl({1, 12}, {2, 11}, -424.18971, 1.0711), "TL 1 12 2 11 -424.1897 1.0711 0 0 0 0\n"},
        {tl({1, 12}, {11, 1}, 424.18971, 2.6777, FarEnd::shorted), "TL 1 12 11 1 424.1897 2.6777 0 0 1E6 0\n"},
        {ex({10, 8}, 1, 0), "EX 0 10 8 0 1 0\n"},
        {ex({4, 2}, 0.5, -2), "EX 0 4 2 0 0.5 -2\n"},
        {fr(65, 14, 0.25), "FR 0 65 0 0 14 0.25\n"},
        {fr(1, 146.0000001, 0), "FR 0 1 0 0 146 0\n"},
        {rp({.theta_count = 46, .phi_count = 2, .theta_step = 2, .phi_step = 180}), "RP 0 46 2 1000 0 0 2 180\n"},
        {rp({.theta_count = 1, .phi_count = 73, .xnda = 1001, .theta_deg = 90, .phi_deg = 45, .phi_step = 5}),
         "RP 0 1 73 1001 90 45 0 5\n"},
        {pt(-1), "PT -1\n"},
        {en(), "EN\n"},
    };
    // EXPECT_EQ does not stop the loop, so one run reports each card that differs. Trailing zeros
    // are dropped: 1.0 / 3 gives 0.3333333, but 1e7 gives 1e+07.
    for (const auto& [written, expected] : cases) EXPECT_EQ(written, expected);
}

}  // namespace
}  // namespace lpda::model::cards
