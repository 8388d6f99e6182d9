// Drawing the trials' errors from the seed.
#include "model/tolerance/error_draws.h"

#include <random>

namespace lpda::model {

double unit_symmetric(std::uint64_t bits) {
    // 2^-52 steps over [0, 2), then shifted: exact in a double.
    return static_cast<double>(bits >> 11) * 0x1p-52 - 1.0;
}

std::vector<TrialDraws> draw_trials(int trials, std::uint64_t seed, int elements, int lines) {
    std::mt19937_64 generator(seed);
    std::vector<TrialDraws> out(static_cast<std::size_t>(trials > 0 ? trials : 0));
    auto fill = [&](std::vector<double>& v, int count) {
        v.resize(static_cast<std::size_t>(count));
        for (double& x : v) x = unit_symmetric(generator());
    };
    for (TrialDraws& d : out) {
        fill(d.length, elements);
        fill(d.position, elements);
        fill(d.diameter, elements);
        fill(d.spacing, lines);
    }
    return out;
}

}  // namespace lpda::model
