// The tolerance run's report and CSV.
#include "model/tolerance/tolerance_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/analysis/fixed.h"

namespace lpda::model {

namespace {

// Takes metres and gives millimetres, so an error limit of 0.0005 m reads "0.50 mm".
std::string mm(double metres) { return fixed(metres * 1000, 2) + " mm"; }

// One line of the table. Its format must stay the same as that of the heading in tolerance_report,
// a left-aligned name of 18 and five right-aligned columns of 9, or the figures no longer stand
// under their titles. A text beyond 199 characters would be cut and lose its newline.
std::string row(const char* name, const Spread& s, int decimals) {
    char t[200];
    // The strings that fixed returns live until the end of this statement, so their c_str()
    // pointers hold for the whole call.
    std::snprintf(t, sizeof t, "%-18s %9s %9s %9s %9s %9s\n", name, fixed(s.nominal, decimals).c_str(),
                  fixed(s.median, decimals).c_str(), fixed(s.p5, decimals).c_str(), fixed(s.p95, decimals).c_str(),
                  fixed(s.worst, decimals).c_str());
    return t;
}

// The pointer to member picks the figure. The values come in trial order, and the nominal design
// is not among them.
std::vector<double> column(const ToleranceResult& r, double TrialFigures::*field) {
    std::vector<double> v;
    for (const TrialFigures& t : r.trials) v.push_back(t.*field);
    return v;
}

}  // namespace

// Sorts its own copy, so the caller's trial order stays. For 1, 2, 4, 8 and p = 0.5, h is 1.5 and
// the result 2 + 0.5 * (4 - 2) = 3. A negative p must not be passed, since h is cast to an
// unsigned index.
double quantile(std::vector<double> values, double p) {
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    const double h = static_cast<double>(values.size() - 1) * p;
    const std::size_t lo = static_cast<std::size_t>(std::floor(h));
    // With p = 1 or a single value there is no next rank to step to, and the largest value is the
    // answer.
    if (lo + 1 >= values.size()) return values.back();
    return values[lo] + (h - static_cast<double>(lo)) * (values[lo + 1] - values[lo]);
}

// The nominal figure is only carried along for the table; the percentiles and the worst come from
// the trials alone.
Spread spread_of(double nominal, const std::vector<double>& values, bool larger_is_worse) {
    Spread s;
    s.nominal = nominal;
    s.median = quantile(values, 0.5);
    s.p5 = quantile(values, 0.05);
    s.p95 = quantile(values, 0.95);
    // max_element and min_element return end() for an empty vector, which must not be
    // dereferenced; NaN matches what quantile gives there.
    s.worst = values.empty() ? NAN
                             : (larger_is_worse ? *std::max_element(values.begin(), values.end())
                                                : *std::min_element(values.begin(), values.end()));
    return s;
}

std::string tolerance_report(const NecModel& m, const ToleranceSettings& s, const ToleranceResult& r) {
    std::string t = "Tolerance: " + std::to_string(s.trials) + " trials, seed " + std::to_string(s.seed) +
                    "; each element's errors (and each feeder line's) drawn uniform within\n ";
    // An error source with a limit of 0 is left out of the list.
    for (int k = 0; k < error_source_count; ++k) {
        const ErrorSource src = static_cast<ErrorSource>(k);
        if (s.errors.of(src) > 0) t += std::string(" ") + source_name(src) + " +-" + mm(s.errors.of(src));
    }
    t += "\nSweep:     " + fixed(m.f_low, 3) + " to " + fixed(m.f_high, 3) + " MHz, " + std::to_string(m.points) +
         " points refined where the curves turn; SWR against " + fixed(s.swr_ref, 1) + " ohm\n\n";
    char head[200];
    std::snprintf(head, sizeof head, "%-18s %9s %9s %9s %9s %9s\n", "", "nominal", "median", "5th pct", "95th pct",
                  "worst");
    t += head;
    t += row("worst SWR", spread_of(r.nominal.worst_swr, column(r, &TrialFigures::worst_swr), true), 3);
    t +=
        row("least gain, dBi", spread_of(r.nominal.least_gain_dbi, column(r, &TrialFigures::least_gain_dbi), false), 2);
    t += row("least F/B, dB", spread_of(r.nominal.least_fb_db, column(r, &TrialFigures::least_fb_db), false), 2);
    t += "(percentiles: linear between the closest ranks of the sorted trials, as R's and NumPy's default)\n\n";
    // Counts the trials alone; the nominal design's verdict is given apart from them. With 47 of
    // 50 passing the line says 94.0 %, and with no trials the division is skipped.
    int passing = 0;
    for (const TrialFigures& f : r.trials) passing += f.passes ? 1 : 0;
    t += "Checks:    " + std::to_string(passing) + " of " + std::to_string(r.trials.size()) + " trials (" +
         fixed(r.trials.empty() ? 0 : 100.0 * passing / static_cast<double>(r.trials.size()), 1) +
         " %) pass the analysis's FAIL checks; the nominal design " +
         (r.nominal.passes ? std::string("passes") : std::string("FAILs a check")) + "\n";
    // run_tolerance sets `biggest` either together with `sources` or, when one error alone was
    // given, with `sources` left empty; the two texts below tell these cases apart.
    if (r.biggest) {
        t += "Most:      the " + std::string(source_name(*r.biggest)) + " error moves the worst SWR most";
        if (r.sources.empty()) {
            t += " (the only error given)\n";
        } else {
            // run_tolerance gives every source the same number of trials, so the first entry
            // speaks for the rest.
            t += ":\n           each error alone over the first " + std::to_string(r.sources.front().trials) +
                 " trials' draws, the mean |change| of the\n           worst SWR from the nominal:\n";
            for (const SourceEffect& e : r.sources) {
                char line[120];
                std::snprintf(line, sizeof line, "           %-9s %.4f\n", source_name(e.source), e.mean_swr_change);
                t += line;
            }
        }
    } else {
        t += "Most:      not looked for (--source-trials 0)\n";
    }
    return t;
}

// Row 0 is the nominal design and row k the trial r.trials[k - 1]. The level goes in unquoted, so
// it must not hold a comma.
std::string tolerance_csv(const ToleranceResult& r) {
    std::string t = "trial,worst_swr,least_gain_dbi,least_fb_db,passes,checks\n";
    auto line = [](const std::string& name, const TrialFigures& f) {
        return name + "," + fixed(f.worst_swr, 4) + "," + fixed(f.least_gain_dbi, 3) + "," + fixed(f.least_fb_db, 3) +
               "," + (f.passes ? "yes" : "no") + "," + f.level + "\n";
    };
    t += line("0", r.nominal);
    for (std::size_t k = 0; k < r.trials.size(); ++k) t += line(std::to_string(k + 1), r.trials[k]);
    return t;
}

}  // namespace lpda::model
