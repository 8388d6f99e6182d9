// The tolerance run: how far the builder's cutting and drilling errors move
// an array's worst SWR, least gain and least F/B. Each trial is the nominal
// model with every element's length, place and diameter and every feeder
// line's spacing off by its own uniform error, analysed in full (the sweep
// and its refinement) through a runner; the trials' figures, their spread,
// and the error source that moves the worst SWR most.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/analysis/analysis.h"
#include "model/engine/runner.h"
#include "model/state/state_folder.h"
#include "model/tolerance/error_draws.h"

namespace lpda::model {

// The error sources, in the order they are drawn and reported.
enum class ErrorSource { length, position, diameter, spacing };
constexpr int error_source_count = 4;
const char* source_name(ErrorSource s);  // "length", "position", "diameter", "spacing"

// The half-widths of the uniform errors, metres (0: not perturbed).
struct ToleranceErrors {
    double length_m = 0;
    double position_m = 0;
    double diameter_m = 0;
    double spacing_m = 0;
    double of(ErrorSource s) const;
    // The same errors with only one source left.
    ToleranceErrors only(ErrorSource s) const;
    bool any() const { return length_m > 0 || position_m > 0 || diameter_m > 0 || spacing_m > 0; }
};

// Why the errors cannot be applied to the model ("" when they can): an
// error as large as the shortest element, a place error that could swap
// neighbouring elements, a diameter error as large as the elements'
// diameter, a spacing error that could make the feeder's wires touch.
std::string errors_problem(const NecModel& nominal, const ToleranceErrors& e);

// The feeder lines a trial draws a spacing for: between neighbouring
// elements, and the stub's.
int feeder_lines(const NecModel& m);

// The nominal model with one trial's errors: each element's length, place
// and radius, each feeder line's Z0 from its spacing (120·acosh(S/d),
// times the velocity factor, as feeder_line.h has it). The segments stay
// the nominal model's, so that the trials differ only in what was built.
NecModel perturbed_model(const NecModel& nominal, const ToleranceErrors& e, const TrialDraws& d);

// Trials 1 .. trials of the nominal model with the errors drawn from the
// seed (draw_trials, perturbed_model): what a search hands to
// evaluate_trials for each candidate.
std::vector<NecModel> trial_models(const NecModel& nominal, const ToleranceErrors& e, int trials, std::uint64_t seed);

// What a trial gives.
struct TrialFigures {
    double worst_swr = 0;
    double least_gain_dbi = 0;
    double least_fb_db = 0;
    bool passes = false;                               // no check of the analysis FAILs
    std::string level;                                 // the worst check level: ok, note, WARN, FAIL
    std::vector<std::pair<double, double>> swr_curve;  // MHz, SWR: the refined table
};
TrialFigures trial_figures(const Analysis& a);

// The state a trial keeps (by the hash of its deck and the SWR reference),
// written so that reading it back gives the same figures to the last bit.
std::string trial_text(const TrialFigures& f);
std::optional<TrialFigures> trial_from_text(const std::string& text);
std::string trial_hash(const NecModel& m, double swr_ref);

// How the trials go to the runner: at most `chunk` models to a batch (a
// stopped run loses at most one batch), and each model's frequencies split
// over enough decks that a batch holds at least `min_tasks` of them (so that
// a few big models still keep every engine busy; the figures are the same
// however they are split).
struct TrialBatching {
    int chunk = 64;
    int min_tasks = 0;
};

// What a tolerance evaluation counts.
struct TrialCounts {
    int analysed = 0;    // run in the engine
    int from_state = 0;  // read back from the state folder
};

// The figures of the models, in their order, each a full analysis through
// the runner (analyse_batch, refinement on), `chunk` models to a batch so
// that a stopped run loses at most one batch; every one kept in `state`
// under "trials" and read back from it when there. `progress(done, total)`
// is told after each batch. The call the design search makes per
// candidate, too.
std::vector<TrialFigures> evaluate_trials(const std::vector<NecModel>& models, const Runner& runner, double swr_ref,
                                          StateFolder& state, TrialCounts& counts, const TrialBatching& batching = {},
                                          const std::function<void(int, int)>& progress = {});

// A whole tolerance run's settings.
struct ToleranceSettings {
    ToleranceErrors errors;
    int trials = 100;
    std::uint64_t seed = 1;
    // Each source alone over the first of these trials' draws, to find the
    // one that moves the worst SWR most (0: not looked for). Only where more
    // than one source is given; with one, it is that one.
    int source_trials = 20;
    double swr_ref = 0;
    TrialBatching batching;
};

// One source alone: how far it moves the worst SWR from the nominal, the
// mean of |trial - nominal| over its trials.
struct SourceEffect {
    ErrorSource source = ErrorSource::length;
    int trials = 0;
    double mean_swr_change = 0;
};

struct ToleranceResult {
    TrialFigures nominal;
    std::vector<TrialFigures> trials;    // trial 1 first
    std::vector<SourceEffect> sources;   // the sources given, in their order; empty when not looked for
    std::optional<ErrorSource> biggest;  // the source that moves the worst SWR most
    TrialCounts counts;
};

// The run: the draws, the nominal and every trial, then the sources one at
// a time when asked. Throws what the runner throws.
ToleranceResult run_tolerance(const NecModel& nominal, const ToleranceSettings& s, const Runner& runner,
                              StateFolder& state, const std::function<void(int, int)>& progress = {});

// The state folder's options text of a run: the nominal deck, the SWR
// reference, the errors and the seed (not the number of trials: trial k is
// the same in a longer run, which resumes from a shorter one).
std::string tolerance_identity(const NecModel& nominal, const ToleranceSettings& s);

}  // namespace lpda::model
