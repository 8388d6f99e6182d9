// Evaluating candidates through the runner, with the cache.
#include "model/search/evaluator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "model/analysis/batch_analysis.h"
#include "model/analysis/checks.h"
#include "model/array/cutlist.h"
#include "model/search/candidate.h"
#include "model/search/robust.h"

namespace lpda::model {

namespace {

// Scores candidates: each is built into a model, looked up in the state folder by a hash of its
// deck and judging settings, and otherwise run in a batch and stored. evaluate and dense both go
// through kept_or_run, which hands the models not held to judged; limit_constraints,
// limit_violation and goal_value turn the figures into numbers to minimise. Figures are kept as
// text, so figures_text and figures_of must change together. The run, hit and time counts add up
// over the Evaluator's life.
std::string figures_text(const Figures& f) {
    char line[256];
    std::snprintf(line, sizeof line, "%d %d %.17g %.17g %.17g %.17g %d %s\n", f.modelled ? 1 : 0, f.elements, f.span_mm,
                  f.worst_swr, f.least_gain_dbi, f.least_fb_db, f.fails ? 1 : 0,
                  f.level.empty() ? "-" : f.level.c_str());
    return line + f.why + "\n";
}

// Reads the fields in the order figures_text writes them, with "-" for an empty level, which >>
// could not read. A text that does not parse gives nothing, and the caller runs the model again.
std::optional<Figures> figures_of(const std::string& text) {
    std::istringstream in(text);
    Figures f;
    int modelled = 0, fails = 0;
    if (!(in >> modelled >> f.elements >> f.span_mm >> f.worst_swr >> f.least_gain_dbi >> f.least_fb_db >> fails >>
          f.level))
        return std::nullopt;
    f.modelled = modelled != 0;
    f.fails = fails != 0;
    if (f.level == "-") f.level.clear();
    // Skips the newline after the level, or getline would return an empty reason.
    in.ignore(1);
    std::getline(in, f.why);
    return f;
}

std::string swr_ref_text(double swr_ref) {
    char t[64];
    std::snprintf(t, sizeof t, "swr-ref %.17g\n", swr_ref);
    return t;
}

// How many decks each of a batch's models is split into: a lone model (a
// polish step, a dense check) over every job, its frequencies costing
// alike; a batch of many in a few decks each, so that the costliest-first
// order has small decks left to fill the jobs at its end. No deck of fewer
// than four frequencies, where the engine's start would count.
// What --robust adds to a cache key: the same design judged over other
// trials is another entry.
std::string robust_text(const SearchSettings& s) {
    return s.robust ? "robust " + robust_identity(*s.robust) + "\n" : "";
}

// With 8 jobs a lone model of 20 points wants 8 decks but gets 20 / 4 = 5; 30 models on 16 jobs
// want (128 + 29) / 30 = 5 each. The model with the fewest points sets the cap, and below four
// points there is still one deck.
int decks_for(const std::vector<NecModel>& models, int jobs) {
    if (models.empty()) return 1;
    const int n = static_cast<int>(models.size());
    int points = models.front().points;
    for (const NecModel& m : models) points = std::min(points, m.points);
    const int wanted = n == 1 ? jobs : (8 * jobs + n - 1) / n;
    return std::max(1, std::min(wanted, points / 4));
}

}  // namespace

BuiltCandidate build_candidate(const SearchSettings& s, const Candidate& c, int points) {
    BuiltCandidate b;
    const DesignRequest request = candidate_request(s.space, c);
    ModelDesign design;
    try {
        design = compute_model_design(request);
    } catch (const DesignFault& fault) {
        b.figures.why = fault.what();
        return b;
    }
    if (const std::optional<std::string> why = no_array_reason(design)) {
        b.figures.why = *why;
        return b;
    }
    // Written as a negation so that a NaN is refused along with zero and negatives.
    if (!(design.state.z0_actual > 0)) {
        b.figures.why = "the feeder's Z0 cannot be modelled";
        return b;
    }
    // Set before the model is built, so that a failed build still carries the design's elements
    // and span.
    b.figures.elements = static_cast<int>(design.lengths.size());
    b.figures.span_mm = boom_figures(design).span_mm;
    try {
        b.model = build_nec_model(design, candidate_model_options(s.space, c, points), s.version);
    } catch (const std::runtime_error& e) {
        b.figures.why = e.what();
        return b;
    }
    b.figures.elements = static_cast<int>(b.model->elements.size());
    return b;
}

Figures analysis_figures(const NecModel& m, const Analysis& a) {
    Figures f;
    f.modelled = true;
    f.elements = static_cast<int>(m.elements.size());
    f.span_mm = boom_figures(m.design).span_mm;
    f.worst_swr = 0;
    // Starts from the first point, since a start of 0 would hide a least gain or F/B above 0; an
    // empty sweep gives 0.
    f.least_gain_dbi = a.points.empty() ? 0 : a.points.front().gain_dbi;
    f.least_fb_db = a.points.empty() ? 0 : a.points.front().fb_db;
    for (const SweepPoint& p : a.points) {
        f.worst_swr = std::max(f.worst_swr, p.swr);
        f.least_gain_dbi = std::min(f.least_gain_dbi, p.gain_dbi);
        f.least_fb_db = std::min(f.least_fb_db, p.fb_db);
    }
    f.fails = checks_exit_status(a.checks) != 0;
    f.level = level_name(worst_level(a.checks));
    return f;
}

// The settings alone decide how many constraints there are, so blank figures give the right count.
int constraint_count(const SearchSettings& s) { return static_cast<int>(limit_constraints(s, Figures{}).size()); }

// Positive means broken: a span of 6500 mm against 6000 gives 0.5, an SWR of 2.3 against 2.0 gives
// 3. Without engine figures the limits that need them count a flat 10.
std::vector<double> limit_constraints(const SearchSettings& s, const Figures& f) {
    const Limits& l = s.limits;
    std::vector<double> g;
    // Scaled so that each counts alike: a metre of span, an element, a dB
    // and an SWR step of 0.1 weigh about the same.
    if (l.max_span_mm) g.push_back((f.span_mm - *l.max_span_mm) / 1000);
    if (l.max_elements) g.push_back(f.elements - *l.max_elements);
    const bool engine = f.modelled;
    if (l.min_gain_dbi) g.push_back(engine ? *l.min_gain_dbi - f.least_gain_dbi : 10);
    if (l.min_fb_db) g.push_back(engine ? *l.min_fb_db - f.least_fb_db : 10);
    // With gain as the goal and no SWR limit given, 2.0 is imposed, or gain could be bought with a
    // poor match.
    const std::optional<double> max_swr = l.max_swr              ? l.max_swr
                                          : s.goal == Goal::gain ? std::optional(2.0)
                                                                 : std::nullopt;
    if (max_swr) g.push_back(engine ? (f.worst_swr - *max_swr) * 10 : 10);
    g.push_back(engine ? (f.fails ? 1 : 0) : 10);
    // No elements but a reason means that no design came out. Its count of 0 could pass an element
    // limit, so every constraint is raised to at least 10.
    if (f.elements == 0 && !f.why.empty())
        for (double& v : g) v = std::max(v, 10.0);
    return g;
}

// Only broken limits add: 0.5 on span and -2 on gain sum to 0.5, so slack in one never pays for
// another.
double limit_violation(const SearchSettings& s, const Figures& f) {
    double v = 0;
    for (double g : limit_constraints(s, f)) v += std::max(0.0, g);
    return v;
}

// The cap of 99 keeps a modelled SWR below the 100 of an unmodelled candidate.
double goal_value(const SearchSettings& s, const Figures& f) {
    if (!f.modelled) return 100;
    return s.goal == Goal::swr ? std::min(f.worst_swr, 99.0) : -f.least_gain_dbi;
}

Evaluator::Evaluator(const SearchSettings& s, const Runner& runner, StateFolder& state)
    : s_(s), runner_(runner), state_(state) {}

std::vector<Figures> Evaluator::kept_or_run(const std::vector<Candidate>& cs, const char* kind, const char* key,
                                            const BatchOptions& o, bool geometry_limits, int* hits) {
    std::vector<Figures> out(cs.size());
    std::vector<NecModel> models;
    std::vector<std::string> hashes;  // of each model in `models`
    // cs.size() marks a candidate with nothing to run; models never outnumber candidates, so the
    // mark fails the index test at the end.
    std::vector<std::size_t> model_of(cs.size(), cs.size());
    for (std::size_t k = 0; k < cs.size(); ++k) {
        BuiltCandidate b = build_candidate(s_, cs[k], s_.space.model.points);
        out[k] = b.figures;
        if (!b.model) continue;
        // Limits of the geometry alone need no engine.
        if (geometry_limits && ((s_.limits.max_span_mm && b.figures.span_mm > *s_.limits.max_span_mm) ||
                                (s_.limits.max_elements && b.figures.elements > *s_.limits.max_elements))) {
            out[k].why = "over the span or element limit";
            continue;
        }
        // Kept by the model's own deck, however the engine's decks split it.
        const std::string hash =
            text_hash(std::string(key) + "\n" + nec_deck(*b.model) + swr_ref_text(s_.swr_ref) + robust_text(s_));
        // Held text that figures_of cannot read falls through to a fresh run, stored under the
        // same hash.
        if (const std::optional<std::string> held = state_.load(kind, hash)) {
            if (const std::optional<Figures> f = figures_of(*held)) {
                out[k] = *f;
                if (hits) ++*hits;
                continue;
            }
        }
        // The same design twice in one batch runs once.
        const auto twin = std::find(hashes.begin(), hashes.end(), hash);
        // For a new hash this is the current length of models, the place it is pushed to just
        // below; a twin gets the index of the first.
        model_of[k] = static_cast<std::size_t>(twin - hashes.begin());
        if (twin == hashes.end()) {
            hashes.push_back(hash);
            models.push_back(std::move(*b.model));
        }
    }
    if (models.empty()) return out;
    const std::vector<Figures> figures = judged(models, o);
    for (std::size_t j = 0; j < models.size(); ++j) state_.store(kind, hashes[j], figures_text(figures[j]));
    for (std::size_t k = 0; k < cs.size(); ++k)
        if (model_of[k] < models.size()) out[k] = figures[model_of[k]];
    return out;
}

std::vector<Figures> Evaluator::evaluate(const std::vector<Candidate>& batch, const std::string& stage) {
    BatchOptions o;
    o.refine = false;
    const std::vector<Figures> out = kept_or_run(batch, "evaluations", "plain", o, true, &cache_hits);
    // Cached and refused candidates are recorded too, so there is one entry for each of the batch,
    // in its order.
    for (std::size_t k = 0; k < batch.size(); ++k) evaluations.push_back(Evaluation{batch[k], out[k], stage});
    return out;
}

std::vector<Figures> Evaluator::judged(const std::vector<NecModel>& models, BatchOptions o) {
    // With --robust each candidate's trials run in the same batch, right
    // after its nominal array.
    std::vector<NecModel> run;
    for (const NecModel& m : models) {
        if (!s_.robust) run.push_back(m);
        else
            for (NecModel& t : robust_models(*s_.robust, m, s_.seed)) run.push_back(std::move(t));
    }
    // Decks are reckoned over run, trials included: 30 candidates with 20 trials are 630 models,
    // which on 16 jobs get one deck each.
    o.decks_per_model = decks_for(run, s_.slots > 0 ? s_.slots : s_.jobs);
    const std::vector<Analysis> analyses = timed_batch(run, o);
    engine_runs += static_cast<int>(run.size());
    // With 20 trials each model takes 21 places in run: model 2 starts at 42 and its trials fill
    // 43 to 62. trial_models must therefore return exactly the number asked for.
    const std::size_t each = s_.robust ? 1 + static_cast<std::size_t>(s_.robust->trials) : 1;
    std::vector<Figures> figures;
    for (std::size_t j = 0; j < models.size(); ++j) {
        const std::size_t first = j * each;
        Figures f = analysis_figures(run[first], analyses[first]);
        if (s_.robust) {
            std::vector<Figures> trials;
            for (std::size_t t = first + 1; t < first + each; ++t)
                trials.push_back(analysis_figures(run[t], analyses[t]));
            f = robust_figures(*s_.robust, f, trials);
        }
        figures.push_back(f);
    }
    return figures;
}

std::vector<Analysis> Evaluator::timed_batch(const std::vector<NecModel>& models, const BatchOptions& o) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<Analysis> analyses = analyse_batch(models, runner_, s_.swr_ref, o);
    engine_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return analyses;
}

// Goes past the runner and the cache; its time is added to engine_seconds, but engine_runs does
// not count it.
Analysis Evaluator::dense_analysis(const NecModel& m) {
    AnalysisOptions o;
    o.convergence = false;
    const auto start = std::chrono::steady_clock::now();
    Analysis a = run_analysis(m, s_.jobs, s_.swr_ref, false, o);
    engine_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return a;
}

std::vector<Figures> Evaluator::dense(const std::vector<Candidate>& few) {
    // The refined sweep and the full sphere's average gain, as the analysis
    // that the report's reproduce line runs.
    BatchOptions o;
    o.refine = true;
    o.average_gain = true;
    // The separate kind and key keep these figures from answering for the coarse ones. Designs
    // over the span or element limit are run as well, and held results are left out of cache_hits.
    return kept_or_run(few, "dense", "dense", o, false, nullptr);
}

}  // namespace lpda::model
