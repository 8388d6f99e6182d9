// The analysis of a model: the sweep run in the engine, split over several
// processes, and what a careful modeller reads from it: per frequency the
// feed impedance, SWR, forward gain and front-to-back ratio; the band where
// SWR <= 2; the checks of the model itself and the anomalies by frequency.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/nec/nec_model.h"
#include "model/nec/nec_output.h"

namespace lpda::model {

struct SweepPoint {
    double mhz = 0;
    double r = 0;
    double x = 0;
    double swr = 0;
    double gain_dbi = 0;
    double fb_db = 0;
    std::vector<std::string> anomalies;  // "F/B < 8 dB", "gain dip", "SWR spike"
    bool refined = false;                // added by the refinement, not on the plain sweep
};

// One check of the analysis as data: the text, the SVG and the exit status
// all come from the list of them.
enum class CheckLevel { ok, note, warn, fail };
struct Check {
    CheckLevel level = CheckLevel::ok;
    std::string name;                  // "feeder", "direction", "SWR", ...
    std::string text;                  // what was measured, with its figures
    std::vector<std::string> details;  // further lines (the anomalies by frequency)
};

// A radiation pattern cut: azimuth in the plane of the array (free space) or
// elevation in the forward and backward directions (over ground).
struct PatternCut {
    double mhz = 0;
    bool elevation = false;
    // Azimuth: phi, 0 forward (+X) to 355. Elevation: 0 the forward horizon,
    // 90 the zenith, 180 the backward horizon.
    std::vector<double> angle_deg;
    std::vector<double> gain_dbi;       // -999.99: no radiation
    std::optional<double> takeoff_deg;  // elevation cuts: the main lobe's elevation
};

// The band's centre run again with about twice the segments on every element.
struct Convergence {
    double mhz = 0;
    double r_change_pct = 0;    // |R doubled - R| / R, in %
    double gain_change_db = 0;  // |forward gain doubled - forward gain|
};

struct Analysis {
    std::vector<SweepPoint> points;
    double swr_ref = 0;
    int feeder_lines = 0;                // expected: elements - 1
    int crossed_lines = 0;               // of those, reported crossed by the engine
    std::optional<double> average_gain;  // free space only
    double average_gain_mhz = 0;
    double mean_r = 0;              // over the band (frequency-weighted, so refined rows do not tip it)
    double r0 = 0;                  // the feeder match's actual R0
    double engine_seconds = 0;      // wall time while the engine processes ran
    double engine_cpu_seconds = 0;  // their CPU time, all processes together
    double own_cpu_seconds = 0;     // lpda-model's own CPU time: decks, waiting, parsing, checks
    double total_seconds = 0;       // wall time of the whole analysis
    int jobs = 0;
    std::vector<Check> checks;               // the verdicts, in the order they are reported
    std::vector<PatternCut> patterns;        // lowest, centre and highest frequency
    std::optional<Convergence> convergence;  // absent with --no-convergence
    int engine_frequencies = 0;              // sweep frequencies run, refinement included
};

// What an analysis runs besides the plain sweep.
struct AnalysisOptions {
    bool refine = true;       // --no-refine: the plain sweep alone
    bool convergence = true;  // --no-convergence
    bool patterns = true;     // the cuts at the lowest, centre and highest frequency
};

// The engine tasks for a model: one deck per sweep frequency, and in free
// space one more with the full-sphere pattern at the band's centre. The
// engine shares nothing between frequencies, so one process per frequency
// costs only a start-up of a few milliseconds, and a queue of small tasks
// keeps every process busy to the end. The costliest come first: the sphere,
// then the frequencies from the lowest up (at low frequencies fewer segment
// pairs are far enough apart for the engine's approximate integration).
// The decks are made one at a time as the engine needs them (plan_deck),
// so that a long sweep does not hold them all.
struct SweepPlan {
    std::string structure;                  // the cards every deck begins with
    std::vector<std::vector<int>> indices;  // which sweep points each deck holds
    int average_deck = -1;                  // the deck of the full sphere, -1 for none
    double centre_mhz = 0;
};
SweepPlan plan_sweep(const NecModel& m);
std::string plan_deck(const NecModel& m, const SweepPlan& plan, std::size_t k);
// The frequencies deck k asks the engine for, in the order it writes them.
std::vector<double> plan_mhz(const NecModel& m, const SweepPlan& plan, std::size_t k);

// Puts the engine's outputs together, in sweep order, and makes the checks.
// Throws BadEngineOutput when an output lacks what the plan asked for.
Analysis analyse_outputs(const NecModel& m, const SweepPlan& plan, const std::vector<std::string>& outputs,
                         double swr_ref);
// The same from outputs already parsed, one list of blocks per deck.
Analysis analyse_outputs(const NecModel& m, const SweepPlan& plan,
                         const std::vector<std::vector<FrequencyBlock>>& parsed, double swr_ref);

// The whole analysis: plan, run (at most `jobs` processes at once), parse,
// refine, check.
Analysis run_analysis(const NecModel& m, int jobs, double swr_ref, bool progress, const AnalysisOptions& o = {});

// One row of the table from the engine's block for it.
SweepPoint sweep_point(const FrequencyBlock& b, double mhz, double swr_ref);

// Runs the given frequencies (sorted) and returns their rows in that order.
using PointRunner = std::function<std::vector<SweepPoint>(const std::vector<double>&)>;

// Refines the table where its curves turn (see refinement.h), in rounds,
// each round's frequencies run at once; the new rows are marked refined. At
// most refinement_budget(plain points) frequencies are added.
void refine_sweep(const NecModel& m, Analysis& a, const PointRunner& run);

// One round of it on its own, for callers that run many analyses' rounds
// together: the next frequencies (empty: resolved, or the budget spent), and
// their rows put into the table in frequency order, marked refined.
std::vector<double> next_refinement(const NecModel& m, const Analysis& a);
void add_refined_rows(Analysis& a, const std::vector<double>& mhz, std::vector<SweepPoint> rows);

// The table's anomalies, mean R and checks, made again after the table or
// the extra runs change.
void finish_analysis(const NecModel& m, Analysis& a);

// The azimuth cut (at theta 90) or the elevation cut (phi 0 and 180) in a
// block's pattern; an elevation cut's take-off angle is its forward maximum.
PatternCut pattern_cut(const FrequencyBlock& b, double mhz, bool elevation);

// Gains and ratios from a pattern: forward at phi 0, backward at phi 180 at
// the elevation of the forward maximum.
void forward_and_back(const std::vector<PatternPoint>& pattern, double& gain, double& fb);

double swr_of(double r, double x, double r_ref);

// The table: a refined row is marked with "r" after its frequency.
std::string analysis_table(const Analysis& a);
std::string analysis_summary(const NecModel& m, const Analysis& a);
std::string analysis_csv(const Analysis& a);

}  // namespace lpda::model
