// The search: settings checked, the population method over batches, the
// polish, the dense checks, and the best chosen from the dense figures.
#include "model/search/search.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "model/array/lengths.h"
#include "model/search/algorithms.h"
#include "model/search/candidate.h"
#include "model/search/evaluator.h"
#include "model/search/robust.h"
#include "model/search/span_fit.h"
#include "model/state/state_folder.h"

namespace lpda::model {

namespace {

const char* parameter_name(Parameter p) {
    switch (p) {
        case Parameter::band: return "band";
        case Parameter::tau: return "tau";
        case Parameter::sigma: return "sigma";
        case Parameter::r0: return "r0";
        case Parameter::stub: return "stub";
    }
    return "";
}

std::string number(double v) {
    char t[64];
    std::snprintf(t, sizeof t, "%.7g", v);
    return t;
}

bool varies(const SearchSpace& s, Parameter p) { return std::find(s.vary.begin(), s.vary.end(), p) != s.vary.end(); }

// The options that decide the search's results, as the state folder keeps
// them.
std::string search_identity(const SearchSettings& s) {
    std::string t = "lpda-model optimise " + s.version + "\n";
    t += "formula " + analyse_options(s, formula_candidate(s.space)) + "\n";
    t += std::string("feeder ") + (s.space.model.crossed ? "crossed" : "uncrossed") + "\n";
    t += "vary";
    for (Parameter p : s.space.vary) t += std::string(" ") + parameter_name(p);
    t += "\n";
    auto range = [&](const char* name, const Interval& i) {
        t += std::string(name) + " " + number(i.low) + ":" + number(i.high) + "\n";
    };
    range("design-low", s.space.design_low);
    range("design-high", s.space.design_high);
    range("tau", s.space.tau);
    range("sigma", s.space.sigma);
    range("r0", s.space.r0);
    range("stub-mm", s.space.stub_mm);
    auto limit = [&](const char* name, const auto& v) { t += std::string(name) + " " + (v ? number(*v) : "-") + "\n"; };
    limit("max-span-mm", s.limits.max_span_mm);
    limit("max-elements", s.limits.max_elements);
    limit("min-gain", s.limits.min_gain_dbi);
    limit("min-fb", s.limits.min_fb_db);
    limit("max-swr", s.limits.max_swr);
    t += std::string("goal ") + (s.goal == Goal::swr ? "swr" : "gain") + (s.pareto ? " pareto" : "") + "\n";
    t += "swr-ref " + number(s.swr_ref) + "\nevaluations " + std::to_string(s.evaluations) + "\nseed " +
         std::to_string(s.seed) + "\npoints " + std::to_string(s.space.model.points) + "\n";
    if (s.robust) t += "robust " + robust_identity(*s.robust) + "\n";
    return t;
}

void check_range(const char* option, const Interval& i, double least, double most) {
    if (!(i.high > i.low))
        throw SearchUsageError(std::string(option) + ": the range " + number(i.low) + ":" + number(i.high) +
                               " is empty (give LOW:HIGH with LOW below HIGH)");
    if (!(i.low > least) || !(i.high <= most))
        throw SearchUsageError(std::string(option) + ": the range " + number(i.low) + ":" + number(i.high) +
                               " is outside " + number(least) + " to " + number(most));
}

bool dominates(const Figures& a, const Figures& b) {
    const bool no_worse = a.worst_swr <= b.worst_swr && a.least_gain_dbi >= b.least_gain_dbi && a.span_mm <= b.span_mm;
    const bool better = a.worst_swr < b.worst_swr || a.least_gain_dbi > b.least_gain_dbi || a.span_mm < b.span_mm;
    return no_worse && better;
}

bool same_candidate(const Candidate& a, const Candidate& b) {
    return a.design_low == b.design_low && a.design_high == b.design_high && a.tau == b.tau && a.sigma == b.sigma &&
           a.r0 == b.r0 && a.stub_mm == b.stub_mm;
}

// A candidate's variables, back from its rounded text.
std::vector<double> variables_of(const SearchSpace& sp, const Candidate& c) {
    std::vector<double> x;
    for (Parameter q : sp.vary) {
        if (q == Parameter::band) {
            x.push_back(std::stod(c.design_low));
            x.push_back(std::stod(c.design_high));
        } else if (q == Parameter::tau) x.push_back(std::stod(c.tau));
        else if (q == Parameter::sigma) x.push_back(std::stod(c.sigma));
        else if (q == Parameter::r0) x.push_back(std::stod(c.r0));
        else x.push_back(std::stod(c.stub_mm));
    }
    return x;
}

// The zoom's box reaches 1/zoom_reach_parts of each variable's range
// either side of its centre.
constexpr double zoom_reach_parts = 14;

// The settings with each varied range narrowed to the zoom's box around
// `centre`, within the range.
SearchSettings zoomed_settings(const SearchSettings& s, const std::vector<double>& centre) {
    SearchSettings z = s;
    const std::vector<Interval*> ranges = variable_ranges(z.space);
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        Interval& range = *ranges[i];
        const double half = (range.high - range.low) / zoom_reach_parts;
        range = {std::max(range.low, centre.at(i) - half), std::min(range.high, centre.at(i) + half)};
    }
    return z;
}

}  // namespace

bool meets_limits(const SearchSettings& s, const Figures& f) { return f.modelled && limit_violation(s, f) <= 0; }

std::string design_options(const SearchSettings& s, const Candidate& c) {
    const SearchSpace& sp = s.space;
    std::string a = "--low " + c.design_low + " --high " + c.design_high + " --tau " + c.tau;
    if (sp.base.alpha_degrees && !varies(sp, Parameter::sigma)) a += " --alpha " + shortest(*sp.base.alpha_degrees);
    else a += " --sigma " + c.sigma;
    // Diameters and spacings in inches, as the design holds them.
    a += " --r0 " + c.r0 + " --element-dia " + shortest(sp.base.element_dia) + " --feeder-dia " +
         shortest(sp.base.feeder_dia);
    if (sp.base.feeder_spacing) a += " --feeder-spacing " + shortest(*sp.base.feeder_spacing);
    if (sp.base.feeder_vf != 1) a += " --feeder-vf " + shortest(sp.base.feeder_vf);
    if (!sp.model.stub) a += " --stub none";
    else if (!c.stub_mm.empty()) a += " --stub-length " + c.stub_mm + "mm";
    else if (sp.model.stub_inches) a += " --stub-length " + shortest(*sp.model.stub_inches);
    if (sp.model.height_m) a += " --height " + shortest(static_cast<float>(*sp.model.height_m));
    if (!sp.model.crossed) a += " --uncrossed-feeder";
    if (sp.model.segments_per_wavelength != default_segments_per_wavelength)
        a += " --segments-per-wavelength " + std::to_string(sp.model.segments_per_wavelength);
    a += " --sweep-low " + number(sp.base.f_low) + " --sweep-high " + number(sp.base.f_high) + " --swr-ref " +
         number(s.swr_ref);
    if (sp.model.points != 0) a += " --points " + std::to_string(sp.model.points);
    return a;
}

std::string analyse_options(const SearchSettings& s, const Candidate& c) {
    return design_options(s, c) + " --no-convergence";
}

void check_settings(const SearchSettings& s) {
    const SearchSpace& sp = s.space;
    const double low = sp.base.f_low, high = sp.base.f_high;
    if (varies(sp, Parameter::band)) {
        check_range("--design-low-range", sp.design_low, 0, high);
        check_range("--design-high-range", sp.design_high, low, 1e6);
        if (!(sp.design_low.high < sp.design_high.low))
            throw SearchUsageError(
                "--design-low-range: reaches --design-high-range; every design low must be below "
                "every design high");
    }
    if (s.robust) {
        if (!(s.robust->percentile > 0 && s.robust->percentile <= 100))
            throw SearchUsageError("--robust: " + number(s.robust->percentile) +
                                   " is no percentile (above 0, at most 100)");
        if (s.robust->trials < 1) throw SearchUsageError("--robust-trials: at least 1");
        if (!s.robust->errors.any())
            throw SearchUsageError(
                "--robust: name at least one of --length-error, --position-error, --diameter-error, "
                "--spacing-error");
    }
    if (varies(sp, Parameter::tau)) check_range("--tau-range", sp.tau, 0, 0.999);
    if (varies(sp, Parameter::sigma)) check_range("--sigma-range", sp.sigma, 0, 1);
    if (varies(sp, Parameter::r0)) check_range("--r0-range", sp.r0, 0, 10000);
    if (varies(sp, Parameter::stub)) {
        if (!sp.model.stub) throw SearchUsageError("--vary stub: not with --stub none, which models no stub");
        check_range("--stub-range", sp.stub_mm, 0, 1e7);
    }
    if (s.limits.max_swr && !(*s.limits.max_swr >= 1))
        throw SearchUsageError("--max-swr: " + number(*s.limits.max_swr) + " is below 1, which no SWR is");
    if (s.evaluations < 8) throw SearchUsageError("--evaluations: at least 8");
    // The smallest array in the space: the narrowest design band, the least
    // TAU and SIGMA. A span or element limit that even it breaks leaves
    // nothing to search.
    if (s.limits.max_span_mm || s.limits.max_elements) {
        Candidate c = candidate_of(sp, [&] {
            std::vector<double> x;
            for (Parameter p : sp.vary) {
                if (p == Parameter::band) {
                    x.push_back(sp.design_low.high);
                    x.push_back(sp.design_high.low);
                } else if (p == Parameter::tau) x.push_back(sp.tau.low);
                else if (p == Parameter::sigma) x.push_back(sp.sigma.low);
                else if (p == Parameter::r0) x.push_back(sp.r0.low);
                else x.push_back(sp.stub_mm.low);
            }
            return x;
        }());
        const BuiltCandidate b = build_candidate(s, c, 2);
        if (b.model) {
            if (s.limits.max_span_mm && b.figures.span_mm > *s.limits.max_span_mm)
                throw SearchUsageError("--max-boom: no design in the ranges is that short (the smallest, " +
                                       std::string("TAU ") + c.tau + " SIGMA " + c.sigma + ", spans " +
                                       trimmed(b.figures.span_mm, 0) + " mm)");
            if (s.limits.max_elements && b.figures.elements > *s.limits.max_elements)
                throw SearchUsageError("--max-elements: no design in the ranges has so few (the smallest has " +
                                       std::to_string(b.figures.elements) + ")");
        }
    }
}

namespace {

// The search's state folder; one made by other options is a usage error.
StateFolder open_state(const SearchSettings& s) {
    try {
        return StateFolder(s.state_dir, search_identity(s), "search", {"evaluations", "dense"});
    } catch (const StateUsageError& e) {
        throw SearchUsageError(e.what());
    }
}

}  // namespace

SearchResult run_search(const SearchSettings& s, const Runner& runner) {
    const auto start = std::chrono::steady_clock::now();
    check_settings(s);
    StateFolder state = open_state(s);
    const Runner ordered = costliest_first(runner);
    Evaluator ev(s, ordered, state);
    SearchResult r;
    const SearchSpace& sp = s.space;
    const std::vector<Interval> bounds = variable_bounds(sp);

    // The budget: a population of 30 (2 and 5 full waves on 15 and 6 cores;
    // NSGA-II takes 32, a multiple of four), fewer for a small budget, and a
    // quarter for the polish: four fifths of it for a swarm of 10 in a box
    // around the best, where the population's wide steps no longer help, and
    // the rest for COBYLA from the best three distinct designs in turn, each
    // with its share and what the ones before it left unused; what the
    // generations leave goes to the polish too.
    const int wanted = s.pareto ? 32 : 30;
    const unsigned size = static_cast<unsigned>(std::min(wanted, std::max(8, (s.evaluations / 10) / 4 * 4)));
    const std::size_t polish_starts = 3;
    const int population_budget = s.pareto ? s.evaluations : s.evaluations - s.evaluations / 4;
    const int generations = std::max(0, population_budget / static_cast<int>(size) - 1);
    const int polish = s.pareto ? 0 : s.evaluations - static_cast<int>(size) * (generations + 1);

    std::string stage = "0";
    bool polishing = false;
    const SearchSettings* fit_within = &s;  // the ranges SIGMA is fitted to the boom in
    std::optional<std::size_t> best_seen;   // into ev.evaluations
    // The dense checks are listed as the search finds them and run at its
    // end as one batch: they never steer the search, and together they keep
    // the runner's jobs busy through the refinement's small rounds.
    auto dense_check = [&](const Candidate& c) -> std::size_t {
        for (std::size_t k = 0; k < r.checked.size(); ++k)
            if (same_candidate(r.checked[k].candidate, c)) return k;
        r.checked.push_back(DenseCheck{c, Figures{}});
        return r.checked.size() - 1;
    };
    auto run_dense_checks = [&]() {
        std::vector<Candidate> few;
        for (const DenseCheck& d : r.checked) few.push_back(d.candidate);
        few.push_back(formula_candidate(sp));
        const std::vector<Figures> figures = ev.dense(few);
        for (std::size_t k = 0; k < r.checked.size(); ++k) r.checked[k].figures = figures[k];
        r.formula = DenseCheck{few.back(), figures.back()};
    };
    auto better = [&](const Figures& a, const Figures& b) {
        const bool ma = meets_limits(s, a), mb = meets_limits(s, b);
        if (ma != mb) return ma;
        if (!ma) return limit_violation(s, a) < limit_violation(s, b);
        return goal_value(s, a) < goal_value(s, b);
    };
    // A new best of the search is checked densely.
    auto note_best = [&]() {
        for (std::size_t k = best_seen ? *best_seen + 1 : 0; k < ev.evaluations.size(); ++k)
            if (!best_seen || better(ev.evaluations[k].figures, ev.evaluations[*best_seen].figures)) best_seen = k;
        if (best_seen && meets_limits(s, ev.evaluations[*best_seen].figures))
            dense_check(ev.evaluations[*best_seen].candidate);
    };
    const BatchFitness fitness = [&](const std::vector<std::vector<double>>& xs) {
        std::vector<Candidate> batch;
        // The population's SIGMA within the boom; the polish keeps the span
        // as its constraint.
        for (const std::vector<double>& x : xs)
            batch.push_back(candidate_of(sp, polishing ? x : fit_to_span(*fit_within, x)));
        const std::vector<Figures> figures = ev.evaluate(batch, stage);
        std::vector<std::vector<double>> out;
        for (const Figures& f : figures) {
            std::vector<double> v;
            if (s.pareto) {
                const double penalty = 100 * limit_violation(s, f);
                v = {goal_value(SearchSettings{}, f) + penalty, (f.modelled ? -f.least_gain_dbi : 100) + penalty,
                     f.span_mm / 1000 + penalty};
            } else if (polishing) {
                v.push_back(goal_value(s, f));
                for (double g : limit_constraints(s, f)) v.push_back(g);
            } else {
                v.push_back(goal_value(s, f) + 10 * limit_violation(s, f));
            }
            out.push_back(std::move(v));
        }
        return out;
    };
    // The best `n` distinct modelled candidates so far, best first (the
    // earlier of equals first).
    auto best_distinct = [&](std::size_t n) {
        std::vector<std::size_t> order(ev.evaluations.size());
        for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return better(ev.evaluations[a].figures, ev.evaluations[b].figures);
        });
        std::vector<Candidate> few;
        for (std::size_t k : order) {
            if (few.size() >= n) break;
            const Evaluation& e = ev.evaluations[k];
            if (!e.figures.modelled) continue;
            bool seen = false;
            for (const Candidate& c : few) seen = seen || same_candidate(c, e.candidate);
            if (!seen) few.push_back(e.candidate);
        }
        return few;
    };
    auto progress = [&](const std::string& what) {
        if (!s.progress) return;
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::string best = "none yet";
        if (best_seen) {
            const Figures& f = ev.evaluations[*best_seen].figures;
            best = "worst SWR " + trimmed(f.worst_swr, 3) + ", least gain " + trimmed(f.least_gain_dbi, 2) + " dBi" +
                   (meets_limits(s, f) ? "" : " (limits not met)");
        }
        std::fprintf(stderr, "lpda-model: %s: %zu evaluations, %d engine runs, %d cached, best %s, %.1f s\n",
                     what.c_str(), ev.evaluations.size(), ev.engine_runs, ev.cache_hits, best.c_str(), t);
    };

    PopulationSearch p;
    p.bounds = bounds;
    p.objectives = s.pareto ? 3 : 1;

    p.size = size;
    p.generations = generations;
    p.seed = s.seed;
    population_search(p, fitness, [&](int k) {
        note_best();
        r.generations = k;
        progress("generation " + std::to_string(k));
        stage = std::to_string(k + 1);
    });
    if (polish > 0 && best_seen) {
        // A small swarm in a box around the best, then COBYLA.
        const SearchSettings zoomed = zoomed_settings(s, variables_of(sp, ev.evaluations[*best_seen].candidate));
        const unsigned zoom_size = 10;
        const int zoom_generations = std::max(0, (polish - polish / 5) / static_cast<int>(zoom_size) - 1);
        if (zoom_generations > 0) {
            stage = "zoom";
            fit_within = &zoomed;
            PopulationSearch z;
            z.bounds = variable_bounds(zoomed.space);
            z.size = zoom_size;
            z.generations = zoom_generations;
            z.seed = s.seed;
            population_search(z, fitness, [&](int k) {
                note_best();
                progress("zoom " + std::to_string(k));
            });
            fit_within = &s;
        }
        stage = "polish";
        polishing = true;
        // COBYLA from the best few distinct designs so far, each with its
        // share of what the swarm left and what the starts before it left.
        const std::vector<Candidate> starts = best_distinct(polish_starts);
        int left = polish - (zoom_generations > 0 ? static_cast<int>(zoom_size) * (zoom_generations + 1) : 0);
        for (std::size_t k = 0; k < starts.size() && left > 0; ++k) {
            const int share = k + 1 == starts.size() ? left : left / static_cast<int>(starts.size() - k);
            left -= local_polish(bounds, variables_of(sp, starts[k]), static_cast<unsigned>(constraint_count(s)), share,
                                 [&](const std::vector<std::vector<double>>& xs) {
                                     auto out = fitness(xs);
                                     note_best();
                                     return out;
                                 });
        }
        progress("polish");
    }

    // The final few: the best distinct candidates of the search, checked densely.
    for (const Candidate& c : best_distinct(3)) dense_check(c);
    std::vector<std::size_t> front;
    if (s.pareto) {
        // The front of the search's designs that meet the limits, checked
        // densely, and kept where the dense figures still are on it.
        for (std::size_t k = 0; k < ev.evaluations.size(); ++k) {
            const Figures& f = ev.evaluations[k].figures;
            if (!meets_limits(s, f)) continue;
            bool dominated = false;
            for (std::size_t j = 0; j < ev.evaluations.size() && !dominated; ++j)
                dominated = meets_limits(s, ev.evaluations[j].figures) && dominates(ev.evaluations[j].figures, f);
            if (!dominated) front.push_back(dense_check(ev.evaluations[k].candidate));
        }
        std::sort(front.begin(), front.end());
        front.erase(std::unique(front.begin(), front.end()), front.end());
    }
    run_dense_checks();
    if (s.pareto) {
        for (std::size_t k : front) {
            const Figures& f = r.checked[k].figures;
            if (!meets_limits(s, f)) continue;
            bool dominated = false;
            for (std::size_t j : front)
                dominated = dominated || (meets_limits(s, r.checked[j].figures) && dominates(r.checked[j].figures, f));
            if (!dominated) r.front.push_back(k);
        }
        std::stable_sort(r.front.begin(), r.front.end(), [&](std::size_t a, std::size_t b) {
            return r.checked[a].figures.worst_swr < r.checked[b].figures.worst_swr;
        });
    }
    // The best from the dense figures: never one that FAILs a check.
    for (std::size_t k = 0; k < r.checked.size(); ++k) {
        const Figures& f = r.checked[k].figures;
        if (meets_limits(s, f) && (!r.best || goal_value(s, f) < goal_value(s, r.checked[*r.best].figures))) r.best = k;
        if (better(f, r.checked[r.closest].figures)) r.closest = k;
    }
    r.evaluations = std::move(ev.evaluations);
    r.engine_runs = ev.engine_runs;
    r.cache_hits = ev.cache_hits;
    r.engine_seconds = ev.engine_seconds;
    r.total_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
}

}  // namespace lpda::model
