// The builder's errors as numbers: each trial's draws for every element and
// every feeder line, uniform in [-1, 1), all made up front from the seed by
// a generator whose sequence is fixed (std::mt19937_64, mapped here, not by a
// library distribution whose algorithm may differ), so that trial k's draws
// are the same whatever the runner, the jobs or the number of trials.
#pragma once

#include <cstdint>
#include <vector>

namespace lpda::model {

// One trial's draws, each in [-1, 1): scaled by the error's half-width.
struct TrialDraws {
    std::vector<double> length;    // per element
    std::vector<double> position;  // per element
    std::vector<double> diameter;  // per element
    std::vector<double> spacing;   // per feeder line: between elements, then the stub's
};

// The 64 bits' top 53 as a double in [-1, 1), every value equally likely.
double unit_symmetric(std::uint64_t bits);

// Trials 1 .. trials of an array of `elements` elements and `lines` feeder
// lines. Every source is drawn for every trial, in a fixed order (lengths,
// places, diameters, spacings), whether or not its error is given, so that
// one source's draws never depend on which others are asked for.
std::vector<TrialDraws> draw_trials(int trials, std::uint64_t seed, int elements, int lines);

}  // namespace lpda::model
