// A candidate of the search: the vector of variables the optimisers see,
// rounded to what a builder can cut and set, and the design request and
// model options it stands for.
#pragma once

#include <vector>

#include "model/search/search.h"

namespace lpda::model {

// The bounds of the variables, in order: the design band is two (its low
// and high edge), every other parameter one.
std::vector<Interval> variable_bounds(const SearchSpace& s);

// The same ranges in the same order, to change in place.
std::vector<Interval*> variable_ranges(SearchSpace& s);

Candidate candidate_of(const SearchSpace& s, const std::vector<double>& x);

// The design the candidate describes, and the model of it over the
// operating band with `points` sweep points (0: the default).
DesignRequest candidate_request(const SearchSpace& s, const Candidate& c);
ModelOptions candidate_model_options(const SearchSpace& s, const Candidate& c, int points);

// The formula design as a candidate: the fixed design as given.
Candidate formula_candidate(const SearchSpace& s);

// The shortest plain decimal that reads back as the same single, so that
// an option given it makes the same number.
std::string shortest(float v);

// "6.5" for 6.50: a rounded value without trailing zeros.
std::string trimmed(double value, int decimals);

}  // namespace lpda::model
