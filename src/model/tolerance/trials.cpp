// The trials run through the runner, kept in the state folder, and the
// whole tolerance run.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "model/analysis/batch_analysis.h"
#include "model/analysis/checks.h"
#include "model/tolerance/tolerance.h"

namespace lpda::model {

namespace {

// 17 significant digits are enough to read an IEEE double back as the same value, so figures taken
// from the state equal those computed, and texts made for hashing differ whenever the numbers do.
std::string exact(double v) {
    char t[40];
    std::snprintf(t, sizeof t, "%.17g", v);
    return t;
}

}  // namespace

// Condenses one analysis into the figures that the report, the CSV and the page use, with the SWR
// curve kept for drawing.
TrialFigures trial_figures(const Analysis& a) {
    TrialFigures f;
    // The minima start from the first point, so the fields' initial values cannot pass for a least
    // gain or F/B. Without points the figures stay as TrialFigures sets them.
    if (!a.points.empty()) {
        f.least_gain_dbi = a.points.front().gain_dbi;
        f.least_fb_db = a.points.front().fb_db;
    }
    for (const SweepPoint& p : a.points) {
        f.worst_swr = std::max(f.worst_swr, p.swr);
        f.least_gain_dbi = std::min(f.least_gain_dbi, p.gain_dbi);
        f.least_fb_db = std::min(f.least_fb_db, p.fb_db);
        f.swr_curve.emplace_back(p.mhz, p.swr);
    }
    f.passes = checks_exit_status(a.checks) == 0;
    f.level = level_name(worst_level(a.checks));
    return f;
}

// The form that trial_from_text reads back: a head line with the figures and the number of points,
// a line per point, then "end". An empty level is written as "-", since reading by words would
// otherwise take the point count for the level. A level must therefore be one word without blanks.
std::string trial_text(const TrialFigures& f) {
    std::string t = "trial " + exact(f.worst_swr) + " " + exact(f.least_gain_dbi) + " " + exact(f.least_fb_db) + " " +
                    (f.passes ? "1 " : "0 ") + (f.level.empty() ? "-" : f.level) + " " +
                    std::to_string(f.swr_curve.size()) + "\n";
    for (const auto& [mhz, swr] : f.swr_curve) t += exact(mhz) + " " + exact(swr) + "\n";
    return t + "end\n";
}

// Gives nothing for a text that does not read through to "end"; evaluate_trials then analyses the
// model again.
std::optional<TrialFigures> trial_from_text(const std::string& text) {
    std::istringstream in(text);
    std::string word;
    TrialFigures f;
    int passes = 0;
    std::size_t points = 0;
    if (!(in >> word) || word != "trial") return std::nullopt;
    if (!(in >> f.worst_swr >> f.least_gain_dbi >> f.least_fb_db >> passes >> f.level >> points)) return std::nullopt;
    // Bounds the count before the loop relies on it.
    if (points > 100000) return std::nullopt;
    f.passes = passes != 0;
    if (f.level == "-") f.level.clear();
    for (std::size_t k = 0; k < points; ++k) {
        double mhz = 0, swr = 0;
        if (!(in >> mhz >> swr)) return std::nullopt;
        f.swr_curve.emplace_back(mhz, swr);
    }
    // A text cut off inside its last number can still parse, as 1.2345 shortened to 1.2 does; the
    // missing "end" gives it away.
    if (!(in >> word) || word != "end") return std::nullopt;
    return f;
}

// The key under which a trial is kept. It depends on the deck and the SWR reference, not on the
// trial's number or the seed, so equal models share one entry.
std::string trial_hash(const NecModel& m, double swr_ref) {
    return text_hash(nec_deck(m) + "swr-ref " + exact(swr_ref) + "\n");
}

// Returns the figures in the order of `models`, whether they came from the state or from an
// analysis; run_tolerance relies on this order. `counts` is added to, not reset.
std::vector<TrialFigures> evaluate_trials(const std::vector<NecModel>& models, const Runner& runner, double swr_ref,
                                          StateFolder& state, TrialCounts& counts, const TrialBatching& batching,
                                          const std::function<void(int, int)>& progress) {
    std::vector<TrialFigures> out(models.size());
    std::vector<std::size_t> pending;
    std::vector<std::string> hashes(models.size());
    for (std::size_t k = 0; k < models.size(); ++k) {
        hashes[k] = trial_hash(models[k], swr_ref);
        const std::optional<std::string> held = state.load("trials", hashes[k]);
        // A held text that cannot be read counts as not held, and storing the new figures under
        // the same hash follows below.
        const std::optional<TrialFigures> f = held ? trial_from_text(*held) : std::nullopt;
        if (f) {
            out[k] = *f;
            ++counts.from_state;
        } else {
            pending.push_back(k);
        }
    }
    const int total = static_cast<int>(models.size());
    // Trials found in the state count as done from the start. When nothing is pending, progress is
    // not called at all.
    int done = total - static_cast<int>(pending.size());
    if (progress && !pending.empty()) progress(done, total);
    // Batches of about equal size, none larger than `chunk`.
    const std::size_t size = std::max<std::size_t>(1, static_cast<std::size_t>(batching.chunk));
    // Both divisions round up: 100 pending with a chunk of 40 make 3 batches of at most 34, so 34,
    // 34 and 32 instead of 40, 40 and 20. `each` is 0 only when nothing is pending, and then the
    // loop below does not run.
    const std::size_t batches = (pending.size() + size - 1) / size;
    const std::size_t each = batches == 0 ? 0 : (pending.size() + batches - 1) / batches;
    for (std::size_t first = 0; first < pending.size(); first += each) {
        const std::size_t last = std::min(pending.size(), first + each);
        std::vector<NecModel> batch;
        for (std::size_t i = first; i < last; ++i) batch.push_back(models[pending[i]]);
        const int n = static_cast<int>(batch.size());
        // A small batch splits its models into more decks to reach min_tasks: with min_tasks 16, 5
        // models get 4 decks each, while 40 models get 1.
        const int decks = std::max(1, (batching.min_tasks + n - 1) / n);
        const std::vector<Analysis> analyses =
            analyse_batch(batch, runner, swr_ref, {.refine = true, .decks_per_model = decks});
        // analyses[i - first] belongs to the batch's model, and pending[i] leads back to its place
        // in `models`. Storing after each batch lets a later run take up the batches already
        // finished.
        for (std::size_t i = first; i < last; ++i) {
            const std::size_t k = pending[i];
            out[k] = trial_figures(analyses[i - first]);
            state.store("trials", hashes[k], trial_text(out[k]));
            ++counts.analysed;
        }
        done += static_cast<int>(last - first);
        if (progress) progress(done, total);
    }
    return out;
}

// Puts the nominal design, the trials and the single-source models into one list, has them
// evaluated together, and takes the figures apart again by position.
ToleranceResult run_tolerance(const NecModel& nominal, const ToleranceSettings& s, const Runner& runner,
                              StateFolder& state, const std::function<void(int, int)>& progress) {
    ToleranceResult r;
    const int lines = feeder_lines(nominal);
    // The same draws serve the trials and the single-source models, so a source's effect is
    // measured on errors that also occur in the trials.
    const std::vector<TrialDraws> draws =
        draw_trials(s.trials, s.seed, static_cast<int>(nominal.elements.size()), lines);
    std::vector<NecModel> models{nominal};
    for (const TrialDraws& d : draws) models.push_back(perturbed_model(nominal, s.errors, d));

    std::vector<ErrorSource> given;
    for (int k = 0; k < error_source_count; ++k)
        if (s.errors.of(static_cast<ErrorSource>(k)) > 0) given.push_back(static_cast<ErrorSource>(k));
    // Each source alone over the first trials' draws: queued with the trials
    // so that the runner has them all at once.
    const int alone = given.size() > 1 ? std::min(s.source_trials, s.trials) : 0;
    // With 100 trials, two sources and `alone` 20, the nominal is at 0, the trials at 1 to 100,
    // the first source at 101 to 120 and the second at 121 to 140.
    for (ErrorSource src : given)
        for (int t = 0; t < alone; ++t)
            models.push_back(perturbed_model(nominal, s.errors.only(src), draws[static_cast<std::size_t>(t)]));

    std::vector<TrialFigures> figures =
        evaluate_trials(models, runner, s.swr_ref, state, r.counts, s.batching, progress);
    r.nominal = figures.front();
    r.trials.assign(figures.begin() + 1, figures.begin() + 1 + s.trials);
    // A single given error needs no comparison, so no extra models are run and `sources` stays
    // empty.
    if (given.size() == 1) r.biggest = given.front();
    if (alone > 0) {
        // `next` walks on from behind the trials in the order in which the models were queued;
        // both loops must keep the same nesting, or changes are credited to the wrong source.
        std::size_t next = 1 + static_cast<std::size_t>(s.trials);
        for (ErrorSource src : given) {
            SourceEffect e{src, alone, 0};
            for (int t = 0; t < alone; ++t)
                e.mean_swr_change += std::abs(figures[next++].worst_swr - r.nominal.worst_swr);
            e.mean_swr_change /= alone;
            r.sources.push_back(e);
        }
        // The largest; the first of equals.
        const SourceEffect* most = &r.sources.front();
        for (const SourceEffect& e : r.sources)
            if (e.mean_swr_change > most->mean_swr_change) most = &e;
        r.biggest = most->source;
    }
    return r;
}

// A text that changes with the nominal deck, the SWR reference, an error limit or the seed. The
// number of trials, the source trials and the batching do not enter it.
std::string tolerance_identity(const NecModel& nominal, const ToleranceSettings& s) {
    std::string t = "tolerance\nnominal " + text_hash(nec_deck(nominal)) + "\nswr-ref " + exact(s.swr_ref) + "\n";
    for (int k = 0; k < error_source_count; ++k) {
        const ErrorSource src = static_cast<ErrorSource>(k);
        t += std::string(source_name(src)) + "-error " + exact(s.errors.of(src)) + "\n";
    }
    return t + "seed " + std::to_string(s.seed) + "\n";
}

}  // namespace lpda::model
