// --robust: a candidate's figures taken over a small tolerance run of its
// own instead of its nominal array alone.
#pragma once

#include <string>
#include <vector>

#include "model/search/search.h"

namespace lpda::model {

// The settings as the state folder and the cache keep them.
std::string robust_identity(const RobustSettings& r);

// The nominal model followed by its trials (the same draws for every
// candidate, from the seed).
std::vector<NecModel> robust_models(const RobustSettings& r, const NecModel& nominal, unsigned seed);

// A candidate's figures from its nominal figures and its trials': the worst
// SWR at the P-th percentile of the trials (never better than the nominal),
// the least gain and F/B at the (100 - P)-th (never better either), and a
// FAIL when the nominal fails or more than (100 - P) % of the trials do.
Figures robust_figures(const RobustSettings& r, const Figures& nominal, const std::vector<Figures>& trials);

// The options of `lpda-model tolerance` that check a candidate with the
// search's errors over `trials` trials.
std::string tolerance_options(const SearchSettings& s, const Candidate& c, int trials);

}  // namespace lpda::model
