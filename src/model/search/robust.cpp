// The robust figures of a candidate.
#include "model/search/robust.h"

#include <algorithm>
#include <cstdio>

#include "model/search/candidate.h"
#include "model/tolerance/tolerance_report.h"

namespace lpda::model {

// Judges a candidate by its tolerance trials as well as its nominal array: robust_models puts the
// trials behind the nominal, and once they are analysed robust_figures folds their figures into
// one set. tolerance_options writes the options for a tolerance run with the same errors and seed,
// and robust_identity names the settings, with 17 digits so that different values give different
// text.
std::string robust_identity(const RobustSettings& r) {
    char t[256];
    std::snprintf(t, sizeof t, "percentile %.17g trials %d length %.17g position %.17g diameter %.17g spacing %.17g",
                  r.percentile, r.trials, r.errors.length_m, r.errors.position_m, r.errors.diameter_m,
                  r.errors.spacing_m);
    return t;
}

std::vector<NecModel> robust_models(const RobustSettings& r, const NecModel& nominal, unsigned seed) {
    std::vector<NecModel> models = {nominal};
    for (NecModel& m : trial_models(nominal, r.errors, r.trials, seed)) models.push_back(std::move(m));
    return models;
}

Figures robust_figures(const RobustSettings& r, const Figures& nominal, const std::vector<Figures>& trials) {
    if (trials.empty()) return nominal;
    Figures f = nominal;
    std::vector<double> swr, gain, fb;
    int failing = 0;
    for (const Figures& t : trials) {
        swr.push_back(t.worst_swr);
        gain.push_back(t.least_gain_dbi);
        fb.push_back(t.least_fb_db);
        failing += t.fails ? 1 : 0;
    }
    // At percentile 90 the SWR is read at 0.9 of the trials but gain and F/B at 0.1, since there
    // the low end is the bad one.
    const double p = r.percentile / 100;
    f.worst_swr = std::max(nominal.worst_swr, quantile(swr, p));
    f.least_gain_dbi = std::min(nominal.least_gain_dbi, quantile(gain, 1 - p));
    f.least_fb_db = std::min(nominal.least_fb_db, quantile(fb, 1 - p));
    // With 20 trials at percentile 90, two may fail and a third is too many. In binary 1 - 0.9
    // falls just short of 0.1, and the 1e-9 keeps two from counting as over.
    const bool too_many = failing > (1 - p) * static_cast<double>(trials.size()) + 1e-9;
    if (too_many && !f.fails) {
        f.fails = true;
        f.level = "FAIL";
    }
    return f;
}

std::string tolerance_options(const SearchSettings& s, const Candidate& c, int trials) {
    std::string t = design_options(s, c);
    if (s.robust) {
        const ToleranceErrors& e = s.robust->errors;
        auto add = [&](const char* option, double metres) {
            // An error of 0.0005 m is written as 0.5mm; one of 0 is left out.
            if (metres > 0) t += std::string(" ") + option + " " + trimmed(metres * 1000, 4) + "mm";
        };
        add("--length-error", e.length_m);
        add("--position-error", e.position_m);
        add("--diameter-error", e.diameter_m);
        add("--spacing-error", e.spacing_m);
    }
    return t + " --trials " + std::to_string(trials) + " --seed " + std::to_string(s.seed);
}

}  // namespace lpda::model
