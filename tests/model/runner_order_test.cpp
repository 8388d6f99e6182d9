// The runner that hands a batch over costliest deck first: the order the
// engine sees, and the outputs back in the batch's own order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/engine/runner.h"

namespace lpda::model {
namespace {

// A deck of one wire of `segments` segments and `frequencies` frequencies.
EngineTask deck(int segments, int frequencies, const std::string& mark) {
    return {"CM " + mark + "\nCE\nGW 1 " + std::to_string(segments) + " 0 -1 0 0 1 0 0.001\nGE 0\nFR 0 " +
                std::to_string(frequencies) + " 0 0 14 1\nEN\n",
            frequencies};
}

TEST(RunnerOrder, TheCostliestDecksGoFirstAndTheOutputsComeBackInTheBatchsOrder) {
    // The segments count with their cube, the frequencies once: b (200
    // segments) before d (100 segments, 4 frequencies) before a and c (100
    // segments, 1 frequency: a tie, kept in the batch's order) before e.
    const std::vector<EngineTask> batch = {deck(100, 1, "a"), deck(200, 1, "b"), deck(100, 1, "c"), deck(100, 4, "d"),
                                           deck(10, 1, "e")};
    std::vector<std::string> seen;
    const Runner inner = [&](const std::vector<EngineTask>& tasks) {
        std::vector<std::string> out;
        for (const EngineTask& t : tasks) {
            seen.push_back(t.deck.substr(3, 1));
            out.push_back("output of " + seen.back());
        }
        return out;
    };
    const std::vector<std::string> out = costliest_first(inner)(batch);
    EXPECT_EQ(seen, (std::vector<std::string>{"b", "d", "a", "c", "e"}));
    EXPECT_EQ(out,
              (std::vector<std::string>{"output of a", "output of b", "output of c", "output of d", "output of e"}));
    EXPECT_TRUE(costliest_first(inner)({}).empty());
}

}  // namespace
}  // namespace lpda::model
