// The population's SIGMA fitted to the boom: under --max-boom, its SIGMA
// variable runs from the least SIGMA of the range to the largest that keeps
// the array within the boom, for the design band and TAU of the same
// vector, instead of over the whole range. Half of a swarm's designs would
// otherwise be too long to model at all.
#pragma once

#include <vector>

#include "model/search/search.h"

namespace lpda::model {

// `x` with its SIGMA moved into the span that fits; unchanged without a
// span limit, without SIGMA among the variables, or where even the least
// SIGMA is too long (the limit's penalty then steers away).
std::vector<double> fit_to_span(const SearchSettings& s, std::vector<double> x);

}  // namespace lpda::model
