// The evaluation of candidates: each one's array modelled over the
// operating band, a batch of them handed to the runner at once (each one's
// frequencies over as many decks as keep the jobs busy), the outputs judged
// by the analysis's own checks; every result kept by the hash of the
// model's own deck.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/analysis/analysis.h"
#include "model/analysis/batch_analysis.h"
#include "model/search/search.h"
#include "model/state/state_folder.h"

namespace lpda::model {

// A candidate's model, or why there is none (Figures::why).
struct BuiltCandidate {
    std::optional<NecModel> model;
    Figures figures;  // elements and span filled in when modelled
};
BuiltCandidate build_candidate(const SearchSettings& s, const Candidate& c, int points);

// The figures of an analysis.
Figures analysis_figures(const NecModel& m, const Analysis& a);

// The goal, smaller is better, and the limits as constraints (each at most
// 0 when met), in a fixed order; a FAIL of the checks is one of them.
double goal_value(const SearchSettings& s, const Figures& f);
std::vector<double> limit_constraints(const SearchSettings& s, const Figures& f);
int constraint_count(const SearchSettings& s);
// How far figures are from the limits: 0 when they meet them.
double limit_violation(const SearchSettings& s, const Figures& f);

class Evaluator {
  public:
    Evaluator(const SearchSettings& s, const Runner& runner, StateFolder& state);

    // Candidates, their figures in the same order; the engine runs once for
    // those not cached, as one batch. Each is recorded as an evaluation.
    std::vector<Figures> evaluate(const std::vector<Candidate>& batch, const std::string& stage);

    // The dense checks of candidates, their figures in the same order: the
    // refined sweep, through the runner as one batch, for those not cached.
    std::vector<Figures> dense(const std::vector<Candidate>& few);

    // The dense analysis itself, with its patterns (for the page).
    Analysis dense_analysis(const NecModel& m);

    std::vector<Evaluation> evaluations;
    int engine_runs = 0;
    int cache_hits = 0;
    double engine_seconds = 0;

  private:
    // The candidates' figures kept under `kind` in the state folder (by
    // `key` and the model's deck), the rest through one batch, a design
    // twice in it run once; with `geometry_limits` a design over the span or
    // element limit is not run at all. `hits` counts the figures kept.
    std::vector<Figures> kept_or_run(const std::vector<Candidate>& cs, const char* kind, const char* key,
                                     const BatchOptions& o, bool geometry_limits, int* hits);
    // The models' figures from one batch through the runner, each over its
    // tolerance trials with --robust.
    std::vector<Figures> judged(const std::vector<NecModel>& models, BatchOptions o);
    std::vector<Analysis> timed_batch(const std::vector<NecModel>& models, const BatchOptions& o);

    const SearchSettings& s_;
    const Runner& runner_;
    StateFolder& state_;
};

}  // namespace lpda::model
