// The search's page: its progress (every evaluation's goal figure and the
// best so far), the front with --pareto, and below them the analysis page
// of the best design (or the closest), run again on the dense sweep with
// its patterns.
#pragma once

#include <string>

#include "model/search/search.h"

namespace lpda::model {

std::string search_svg(const SearchSettings& s, const SearchResult& r);

}  // namespace lpda::model
