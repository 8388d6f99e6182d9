// The runner of this machine: run_engine's processes.
#include "model/engine/runner.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <utility>

namespace lpda::model {

// Builds runners as closures: one hands a batch to run_engine with at least one process and no
// more than there are decks, the other reorders a batch for an inner runner and puts the outputs
// back in the caller's order.
Runner local_runner(int jobs, bool progress) {
    return [jobs, progress](const std::vector<EngineTask>& batch) {
        if (batch.empty()) return std::vector<std::string>{};
        return run_engine(batch, std::max(1, std::min(jobs, static_cast<int>(batch.size()))), progress);
    };
}

Runner costliest_first(Runner inner) {
    return [inner = std::move(inner)](const std::vector<EngineTask>& batch) {
        std::vector<double> cost;
        for (const EngineTask& t : batch) cost.push_back(engine_seconds_estimate(t.deck));
        std::vector<std::size_t> order(batch.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return cost[a] > cost[b]; });
        std::vector<EngineTask> sorted;
        for (std::size_t k : order) sorted.push_back(batch[k]);
        std::vector<std::string> outputs = inner(sorted);
        std::vector<std::string> out(batch.size());
        // order[j] is the batch position of the deck handed over as number j: costs 2, 9, 5 give
        // order 1, 2, 0, so outputs[0] goes to out[1]. at() throws if inner gave back too few
        // outputs.
        for (std::size_t j = 0; j < order.size(); ++j) out[order[j]] = std::move(outputs.at(j));
        return out;
    };
}

}  // namespace lpda::model
