// The design search: the design parameters a builder may vary (the design
// band, TAU, SIGMA, R0 and the stub), each candidate's array modelled and
// run in the engine over the operating band, judged by the analysis's own
// checks against the builder's limits, and the best found by a population
// method (pagmo2) and polished locally (NLopt), every new best and the final
// few checked again on a dense sweep. The engine runs through a Runner, so
// the search never knows where. Every evaluation is kept in the state folder
// by the hash of its deck, so that a search that is stopped or killed runs
// again to the same end without the engine work already done.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/array/model_design.h"
#include "model/engine/runner.h"
#include "model/nec/nec_model.h"
#include "model/tolerance/tolerance.h"

namespace lpda::model {

// What the search may vary, in the order of its vector of variables.
enum class Parameter { band, tau, sigma, r0, stub };

struct Interval {
    double low = 0;
    double high = 0;
};

// The space searched: the fixed design and model (their --low/--high are the
// operating band), what varies and over which ranges.
struct SearchSpace {
    DesignRequest base;
    ModelOptions model;
    std::vector<Parameter> vary;
    Interval design_low;   // MHz
    Interval design_high;  // MHz
    Interval tau;
    Interval sigma;
    Interval r0;       // ohms
    Interval stub_mm;  // the shorted stub's length
};

// The builder's limits; an absent one does not bind.
struct Limits {
    std::optional<double> max_span_mm;
    std::optional<int> max_elements;
    std::optional<double> min_gain_dbi;
    std::optional<double> min_fb_db;
    std::optional<double> max_swr;
};

enum class Goal { swr, gain };

// --robust: each candidate judged over a small tolerance run of its own
// (the same draws for every candidate, from the search's seed), so that the
// best design is the one that still works as built: its worst SWR taken at
// the P-th percentile of the trials, its least gain and F/B at the
// (100 - P)-th, and a FAIL when more than (100 - P) % of the trials fail.
struct RobustSettings {
    double percentile = 95;
    int trials = 20;
    ToleranceErrors errors;
};

struct SearchSettings {
    SearchSpace space;
    Limits limits;
    Goal goal = Goal::swr;
    double swr_ref = 200;
    int evaluations = 1200;
    unsigned seed = 1;
    bool pareto = false;    // NSGA-II over worst SWR, least gain and span
    std::string state_dir;  // "" for none: the cache lives in memory only
    int jobs = 1;           // for the dense checks on this machine
    int slots = 0;          // the decks the runner runs at once (0: `jobs`), to spread a sweep over
    bool progress = false;  // a line per generation on standard error
    std::string version;
    std::optional<RobustSettings> robust;
};

// One point of the space, rounded to what a builder can cut and set: the
// design band to 0.01 MHz, TAU and SIGMA to 0.0001, R0 to 1 ohm, the stub to
// 0.5 mm. Each value is held as the text the command line takes, so that
// the analyse line that reproduces it gives the same array.
struct Candidate {
    std::string design_low, design_high, tau, sigma, r0;
    std::string stub_mm;  // "" for the stub as the options give it
};

// The figures of one analysis of a candidate.
struct Figures {
    bool modelled = false;  // false: no array (a fault, a bad feeder), or the limits of its geometry already broken
    std::string why;        // why it was not modelled
    int elements = 0;
    double span_mm = 0;
    double worst_swr = 0;
    double least_gain_dbi = 0;
    double least_fb_db = 0;
    bool fails = false;  // a check of the analysis FAILs
    std::string level;   // the worst check level: ok, note, WARN, FAIL
};

struct Evaluation {
    Candidate candidate;
    Figures figures;
    std::string stage;  // "0", "1", ... the generation; "polish"
};

// A dense check: the candidate analysed again with the sweep refined where
// its curves turn (the analysis's own refinement, down to about a twentieth
// of the step), as `lpda-model analyse` does.
struct DenseCheck {
    Candidate candidate;
    Figures figures;
};

struct SearchResult {
    std::vector<Evaluation> evaluations;  // in the algorithm's order
    std::vector<DenseCheck> checked;      // every dense check, in the order made
    DenseCheck formula;                   // the formula design on the dense check
    std::optional<std::size_t> best;      // into checked: the best that meets the limits
    std::size_t closest = 0;              // into checked: the closest when none does
    std::vector<std::size_t> front;       // into checked: the Pareto front (with pareto)
    int generations = 0;
    // What the run cost, for standard error only (differs between runs).
    int engine_runs = 0;
    int cache_hits = 0;
    double engine_seconds = 0;
    double total_seconds = 0;
};

// Throws SearchUsageError for a space, limits or state folder that cannot
// be searched (contradictory limits, an empty range, a state folder made by
// other options), before any engine work or any file written.
struct SearchUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Checks the settings (SearchUsageError), then searches.
SearchResult run_search(const SearchSettings& s, const Runner& runner);

// Checks the settings alone.
void check_settings(const SearchSettings& s);

// The design, feeder and model options that give a candidate's array over
// the operating band, as every subcommand takes them.
std::string design_options(const SearchSettings& s, const Candidate& c);

// The options of `lpda-model analyse` that reproduce a candidate's dense check.
std::string analyse_options(const SearchSettings& s, const Candidate& c);

// Whether figures meet the limits (and no check FAILs).
bool meets_limits(const SearchSettings& s, const Figures& f);

// The report on standard output, the CSV of every evaluation, the front as
// CSV, and the page of the search.
std::string search_report(const SearchSettings& s, const SearchResult& r);
std::string search_csv(const SearchResult& r);
std::string pareto_csv(const SearchSettings& s, const SearchResult& r);

}  // namespace lpda::model
