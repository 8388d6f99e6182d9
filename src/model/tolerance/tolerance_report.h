// What a tolerance run prints and writes: the report of the figures' spread,
// one CSV row per trial, and the page of the trials' curves and histograms.
#pragma once

#include <string>
#include <vector>

#include "model/tolerance/tolerance.h"

namespace lpda::model {

// The p-th quantile (0..1) of the values by linear interpolation between the
// closest ranks: sorted x[0..n-1], h = (n - 1)·p, x[floor h] plus the
// fraction of h times the step to the next (Hyndman and Fan's type 7, the
// default of R and NumPy). NaN for no values.
double quantile(std::vector<double> values, double p);

// The spread of one figure over the trials.
struct Spread {
    double nominal = 0, median = 0, p5 = 0, p95 = 0, worst = 0;
};
// `larger_is_worse`: the worst trial is the largest (SWR) or the smallest
// (gain, F/B).
Spread spread_of(double nominal, const std::vector<double>& values, bool larger_is_worse);

std::string tolerance_report(const NecModel& nominal, const ToleranceSettings& s, const ToleranceResult& r);
std::string tolerance_csv(const ToleranceResult& r);
std::string tolerance_svg(const NecModel& nominal, const ToleranceSettings& s, const ToleranceResult& r);

}  // namespace lpda::model
