// The population's SIGMA fitted to the boom, by the design calculations
// alone: the whole variable's range lands within the span limit, the least
// SIGMA stays, the largest reaches the limit, and a space that fits whole,
// or not at all, is left as it is.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "model/array/cutlist.h"
#include "model/array/model_design.h"
#include "model/search/candidate.h"
#include "model/search/span_fit.h"

namespace lpda::model {
namespace {

SearchSettings hf_band(std::optional<double> max_span_mm) {
    SearchSettings s;
    s.space.base.f_low = 14;
    s.space.base.f_high = 30;
    s.space.vary = {Parameter::band, Parameter::tau, Parameter::sigma, Parameter::r0};
    s.space.design_low = {11.9, 14};
    s.space.design_high = {30, 36};
    s.space.tau = {0.8, 0.98};
    s.space.sigma = {0.03, 0.2};
    s.space.r0 = {100, 400};
    s.limits.max_span_mm = max_span_mm;
    return s;
}

double span_of(const SearchSettings& s, const std::vector<double>& x) {
    return boom_figures(compute_model_design(candidate_request(s.space, candidate_of(s.space, x)))).span_mm;
}

double sigma_of(const SearchSettings& s, const std::vector<double>& x) {
    return std::stod(candidate_of(s.space, x).sigma);
}

TEST(SpanFit, the_sigma_range_lands_within_the_boom) {
    const SearchSettings s = hf_band(10000);
    // Design bands and TAUs where the range's largest SIGMA is far too long.
    const std::vector<std::vector<double>> points = {{13.5, 35, 0.92}, {12.5, 33, 0.88}, {14, 30, 0.95}};
    for (const std::vector<double>& p : points) {
        ASSERT_GT(span_of(s, {p[0], p[1], p[2], 0.2, 200}), 10000) << "tau " << p[2] << " fits already";
        // The least SIGMA stays.
        EXPECT_EQ(fit_to_span(s, {p[0], p[1], p[2], 0.03, 200})[3], 0.03);
        double last_span = 0;
        for (double sigma : {0.06, 0.1, 0.15, 0.2}) {
            const std::vector<double> x = {p[0], p[1], p[2], sigma, 200};
            const std::vector<double> fitted = fit_to_span(s, x);
            const double span = span_of(s, fitted);
            EXPECT_LE(span, 10000) << "tau " << p[2] << " sigma " << sigma;
            EXPECT_GE(span, last_span) << "tau " << p[2] << " sigma " << sigma;
            last_span = span;
            EXPECT_EQ(fitted[0], x[0]);
            EXPECT_EQ(fitted[2], x[2]);
            EXPECT_EQ(fitted[4], x[4]);
        }
        // The largest SIGMA goes to the limit: a step more is too long.
        std::vector<double> top = fit_to_span(s, {p[0], p[1], p[2], 0.2, 200});
        top[3] = sigma_of(s, top) + 0.0002;
        EXPECT_GT(span_of(s, top), 10000) << "tau " << p[2];
    }
}

TEST(SpanFit, a_space_that_fits_whole_or_not_at_all_is_left_as_it_is) {
    const std::vector<double> x = {13.5, 35, 0.92, 0.12, 200};
    EXPECT_EQ(fit_to_span(hf_band(std::nullopt), x), x);
    EXPECT_EQ(fit_to_span(hf_band(200000), x), x);
    // Too long even at the least SIGMA: the limit's penalty steers.
    EXPECT_EQ(fit_to_span(hf_band(3000), x), x);
    // Without SIGMA among the variables there is nothing to fit.
    SearchSettings fixed = hf_band(10000);
    fixed.space.vary = {Parameter::band, Parameter::tau, Parameter::r0};
    const std::vector<double> y = {13.5, 35, 0.92, 200};
    EXPECT_EQ(fit_to_span(fixed, y), y);
}

}  // namespace
}  // namespace lpda::model
