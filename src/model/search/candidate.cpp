// Candidates: rounding, and the design and model of each.
#include "model/search/candidate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "model/array/lengths.h"

namespace lpda::model {

namespace {

// Turns the optimisers' vectors into candidates held as decimal text, and that text into design
// requests and model options. candidate_of starts from the fixed design and overwrites the varied
// parameters with rounded values; candidate_request parses the same text back, so the design
// computed is the one the text describes. Vectors, bounds and ranges must all follow the order of
// s.vary, where the band takes two places.
bool varies(const SearchSpace& s, Parameter p) { return std::find(s.vary.begin(), s.vary.end(), p) != s.vary.end(); }

// To a step, then as text; the step's decimals are the text's.
std::string rounded(double v, double step, int decimals) { return trimmed(std::round(v / step) * step, decimals); }

}  // namespace

// Tries 0 to 9 decimals and stops at the first that reads back equal: 0.1f fails as "0" and passes
// as "0.1".
std::string shortest(float v) {
    for (int decimals = 0; decimals <= 9; ++decimals) {
        const std::string t = trimmed(static_cast<double>(v), decimals);
        if (std::strtof(t.c_str(), nullptr) == v) return t;
    }
    return trimmed(static_cast<double>(v), 9);
}

std::string trimmed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string t = text;
    // Only a text with a point is stripped: 6.50 becomes 6.5, but 120 must keep its zero.
    if (t.find('.') != std::string::npos) {
        while (t.back() == '0') t.pop_back();
        if (t.back() == '.') t.pop_back();
    }
    // -0.001 to two decimals prints as -0.00 and strips to -0, a second spelling of zero.
    if (t == "-0") t = "0";
    return t;
}

std::vector<Interval*> variable_ranges(SearchSpace& s) {
    std::vector<Interval*> r;
    for (Parameter p : s.vary) {
        switch (p) {
            case Parameter::band:
                r.push_back(&s.design_low);
                r.push_back(&s.design_high);
                break;
            case Parameter::tau: r.push_back(&s.tau); break;
            case Parameter::sigma: r.push_back(&s.sigma); break;
            case Parameter::r0: r.push_back(&s.r0); break;
            case Parameter::stub: r.push_back(&s.stub_mm); break;
        }
    }
    return r;
}

std::vector<Interval> variable_bounds(const SearchSpace& s) {
    SearchSpace copy = s;
    std::vector<Interval> b;
    for (const Interval* range : variable_ranges(copy)) b.push_back(*range);
    return b;
}

Candidate formula_candidate(const SearchSpace& s) {
    Candidate c;
    c.design_low = shortest(s.base.f_low);
    c.design_high = shortest(s.base.f_high);
    c.tau = shortest(s.base.tau);
    c.sigma = shortest(s.base.sigma);
    c.r0 = shortest(s.base.r0);
    return c;
}

// A TAU of 0.91237 becomes 9124 steps, so 0.9124. Too short a vector throws from at().
Candidate candidate_of(const SearchSpace& s, const std::vector<double>& x) {
    Candidate c = formula_candidate(s);
    std::size_t i = 0;
    for (Parameter p : s.vary) {
        switch (p) {
            case Parameter::band:
                c.design_low = rounded(x.at(i++), 0.01, 2);
                c.design_high = rounded(x.at(i++), 0.01, 2);
                break;
            case Parameter::tau: c.tau = rounded(x.at(i++), 0.0001, 4); break;
            case Parameter::sigma: c.sigma = rounded(x.at(i++), 0.0001, 4); break;
            case Parameter::r0: c.r0 = rounded(x.at(i++), 1, 0); break;
            case Parameter::stub: c.stub_mm = rounded(x.at(i++), 0.5, 1); break;
        }
    }
    return c;
}

DesignRequest candidate_request(const SearchSpace& s, const Candidate& c) {
    DesignRequest r = s.base;
    r.f_low = parse_number(c.design_low).value_or(0);
    r.f_high = parse_number(c.design_high).value_or(0);
    r.tau = parse_number(c.tau).value_or(0);
    // SIGMA rules when it is varied or no alpha was given, and alpha is then cleared; otherwise
    // the given alpha stays in force.
    if (varies(s, Parameter::sigma) || !s.base.alpha_degrees) {
        r.sigma = parse_number(c.sigma).value_or(0);
        r.alpha_degrees.reset();
    }
    r.r0 = parse_number(c.r0).value_or(0);
    return r;
}

ModelOptions candidate_model_options(const SearchSpace& s, const Candidate& c, int points) {
    ModelOptions o = s.model;
    o.points = points;
    // The sweep stays on the operating band even when the design band varies, so that candidates
    // are compared over the same frequencies.
    o.sweep_low = s.base.f_low;
    o.sweep_high = s.base.f_high;
    // Empty text means the stub is not varied, and the base model's setting stands.
    if (!c.stub_mm.empty()) o.stub_inches = parse_inches(c.stub_mm + "mm");
    return o;
}

}  // namespace lpda::model
