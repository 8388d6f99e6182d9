// The sweep's plan, its results put together, the checks and the reports.
#include "model/analysis/analysis.h"

#include "model/analysis/fixed.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <stdexcept>

#include <sys/resource.h>

#include "console/numbers/number_format.h"
#include "model/analysis/checks.h"
#include "model/analysis/refinement.h"
#include "model/engine/engine_run.h"

namespace lpda::model {

namespace {

// Runs a model through the engine, optionally adds frequencies where the curves need them, and
// turns the results into an Analysis with checks and reports. run_analysis puts the extra runs and
// the plain sweep into one batch, then lets refine_sweep alternate between choosing frequencies
// and running them. Rows from either source are made by sweep_point and kept in a.points, which
// must stay sorted by frequency because neighbour searches and band means walk it in order.
// finish_analysis derives the mean, anomalies and checks from those rows, so it has to run again
// after rows are added. The reports read the finished Analysis.
constexpr double no_radiation = -999.0;  // the engine's -999.99 and below

double cpu_seconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The row nearest to one plain step before (dir -1) or after (dir +1) row
// i, so that a refined table is judged on the plain sweep's scale; -1 for
// none (the band's edge).
long step_neighbour(const std::vector<SweepPoint>& p, std::size_t i, int dir, double step) {
    // With rows at 14.0, 14.25 and 14.5 MHz and a step of 0.5, the search back from 14.5 aims at
    // 14.0 and passes over the refined row at 14.25.
    const double target = p[i].mhz + dir * step;
    long best = -1;
    for (long k = static_cast<long>(i) + dir; k >= 0 && k < static_cast<long>(p.size()); k += dir) {
        // Multiplying by dir makes the distance negative while the row is short of the target,
        // whichever way the search goes.
        const double d = dir * (p[static_cast<std::size_t>(k)].mhz - target);
        // Set before the test, so that a search that runs out of rows still offers the last one;
        // the half-step test at the end decides whether it is far enough away.
        best = k;
        // The small tolerance accepts a row that misses the full step through rounding alone.
        if (d >= -1e-9 * step) break;  // at or beyond one step
    }
    if (best < 0) return -1;
    // A row closer than half a step is no step away.
    return std::abs(p[static_cast<std::size_t>(best)].mhz - p[i].mhz) >= step / 2 ? best : -1;
}

void mark_anomalies(std::vector<SweepPoint>& p, double step) {
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Rows are judged again after refinement; without this the texts of the first judgement
        // would appear twice.
        p[i].anomalies.clear();
        if (p[i].fb_db < 8) p[i].anomalies.push_back("F/B < 8 dB");
        // Either result may be -1 at the band's edge, and then the row cannot be a gain dip.
        const long before = step_neighbour(p, i, -1, step);
        const long after = step_neighbour(p, i, +1, step);
        if (before >= 0 && after >= 0 &&
            p[i].gain_dbi + 1 <
                std::min(p[static_cast<std::size_t>(before)].gain_dbi, p[static_cast<std::size_t>(after)].gain_dbi))
            p[i].anomalies.push_back("gain dip");
        // A spike: SWR above 2, the highest within two steps either side, and
        // well above the lowest there.
        if (p[i].swr > 2 && n >= 3) {
            double highest = 0, lowest = 1e300;
            // Measured in MHz, not rows, because refined rows may crowd the neighbourhood. The
            // factor keeps a row exactly two steps away from being lost to rounding.
            const double reach = 2 * step * (1 + 1e-9);
            // Counts down with k - 1 as the row looked at, so the unsigned index stops at 0
            // without wrapping.
            for (std::size_t k = i; k > 0 && p[i].mhz - p[k - 1].mhz <= reach; --k) {
                highest = std::max(highest, p[k - 1].swr);
                lowest = std::min(lowest, p[k - 1].swr);
            }
            for (std::size_t k = i + 1; k < n && p[k].mhz - p[i].mhz <= reach; ++k) {
                highest = std::max(highest, p[k].swr);
                lowest = std::min(lowest, p[k].swr);
            }
            // If no other row is within reach, lowest is still 1e300 and no spike is reported.
            if (p[i].swr >= highest && p[i].swr > lowest * 1.25) p[i].anomalies.push_back("SWR spike");
        }
    }
}

// The mean over the band, each row weighted by the frequencies it stands for.
double band_mean(const std::vector<SweepPoint>& p, double SweepPoint::*field) {
    if (p.empty()) return 0;
    // A single row has no width, and the division by the band's width below would be by zero.
    if (p.size() == 1) return p.front().*field;
    double sum = 0;
    // The trapezium rule: 50, 60 and 40 ohm at 14, 14.5 and 15 MHz give (55 * 0.5 + 50 * 0.5) / 1
    // = 52.5. A plain average would let closely spaced refined rows count too much.
    for (std::size_t i = 0; i + 1 < p.size(); ++i)
        sum += (p[i].*field + p[i + 1].*field) / 2 * (p[i + 1].mhz - p[i].mhz);
    return sum / (p.back().mhz - p.front().mhz);
}

std::string band_text(const std::vector<SweepPoint>& p) {
    const std::vector<FrequencyRange> within = swr_within(p, 2);
    if (within.empty()) return "none (SWR above 2 at every frequency)";
    std::string text;
    for (std::size_t k = 0; k < within.size(); ++k)
        text += (k ? ", " : "") + fixed(within[k].low, 3) +
                (within[k].high > within[k].low ? " to " + fixed(within[k].high, 3) : std::string()) + " MHz";
    // Said when one single range begins at the first row's frequency and ends at the last row's.
    if (within.size() == 1 && within[0].low == p.front().mhz && within[0].high == p.back().mhz)
        text += " (the whole band)";
    return text;
}

}  // namespace

// For 75 ohm against 50 the reflection coefficient is 25 / 125 = 0.2 and the SWR 1.2 / 0.8 = 1.5.
// The reference is a pure resistance.
double swr_of(double r, double x, double r_ref) {
    const std::complex<double> z(r, x);
    const double gamma = std::abs((z - r_ref) / (z + r_ref));
    // NaN fails the comparison as well, so it too ends as infinity instead of spreading into the
    // tables.
    if (!(gamma < 1)) return INFINITY;
    return (1 + gamma) / (1 - gamma);
}

// The angles are compared with a tolerance as they are floating-point values. Of several equal
// forward maxima the first in the pattern decides the theta at which the back gain is read.
void forward_and_back(const std::vector<PatternPoint>& pattern, double& gain, double& fb) {
    gain = -999.99;
    double theta = 90;
    for (const PatternPoint& p : pattern)
        if (std::abs(p.phi) < 1e-6 && p.total_dbi > gain) {
            gain = p.total_dbi;
            theta = p.theta;
        }
    // This start value remains when the pattern has no row behind at that theta, and fb then
    // becomes 99.99.
    double back = -999.99;
    for (const PatternPoint& p : pattern)
        if (std::abs(p.phi - 180) < 1e-6 && std::abs(p.theta - theta) < 1e-6) back = p.total_dbi;
    // No radiation backwards at all: say 99.99 dB rather than a thousand.
    fb = back <= no_radiation ? 99.99 : std::min(99.99, gain - back);
}

SweepPlan plan_sweep(const NecModel& m) {
    SweepPlan plan;
    plan.structure = deck_structure(m);
    plan.centre_mhz = (m.f_low + m.f_high) / 2;
    if (!m.ground) {
        // Without this the average deck keeps its default, and the sweep decks start at position
        // 0. In free space sweep index i is in deck i + 1.
        plan.average_deck = 0;
        plan.indices.emplace_back();
    }
    for (int i = 0; i < m.points; ++i) plan.indices.push_back({i});
    return plan;
}

// The one way from an engine block to a row, used for plain, refined and convergence runs, so that
// all are judged alike.
SweepPoint sweep_point(const FrequencyBlock& b, double mhz, double swr_ref) {
    SweepPoint p;
    p.mhz = mhz;
    // Stops here because a block without impedance or pattern would otherwise pass as a row of
    // default figures.
    if (!b.has_input || b.pattern.empty())
        throw std::runtime_error("the engine's output at " + fixed(mhz, 4) + " MHz has no " +
                                 (b.has_input ? "pattern" : "input impedance"));
    p.r = b.r;
    p.x = b.x;
    p.swr = swr_of(b.r, b.x, swr_ref);
    forward_and_back(b.pattern, p.gain_dbi, p.fb_db);
    return p;
}

std::string plan_deck(const NecModel& m, const SweepPlan& plan, std::size_t k) {
    // Decided before indices are touched, since this deck's list is empty.
    if (static_cast<int>(k) == plan.average_deck) return plan.structure + deck_average_gain(plan.centre_mhz) + "EN\n";
    return plan.structure + deck_sweep(m, 1, m.f_low + plan.indices.at(k).front() * m.step, 0) + "EN\n";
}

std::vector<double> plan_mhz(const NecModel& m, const SweepPlan& plan, std::size_t k) {
    std::vector<double> mhz;
    for (int i : plan.indices.at(k)) mhz.push_back(m.f_low + i * m.step);
    // Goes last, matching analyse_outputs, which takes the average gain from the last block.
    if (static_cast<int>(k) == plan.average_deck) mhz.push_back(plan.centre_mhz);
    return mhz;
}

Analysis analyse_outputs(const NecModel& m, const SweepPlan& plan, const std::vector<std::string>& outputs,
                         double swr_ref) {
    std::vector<std::vector<FrequencyBlock>> parsed;
    for (std::size_t k = 0; k < plan.indices.size(); ++k) parsed.push_back(parse_nec_output(outputs.at(k)));
    return analyse_outputs(m, plan, parsed, swr_ref);
}

Analysis analyse_outputs(const NecModel& m, const SweepPlan& plan,
                         const std::vector<std::vector<FrequencyBlock>>& parsed, double swr_ref) {
    Analysis a;
    a.swr_ref = swr_ref;
    a.r0 = m.design.state.r0_actual;
    a.points.resize(static_cast<std::size_t>(m.points));
    a.feeder_lines = static_cast<int>(m.elements.size()) - 1;
    a.average_gain_mhz = plan.centre_mhz;
    // The plain sweep alone so far; add_refined_rows raises it, and next_refinement reads the
    // difference as budget already spent.
    a.engine_frequencies = m.points;
    for (std::size_t k = 0; k < plan.indices.size(); ++k) {
        const std::vector<FrequencyBlock>& blocks = parsed.at(k);
        const std::vector<int>& idx = plan.indices[k];
        const bool with_average = static_cast<int>(k) == plan.average_deck;
        check_engine_output(blocks, plan_mhz(m, plan, k), with_average);
        for (std::size_t j = 0; j < idx.size(); ++j) {
            const FrequencyBlock& b = blocks[j];
            a.points[static_cast<std::size_t>(idx[j])] = sweep_point(b, m.f_low + idx[j] * m.step, swr_ref);
            // The feeder lines as the engine read them, at the first frequency.
            if (idx[j] == 0) {
                for (const NetworkLine& line : b.lines) {
                    // Both ends must be element tags, which leaves out a line to any tag above the
                    // number of elements.
                    const bool feeder = line.from_tag <= a.feeder_lines + 1 && line.to_tag <= a.feeder_lines + 1;
                    if (feeder && line.crossed) ++a.crossed_lines;
                }
            }
        }
        if (with_average) a.average_gain = blocks.back().average_gain;
    }
    finish_analysis(m, a);
    return a;
}

// May be called repeatedly: the mean and checks are replaced and the anomalies cleared. The checks
// come last so that they are made from an Analysis whose mean and anomalies are up to date.
void finish_analysis(const NecModel& m, Analysis& a) {
    a.mean_r = band_mean(a.points, &SweepPoint::r);
    mark_anomalies(a.points, m.step);
    a.checks = make_checks(m, a);
}

std::vector<double> next_refinement(const NecModel& m, const Analysis& a) {
    RefinementLimits limits;
    limits.plain_step = m.step;
    // The shift divides the step by a power of two; three halvings, for instance, would turn 0.5
    // MHz into 0.0625.
    limits.min_step = m.step / (1 << refinement_halvings);
    limits.r_ref = a.swr_ref;
    // The bracket is the number of refined frequencies already run: 43 in all with 31 plain takes
    // 12 off the budget.
    limits.budget = refinement_budget(m.points) - (a.engine_frequencies - m.points);
    return refinement_frequencies(a.points, limits);
}

void add_refined_rows(Analysis& a, const std::vector<double>& mhz, std::vector<SweepPoint> rows) {
    // Rows are matched to frequencies by position alone, so a differing count would give rows the
    // wrong frequency.
    if (rows.size() != mhz.size())
        throw std::runtime_error("the refinement asked for " + std::to_string(mhz.size()) + " frequencies and got " +
                                 std::to_string(rows.size()));
    for (std::size_t k = 0; k < rows.size(); ++k) {
        SweepPoint& p = rows[k];
        p.mhz = mhz[k];  // as asked: the engine prints it to five digits
        p.refined = true;
        a.points.push_back(std::move(p));
    }
    // Restores the frequency order that step_neighbour, band_mean and the next refinement round
    // rely on.
    std::stable_sort(a.points.begin(), a.points.end(),
                     [](const SweepPoint& p, const SweepPoint& q) { return p.mhz < q.mhz; });
    a.engine_frequencies += static_cast<int>(mhz.size());
}

// Expects the plain rows in a.points. Every round chooses from the rows merged so far, and the
// loop ends when no more frequencies are proposed. The runner must return its rows in the order
// asked.
void refine_sweep(const NecModel& m, Analysis& a, const PointRunner& run) {
    a.engine_frequencies = m.points;
    for (;;) {
        const std::vector<double> mhz = next_refinement(m, a);
        if (mhz.empty()) break;
        add_refined_rows(a, mhz, run(mhz));
    }
}

PatternCut pattern_cut(const FrequencyBlock& b, double mhz, bool elevation) {
    PatternCut cut;
    cut.mhz = mhz;
    cut.elevation = elevation;
    std::vector<std::pair<double, double>> rows;  // angle, gain
    for (const PatternPoint& p : b.pattern) {
        if (!elevation) {
            if (std::abs(p.theta - 90) < 1e-6) rows.push_back({p.phi, p.total_dbi});
        } else if (std::abs(p.phi) < 1e-6) {
            // Theta is measured from the zenith, elevation from the front horizon over the top to
            // the rear. Theta 60 becomes 30 degrees at phi 0 and 150 at phi 180; the zenith itself
            // is taken from phi 0 alone, so that it appears once.
            rows.push_back({90 - p.theta, p.total_dbi});
        } else if (std::abs(p.phi - 180) < 1e-6 && p.theta > 1e-6) {
            rows.push_back({90 + p.theta, p.total_dbi});
        }
    }
    // Sorts by angle, as the rear half arrives with its angles in falling order when theta rises.
    std::stable_sort(rows.begin(), rows.end());
    double best = no_radiation;
    for (const auto& [angle, gain] : rows) {
        cut.angle_deg.push_back(angle);
        cut.gain_dbi.push_back(gain);
        // The take-off angle is sought in the forward half up to the zenith. Of equal maxima the
        // lowest angle wins, and with no gain above no_radiation it stays unset.
        if (elevation && angle <= 90 && gain > best) {
            best = gain;
            cut.takeoff_deg = angle;
        }
    }
    return cut;
}

namespace {

// The positions in tasks are the agreement between extra_runs, which fills them, and
// read_extra_runs, which finds the outputs by them; -1 means that the runs were not asked for.
struct ExtraRuns {
    std::vector<EngineTask> tasks;
    int convergence = -1;  // the task of the doubled model; the plain one follows it
    int patterns = -1;     // the first pattern task: per frequency azimuth, then elevation over ground
    std::vector<double> pattern_mhz;
};

ExtraRuns extra_runs(const NecModel& m, double centre, const AnalysisOptions& o) {
    ExtraRuns x;
    if (o.convergence) {
        const NecModel doubled = with_doubled_segments(m);
        x.convergence = static_cast<int>(x.tasks.size());
        x.tasks.push_back({deck_structure(doubled) + deck_sweep(doubled, 1, centre, 0) + "EN\n", 1});
        x.tasks.push_back({deck_structure(m) + deck_sweep(m, 1, centre, 0) + "EN\n", 1});
    }
    if (o.patterns) {
        x.patterns = static_cast<int>(x.tasks.size());
        // Lowest, centre and highest frequency. Over ground with convergence asked for, tasks 0
        // and 1 are the convergence pair and 2 to 7 the patterns; in free space the patterns are 2
        // to 4.
        x.pattern_mhz = {m.f_low, centre, m.f_high};
        // The azimuth cut is made in free space even for a model over ground; the elevation cut
        // keeps the ground.
        const std::string free_space = deck_structure(in_free_space(m));
        const std::string structure = deck_structure(m);
        for (double f : x.pattern_mhz) {
            x.tasks.push_back({free_space + deck_azimuth_cut(f) + "EN\n", 1});
            if (m.ground) x.tasks.push_back({structure + deck_elevation_cut(f) + "EN\n", 1});
        }
    }
    return x;
}

// The one block of an output for one frequency, accepted as every output is.
FrequencyBlock only_block(const std::string& output, double mhz) {
    const std::vector<FrequencyBlock> blocks = parse_nec_output(output);
    check_engine_output(blocks, {mhz});
    return blocks.front();
}

void read_extra_runs(const NecModel& m, const ExtraRuns& x, const std::vector<std::string>& outputs, Analysis& a) {
    if (x.convergence >= 0) {
        const double centre = a.average_gain_mhz;
        const SweepPoint doubled =
            sweep_point(only_block(outputs[static_cast<std::size_t>(x.convergence)], centre), centre, a.swr_ref);
        const SweepPoint plain =
            sweep_point(only_block(outputs[static_cast<std::size_t>(x.convergence) + 1], centre), centre, a.swr_ref);
        Convergence c;
        c.mhz = centre;
        // The change is relative to the plain model: 48 ohm becoming 49.2 is 2.5 %. A plain
        // resistance of zero gives 0 instead of a division by zero.
        c.r_change_pct = plain.r != 0 ? 100 * std::abs(doubled.r - plain.r) / std::abs(plain.r) : 0;
        c.gain_change_db = std::abs(doubled.gain_dbi - plain.gain_dbi);
        a.convergence = c;
    }
    if (x.patterns >= 0) {
        // Walks the outputs in the order in which extra_runs queued them; the ground test must be
        // the same in both places or the cuts would be mixed up.
        std::size_t k = static_cast<std::size_t>(x.patterns);
        for (double f : x.pattern_mhz) {
            a.patterns.push_back(pattern_cut(only_block(outputs[k++], f), f, false));
            if (m.ground) a.patterns.push_back(pattern_cut(only_block(outputs[k++], f), f, true));
        }
    }
}

}  // namespace

Analysis run_analysis(const NecModel& m, int jobs, double swr_ref, bool progress, const AnalysisOptions& o) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    const double self_before = cpu_seconds(RUSAGE_SELF);
    const double children_before = cpu_seconds(RUSAGE_CHILDREN);
    const SweepPlan plan = plan_sweep(m);
    // The extra runs first: the doubled model is the costliest task of all.
    // Each sweep deck is made when its process starts and each sweep output
    // parsed as it comes, its text dropped; the few extra runs' outputs are
    // kept until they are read.
    const ExtraRuns extra = extra_runs(m, plan.centre_mhz, o);
    // In the joint batch, task k below extras is an extra run, and any other is sweep deck k -
    // extras.
    const std::size_t extras = extra.tasks.size();
    const std::size_t count = extras + plan.indices.size();
    int units = 0;
    for (const EngineTask& task : extra.tasks) units += task.units;
    for (const std::vector<int>& idx : plan.indices) units += static_cast<int>(idx.size());
    std::vector<std::string> extra_outputs(extras);
    std::vector<std::vector<FrequencyBlock>> parsed(plan.indices.size());
    const int used_jobs = std::max(1, std::min(jobs, static_cast<int>(count)));
    const auto sweep_start = clock::now();
    run_engine(
        count, units,
        [&](std::size_t k) {
            if (k < extras) return extra.tasks[k];
            return EngineTask{plan_deck(m, plan, k - extras), static_cast<int>(plan.indices[k - extras].size())};
        },
        [&](std::size_t k, std::string&& output) {
            if (k < extras) extra_outputs[k] = std::move(output);
            else parsed[k - extras] = parse_nec_output(output);
        },
        used_jobs, progress);
    double engine_seconds = std::chrono::duration<double>(clock::now() - sweep_start).count();
    // Must come before read_extra_runs, which takes the centre frequency and the SWR reference
    // from the Analysis and adds to it.
    Analysis a = analyse_outputs(m, plan, parsed, swr_ref);
    parsed.clear();
    read_extra_runs(m, extra, extra_outputs, a);
    extra_outputs.clear();
    // Runs one refinement batch and adds its time to engine_seconds, so the total covers the first
    // batch and every round. The job count is limited anew, since a round may hold fewer tasks
    // than the sweep.
    auto run_tasks = [&](const std::vector<EngineTask>& batch) {
        const auto engine_start = clock::now();
        const int n = std::max(1, std::min(jobs, static_cast<int>(batch.size())));
        std::vector<std::string> out = run_engine(batch, n, progress);
        engine_seconds += std::chrono::duration<double>(clock::now() - engine_start).count();
        return out;
    };
    if (o.refine) {
        // Built once, as the geometry is the same for each refined frequency.
        const std::string structure = deck_structure(m);
        refine_sweep(m, a, [&](const std::vector<double>& mhz) {
            std::vector<EngineTask> batch;
            for (double f : mhz) batch.push_back({structure + deck_sweep(m, 1, f, 0) + "EN\n", 1});
            const std::vector<std::string> out = run_tasks(batch);
            std::vector<SweepPoint> rows;
            for (std::size_t k = 0; k < mhz.size(); ++k)
                rows.push_back(sweep_point(only_block(out[k], mhz[k]), mhz[k], swr_ref));
            return rows;
        });
    }
    // Needed after refinement, because analyse_outputs judged the plain rows alone.
    finish_analysis(m, a);
    // The count used for the first batch; refinement rounds may have used another.
    a.jobs = used_jobs;
    a.engine_seconds = engine_seconds;
    // Read after the last round, so that the refinement's engine processes are included.
    a.engine_cpu_seconds = cpu_seconds(RUSAGE_CHILDREN) - children_before;
    a.own_cpu_seconds = cpu_seconds(RUSAGE_SELF) - self_before;
    a.total_seconds = std::chrono::duration<double>(clock::now() - start).count();
    return a;
}

std::string analysis_table(const Analysis& a) {
    std::string out = "      MHz       R ohm      X ohm     SWR  Gain dBi   F/B dB\n";
    int refined = 0;
    for (const SweepPoint& p : a.points) {
        char line[160];
        // Four decimals, since refined rows may lie closer together than three would show; the
        // plus sign takes a column that plain rows fill with a space.
        std::snprintf(line, sizeof line, "%9.4f%s %10.2f %10.2f %7.2f %9.2f %8.2f", p.mhz, p.refined ? "+" : " ", p.r,
                      p.x, p.swr, p.gain_dbi, p.fb_db);
        out += line;
        refined += p.refined ? 1 : 0;
        if (!p.anomalies.empty()) {
            out += "  <-";
            for (std::size_t k = 0; k < p.anomalies.size(); ++k) out += (k ? ", " : " ") + p.anomalies[k];
        }
        out += "\n";
    }
    if (refined > 0)
        out += "+ refined: " + std::to_string(refined) + (refined == 1 ? " frequency" : " frequencies") +
               " added between the plain sweep's rows where the curves turn\n";
    return out;
}

std::string analysis_summary(const NecModel& m, const Analysis& a) {
    std::string out;
    auto stats = [&](double SweepPoint::*field, const char* name, const char* unit) {
        // Finds rows, not just values, so that the frequency of each extreme can be printed. The
        // mean is band_mean's weighted one, in step with a.mean_r.
        const auto [lo, hi] =
            std::minmax_element(a.points.begin(), a.points.end(),
                                [field](const SweepPoint& p, const SweepPoint& q) { return p.*field < q.*field; });
        const std::string u = std::string(" ") + unit;
        out += std::string(name) + "least " + fixed((*lo).*field, 2) + u + " at " + fixed(lo->mhz, 3) + " MHz, mean " +
               fixed(band_mean(a.points, field), 2) + u + ", largest " + fixed((*hi).*field, 2) + u + " at " +
               fixed(hi->mhz, 3) + " MHz\n";
    };
    out += "SWR <= 2 (against " + fixed(a.swr_ref, 1) + " ohm): " + band_text(a.points) + "\n";
    stats(&SweepPoint::gain_dbi, "Gain:         ", "dBi");
    stats(&SweepPoint::fb_db, "F/B:          ", "dB");
    std::string takeoff;
    // Azimuth cuts carry no take-off angle, so in free space the line is left out.
    for (const PatternCut& c : a.patterns)
        if (c.elevation && c.takeoff_deg)
            takeoff += (takeoff.empty() ? "" : ", ") + fixed(*c.takeoff_deg, 0) + " deg at " + fixed(c.mhz, 3) + " MHz";
    if (!takeoff.empty()) out += "Take-off:     " + takeoff + " (the main lobe's elevation over ground)\n";
    out += "Engine:       " + std::to_string(a.engine_frequencies) + " sweep frequencies (" + std::to_string(m.points) +
           " plain, " + std::to_string(a.engine_frequencies - m.points) + " refined)\n";
    out += "\nChecks:\n" + checks_text(a.checks);
    return out;
}

std::string analysis_csv(const Analysis& a) {
    std::string out = "mhz,r_ohm,x_ohm,swr,gain_dbi,fb_db,refined\n";
    for (const SweepPoint& p : a.points) {
        // The last column is 1 for a refined row and 0 for a plain one, so a reader can recover
        // the even sweep.
        char line[200];
        std::snprintf(line, sizeof line, "%.6f,%.5g,%.5g,%.4f,%.2f,%.2f,%d\n", p.mhz, p.r, p.x, p.swr, p.gain_dbi,
                      p.fb_db, p.refined ? 1 : 0);
        out += line;
    }
    return out;
}

}  // namespace lpda::model
