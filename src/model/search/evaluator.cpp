// Evaluating candidates through the runner, with the cache.
#include "model/search/evaluator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "model/analysis/checks.h"
#include "model/array/cutlist.h"
#include "model/search/candidate.h"

namespace lpda::model {

namespace {

std::string figures_text(const Figures& f) {
    char line[256];
    std::snprintf(line, sizeof line, "%d %d %.17g %.17g %.17g %.17g %d %s\n", f.modelled ? 1 : 0, f.elements, f.span_mm,
                  f.worst_swr, f.least_gain_dbi, f.least_fb_db, f.fails ? 1 : 0,
                  f.level.empty() ? "-" : f.level.c_str());
    return line + f.why + "\n";
}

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
    in.ignore(1);
    std::getline(in, f.why);
    return f;
}

std::string swr_ref_text(double swr_ref) {
    char t[64];
    std::snprintf(t, sizeof t, "swr-ref %.17g\n", swr_ref);
    return t;
}

// One deck with every frequency of the sweep, and the plan that reads it.
SweepPlan one_deck_plan(const NecModel& m) {
    SweepPlan plan;
    plan.structure = deck_structure(m);
    plan.indices.emplace_back();
    for (int i = 0; i < m.points; ++i) plan.indices.back().push_back(i);
    plan.centre_mhz = (m.f_low + m.f_high) / 2;
    return plan;
}

std::string one_deck(const NecModel& m, const SweepPlan& plan) {
    return plan.structure + deck_sweep(m, m.points, m.f_low, m.step) + "EN\n";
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
    if (!(design.state.z0_actual > 0)) {
        b.figures.why = "the feeder's Z0 cannot be modelled";
        return b;
    }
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

int constraint_count(const SearchSettings& s) { return static_cast<int>(limit_constraints(s, Figures{}).size()); }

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
    const std::optional<double> max_swr = l.max_swr              ? l.max_swr
                                          : s.goal == Goal::gain ? std::optional(2.0)
                                                                 : std::nullopt;
    if (max_swr) g.push_back(engine ? (f.worst_swr - *max_swr) * 10 : 10);
    g.push_back(engine ? (f.fails ? 1 : 0) : 10);
    if (f.elements == 0 && !f.why.empty())
        for (double& v : g) v = std::max(v, 10.0);
    return g;
}

double limit_violation(const SearchSettings& s, const Figures& f) {
    double v = 0;
    for (double g : limit_constraints(s, f)) v += std::max(0.0, g);
    return v;
}

double goal_value(const SearchSettings& s, const Figures& f) {
    if (!f.modelled) return 100;
    return s.goal == Goal::swr ? std::min(f.worst_swr, 99.0) : -f.least_gain_dbi;
}

Evaluator::Evaluator(const SearchSettings& s, const Runner& runner, StateFolder& state)
    : s_(s), runner_(runner), state_(state) {}

std::vector<Figures> Evaluator::evaluate(const std::vector<Candidate>& batch, const std::string& stage) {
    std::vector<Figures> out(batch.size());
    std::vector<EngineTask> tasks;
    struct Pending {
        std::size_t index;
        NecModel model;
        SweepPlan plan;
        std::string hash;
    };
    std::vector<Pending> pending;
    for (std::size_t k = 0; k < batch.size(); ++k) {
        BuiltCandidate b = build_candidate(s_, batch[k], s_.space.model.points);
        out[k] = b.figures;
        if (!b.model) continue;
        // Limits of the geometry alone need no engine.
        if ((s_.limits.max_span_mm && b.figures.span_mm > *s_.limits.max_span_mm) ||
            (s_.limits.max_elements && b.figures.elements > *s_.limits.max_elements)) {
            out[k].why = "over the span or element limit";
            continue;
        }
        const SweepPlan plan = one_deck_plan(*b.model);
        std::string deck = one_deck(*b.model, plan);
        const std::string hash = text_hash(deck + swr_ref_text(s_.swr_ref));
        if (const std::optional<std::string> held = state_.load("evaluations", hash)) {
            if (const std::optional<Figures> f = figures_of(*held)) {
                out[k] = *f;
                ++cache_hits;
                continue;
            }
        }
        // The same deck twice in one batch runs once.
        bool twin = false;
        for (const Pending& p : pending) twin = twin || p.hash == hash;
        if (!twin) tasks.push_back(EngineTask{std::move(deck), b.model->points});
        pending.push_back(Pending{k, std::move(*b.model), plan, hash});
    }
    if (!tasks.empty()) {
        const auto start = std::chrono::steady_clock::now();
        const std::vector<std::string> outputs = runner_(tasks);
        engine_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        engine_runs += static_cast<int>(tasks.size());
        std::size_t next = 0;
        std::vector<std::pair<std::string, Figures>> done;
        for (const Pending& p : pending) {
            const auto same = std::find_if(done.begin(), done.end(), [&](const auto& d) { return d.first == p.hash; });
            if (same != done.end()) {
                out[p.index] = same->second;
                continue;
            }
            const Analysis a =
                analyse_outputs(p.model, p.plan, std::vector<std::string>{outputs.at(next++)}, s_.swr_ref);
            out[p.index] = analysis_figures(p.model, a);
            state_.store("evaluations", p.hash, figures_text(out[p.index]));
            done.emplace_back(p.hash, out[p.index]);
        }
    }
    for (std::size_t k = 0; k < batch.size(); ++k) evaluations.push_back(Evaluation{batch[k], out[k], stage});
    return out;
}

Analysis Evaluator::dense_analysis(const NecModel& m) {
    AnalysisOptions o;
    o.convergence = false;
    const auto start = std::chrono::steady_clock::now();
    Analysis a = run_analysis(m, s_.jobs, s_.swr_ref, false, o);
    engine_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return a;
}

Figures Evaluator::dense(const Candidate& c) {
    BuiltCandidate b = build_candidate(s_, c, s_.space.model.points);
    if (!b.model) return b.figures;
    const std::string hash = text_hash("dense\n" + nec_deck(*b.model) + swr_ref_text(s_.swr_ref));
    if (const std::optional<std::string> held = state_.load("dense", hash))
        if (const std::optional<Figures> f = figures_of(*held)) return *f;
    AnalysisOptions o;
    o.convergence = false;
    o.patterns = false;
    const auto start = std::chrono::steady_clock::now();
    const Analysis a = run_analysis(*b.model, s_.jobs, s_.swr_ref, false, o);
    engine_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++engine_runs;
    const Figures f = analysis_figures(*b.model, a);
    state_.store("dense", hash, figures_text(f));
    return f;
}

}  // namespace lpda::model
