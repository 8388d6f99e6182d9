// The choice of the frequencies that refine a sweep.
#include "model/analysis/refinement.h"

#include <algorithm>
#include <cmath>

namespace lpda::model {

namespace {

// How far a row may sit off the straight line through its neighbours before
// the curve counts as turning there. On a smooth curve the offset falls with
// the square of the step, so a halving or two settles it; a narrow anomaly
// stays off the line until its width is resolved.
struct Tolerance {
    double SweepPoint::*field;
    double tolerance;
};

double kink(const std::vector<SweepPoint>& t, std::size_t i, const Tolerance& q) {
    const SweepPoint& a = t[i - 1];
    const SweepPoint& b = t[i];
    const SweepPoint& c = t[i + 1];
    const double w = (b.mhz - a.mhz) / (c.mhz - a.mhz);
    const double straight = a.*q.field + w * (c.*q.field - a.*q.field);
    const double off = std::abs(b.*q.field - straight);
    // An infinite SWR (the engine's R at or below 0) is as far off as can be.
    return std::isfinite(off) ? off / q.tolerance : 1e9;
}

}  // namespace

int refinement_budget(int points) { return std::max(points, 32); }

std::vector<double> refinement_frequencies(const std::vector<SweepPoint>& t, const RefinementLimits& limits) {
    const std::size_t n = t.size();
    if (n < 2 || limits.budget <= 0) return {};
    const Tolerance quantities[] = {
        {&SweepPoint::fb_db, 1.0},
        {&SweepPoint::gain_dbi, 0.25},
        {&SweepPoint::swr, 0.1},
        {&SweepPoint::r, 0.1 * limits.r_ref},
        {&SweepPoint::x, 0.1 * limits.r_ref},
    };
    // How pronounced each row's turn is (1 and above: beyond tolerance).
    std::vector<double> turn(n, 0.0);
    for (std::size_t i = 1; i + 1 < n; ++i)
        for (const Tolerance& q : quantities) turn[i] = std::max(turn[i], kink(t, i, q));
    struct Candidate {
        double mhz;
        double score;
    };
    std::vector<Candidate> chosen;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double width = t[i + 1].mhz - t[i].mhz;
        if (width < 2 * limits.min_step * (1 - 1e-9)) continue;
        // A turn counts where it is sharpest: the rows beside a dip see the
        // dip too, and the dip's own intervals are the ones to halve.
        auto sharpest = [&](std::size_t k) {
            const bool peak = (k == 0 || turn[k] >= turn[k - 1]) && (k + 1 == n || turn[k] >= turn[k + 1]);
            return peak ? turn[k] : 0.0;
        };
        double score = std::max(sharpest(i), sharpest(i + 1));
        if (score <= 1) score = 0;
        const bool crossing = (t[i].swr <= 2) != (t[i + 1].swr <= 2);
        if (crossing) score = std::max(score, 1.0);
        const bool resonance = (t[i].x < 0) != (t[i + 1].x < 0) && width >= limits.plain_step * (1 - 1e-9);
        if (resonance) score = std::max(score, 1.0);
        if (score > 0) chosen.push_back({(t[i].mhz + t[i + 1].mhz) / 2, score});
    }
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    if (chosen.size() > static_cast<std::size_t>(limits.budget)) chosen.resize(static_cast<std::size_t>(limits.budget));
    std::vector<double> mhz;
    for (const Candidate& c : chosen) mhz.push_back(c.mhz);
    std::sort(mhz.begin(), mhz.end());
    return mhz;
}

}  // namespace lpda::model
