// The optimisers, from well-kept libraries: a population method of pagmo2
// (its generational particle swarm, or NSGA-II for the front) whose every
// generation is one batch of evaluations, and NLopt's COBYLA
// for the local polish with the limits as constraints. They see only
// vectors of numbers and a function that scores a batch of them.
#pragma once

#include <functional>
#include <vector>

#include "model/search/search.h"

namespace lpda::model {

// Each vector of variables to its fitness: the objectives, then the
// constraints (each at most 0 when met).
using BatchFitness = std::function<std::vector<std::vector<double>>(const std::vector<std::vector<double>>&)>;

struct PopulationSearch {
    std::vector<Interval> bounds;
    unsigned objectives = 1;  // 1: pagmo's pso_gen; 3: NSGA-II (the limits folded in as a penalty)
    unsigned size = 24;
    int generations = 10;
    unsigned seed = 1;
};

// Runs the method; `generation_done(k)` after the first population (0) and
// after each generation k. Returns the final population's best vector (the
// first objective). Whatever `fitness` throws is thrown again.
std::vector<double> population_search(const PopulationSearch& p, const BatchFitness& fitness,
                                      const std::function<void(int)>& generation_done);

// COBYLA from x0 within the bounds, at most `evaluations` fitness calls,
// each of one vector. Returns how many it made.
int local_polish(const std::vector<Interval>& bounds, const std::vector<double>& x0, unsigned constraints,
                 int evaluations, const BatchFitness& fitness);

}  // namespace lpda::model
