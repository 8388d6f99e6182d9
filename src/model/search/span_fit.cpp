// Fitting SIGMA to the boom, by the design calculations alone.
#include "model/search/span_fit.h"

#include <limits>

#include "model/array/cutlist.h"
#include "model/array/model_design.h"
#include "model/search/candidate.h"

namespace lpda::model {

namespace {

// The element span of `x` with SIGMA `sigma`, rounded as the candidate is;
// infinite for a design that describes no array.
double span_with(const SearchSettings& s, std::vector<double> x, std::size_t at, double sigma) {
    x[at] = sigma;
    const Candidate c = candidate_of(s.space, x);
    try {
        const ModelDesign d = compute_model_design(candidate_request(s.space, c));
        if (no_array_reason(d)) return std::numeric_limits<double>::infinity();
        return boom_figures(d).span_mm;
    } catch (const DesignFault&) {
        return std::numeric_limits<double>::infinity();
    }
}

}  // namespace

std::vector<double> fit_to_span(const SearchSettings& s, std::vector<double> x) {
    const SearchSpace& sp = s.space;
    if (!s.limits.max_span_mm) return x;
    std::size_t at = 0;
    bool found = false;
    for (Parameter p : sp.vary) {
        if (p == Parameter::sigma) {
            found = true;
            break;
        }
        at += p == Parameter::band ? 2 : 1;
    }
    if (!found) return x;
    const double limit = *s.limits.max_span_mm, low = sp.sigma.low, high = sp.sigma.high;
    if (span_with(s, x, at, high) <= limit || !(span_with(s, x, at, low) <= limit)) return x;
    // The span grows with SIGMA (the spacings, and the elements the boom's
    // length adds): halve to the candidates' own step.
    double fits = low, over = high;
    while (over - fits > 0.00005) {
        const double mid = (fits + over) / 2;
        (span_with(s, x, at, mid) <= limit ? fits : over) = mid;
    }
    x[at] = low + (x[at] - low) * (fits - low) / (high - low);
    return x;
}

}  // namespace lpda::model
