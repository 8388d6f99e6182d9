// Where a sweep's table is refined: the frequencies between two rows where
// the curves turn faster than a plain step can show. A narrow anomaly (an
// SWR spike with the beam reversed a few hundred kHz wide) sits between two
// points of the plain sweep and shows only as a kink in one of them; the
// interval around the kink is halved, and halved again, until the curves
// between the rows are straight again or the step is down to its limit.
#pragma once

#include <vector>

#include "model/analysis/analysis.h"

namespace lpda::model {

struct RefinementLimits {
    double plain_step = 0;  // MHz: the plain sweep's step
    double min_step = 0;    // MHz: no interval is halved below this
    double r_ref = 0;       // ohms: R and X are judged against it (the SWR reference)
    int budget = 0;         // at most this many frequencies in all
};

// How many frequencies the refinement may add to a plain sweep of
// `points`: as many again, and enough for a short sweep to resolve a
// feature down to the least step.
int refinement_budget(int points);

// The plain step divided by 16: four halvings, about 1/20 of the step.
constexpr int refinement_halvings = 4;

// The next round's frequencies, at most `limits.budget`, each the middle of
// an interval of `table` (sorted by frequency) that is still wider than twice
// the least step and where
// - F/B, gain, SWR, R or X at either end is off the straight line through
//   its neighbours by more than that quantity's tolerance (a dip, a spike, a
//   turn), or
// - the SWR crosses 2 (the band's edge is placed by interpolation), or
// - X changes sign on an interval of the plain step (a resonance).
// The most pronounced first when the budget does not reach. Empty: resolved.
std::vector<double> refinement_frequencies(const std::vector<SweepPoint>& table, const RefinementLimits& limits);

}  // namespace lpda::model
