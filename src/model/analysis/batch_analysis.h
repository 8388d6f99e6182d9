// Many models analysed at once through a runner (the search's candidates,
// the tolerance run's trials): every model's plain sweep in one batch, then
// the refinement's rounds, each round of every model that still refines in
// one batch, so that a runner spread over many machines stays busy and the
// results never depend on where or in which order the decks ran.
#pragma once

#include <vector>

#include "model/analysis/analysis.h"
#include "model/engine/runner.h"

namespace lpda::model {

struct BatchOptions {
    bool refine = true;  // the analysis's refinement where the curves turn
    // Each model's frequencies in up to this many decks (every k-th one in
    // deck k), so that a small batch still keeps many engines busy; the
    // engine shares nothing between frequencies, so the figures are the same
    // however they are split.
    int decks_per_model = 1;
    // A deck more for each model in free space: the full sphere at the
    // band's centre, whose average gain the checks test, as a lone
    // analysis has it.
    bool average_gain = false;
};

// The analyses of the models, in their order: the table (refined unless
// told not to) and the checks; no convergence run and no patterns, and the
// average gain only when asked. Throws
// what the runner throws, and BadEngineOutput for an output that lacks what
// its deck asked for.
std::vector<Analysis> analyse_batch(const std::vector<NecModel>& models, const Runner& runner, double swr_ref,
                                    const BatchOptions& o = {});

// How a model's frequencies are split over its decks: deck k holds
// frequencies k, k + n, k + 2n, ... of `count` (n the number of decks, at
// most `decks`).
std::vector<std::vector<int>> interleaved_decks(int count, int decks);

}  // namespace lpda::model
