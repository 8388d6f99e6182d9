// The sweep's plan, its results put together, the checks and the reports.
#include "model/analysis.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <stdexcept>

#include <sys/resource.h>

#include "console/numbers/number_format.h"
#include "model/engine_run.h"

namespace lpda::model {

namespace {

// Turns an antenna model into a frequency sweep run by a separate engine, and condenses the
// engine's output into figures, warnings and text reports. plan_sweep lays out the decks,
// plan_deck writes one of them, and run_analysis hands them to run_engine and passes the parsed
// blocks to analyse_outputs. That checks the blocks, fills one SweepPoint per frequency and has
// mark_anomalies judge the rows. The position k ties it all together: deck k, plan.indices[k] and
// parsed[k] belong to each other. The report functions work from the finished Analysis alone, plus
// the model for the summary.
constexpr double no_radiation = -999.0;  // the engine's -999.99 and below

std::string fixed(double v, int decimals) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

// Adds user and system time. RUSAGE_CHILDREN covers child processes that have ended and been
// waited for, so it is read after the engine runs; both counters are running totals, and callers
// subtract an earlier reading.
double cpu_seconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Compares rows by position, so the points must be in frequency order and evenly spaced. The texts
// are appended to whatever a row already holds.
void mark_anomalies(std::vector<SweepPoint>& p) {
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i].fb_db < 8) p[i].anomalies.push_back("F/B < 8 dB");
        // A dip lies more than 1 dB below both neighbours: 7.0 between 8.5 and 8.2 counts, since
        // 8.0 is below 8.2. The first and last rows lack a neighbour and cannot be dips.
        if (i > 0 && i + 1 < n && p[i].gain_dbi + 1 < std::min(p[i - 1].gain_dbi, p[i + 1].gain_dbi))
            p[i].anomalies.push_back("gain dip");
        // A spike: SWR above 2, the highest of its neighbourhood, and well
        // above the lowest of its neighbours two points either side.
        if (p[i].swr > 2 && n >= 3) {
            // The window is cut off at the ends of the table; the test on i also keeps the
            // unsigned subtraction from wrapping.
            const std::size_t lo = i >= 2 ? i - 2 : 0;
            const std::size_t hi = std::min(n - 1, i + 2);
            double highest = 0, lowest = 1e300;
            for (std::size_t k = lo; k <= hi; ++k) {
                if (k == i) continue;
                highest = std::max(highest, p[k].swr);
                lowest = std::min(lowest, p[k].swr);
            }
            // With 2.6 among 2.0, 2.5, 2.4 and 1.9 the row is the highest and exceeds 1.9 * 1.25 =
            // 2.375, so it is a spike. Equal peaks are both marked because the first test allows
            // equality.
            if (p[i].swr >= highest && p[i].swr > lowest * 1.25) p[i].anomalies.push_back("SWR spike");
        }
    }
}

// Joins neighbouring rows with SWR up to and including 2 into ranges. SWR 1.8, 1.9, 2.4 and 1.5 at
// 14, 15, 16 and 17 MHz gives "14.000 to 15.000 MHz, 17.000 MHz".
std::string band_text(const std::vector<SweepPoint>& p) {
    std::string text;
    std::size_t i = 0;
    int ranges = 0;
    while (i < p.size()) {
        if (p[i].swr > 2) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j + 1 < p.size() && p[j + 1].swr <= 2) ++j;
        if (ranges++ > 0) text += ", ";
        text += fixed(p[i].mhz, 3) + (j > i ? " to " + fixed(p[j].mhz, 3) : std::string()) + " MHz";
        i = j + 1;
    }
    if (ranges == 0) return "none (SWR above 2 at every frequency)";
    std::size_t within = 0;
    for (const SweepPoint& s : p) within += s.swr <= 2 ? 1 : 0;
    if (within == p.size()) text += " (the whole band)";
    return text;
}

}  // namespace

// Goes through the size of the reflection coefficient. For 100 ohm against 50 it is 50 / 150 =
// 1/3, and the SWR is (4/3) / (2/3) = 2.
double swr_of(double r, double x, double r_ref) {
    const std::complex<double> z(r, x);
    const double gamma = std::abs((z - r_ref) / (z + r_ref));
    // Written as a negation so that NaN is caught too. A coefficient of 1 or more, as a negative
    // resistance gives, would otherwise divide by zero or turn the SWR negative.
    if (!(gamma < 1)) return INFINITY;
    return (1 + gamma) / (1 - gamma);
}

// The first pass finds the strongest direction at phi 0 and remembers its theta; the second reads
// the gain at phi 180 and that same theta, not the strongest rear lobe. With 8.2 dBi forward and
// -12.5 dBi behind, fb is 20.7 dB.
void forward_and_back(const std::vector<PatternPoint>& pattern, double& gain, double& fb) {
    gain = -999.99;
    double theta = 90;
    for (const PatternPoint& p : pattern)
        if (std::abs(p.phi) < 1e-6 && p.total_dbi > gain) {
            gain = p.total_dbi;
            theta = p.theta;
        }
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
        // The average-gain deck takes position 0 with an empty index list, as it yields no sweep
        // row. Three points in free space give {}, {0}, {1}, {2}; over ground the list starts at
        // {0}.
        plan.average_deck = 0;
        plan.indices.emplace_back();
    }
    // One deck per frequency lets the engine processes share the sweep between them.
    for (int i = 0; i < m.points; ++i) plan.indices.push_back({i});
    return plan;
}

std::string plan_deck(const NecModel& m, const SweepPlan& plan, std::size_t k) {
    // This test must come first: the average-gain deck has no indices, and front() on its empty
    // list would be undefined.
    if (static_cast<int>(k) == plan.average_deck) return plan.structure + deck_average_gain(plan.centre_mhz) + "EN\n";
    return plan.structure + deck_sweep(m, 1, m.f_low + plan.indices.at(k).front() * m.step, 0) + "EN\n";
}

// The frequencies expected in the output of deck k, in order, for check_engine_output to compare
// with the blocks.
std::vector<double> plan_mhz(const NecModel& m, const SweepPlan& plan, std::size_t k) {
    std::vector<double> mhz;
    for (int i : plan.indices.at(k)) mhz.push_back(m.f_low + i * m.step);
    if (static_cast<int>(k) == plan.average_deck) mhz.push_back(plan.centre_mhz);
    return mhz;
}

// For outputs held as text; it parses them in plan order and goes on to the other overload. A
// missing output makes at() throw.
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
    // Sized beforehand because rows are stored by sweep index, not appended.
    a.points.resize(static_cast<std::size_t>(m.points));
    // A feeder joining n elements has n - 1 lines between them.
    a.feeder_lines = static_cast<int>(m.elements.size()) - 1;
    a.average_gain_mhz = plan.centre_mhz;
    for (std::size_t k = 0; k < plan.indices.size(); ++k) {
        const std::vector<FrequencyBlock>& blocks = parsed.at(k);
        const std::vector<int>& idx = plan.indices[k];
        const bool with_average = static_cast<int>(k) == plan.average_deck;
        // Comes before the blocks are indexed below, since the loop takes blocks[j] to be the
        // frequency of idx[j].
        check_engine_output(blocks, plan_mhz(m, plan, k), with_average);
        for (std::size_t j = 0; j < idx.size(); ++j) {
            const FrequencyBlock& b = blocks[j];
            SweepPoint& p = a.points[static_cast<std::size_t>(idx[j])];
            p.mhz = m.f_low + idx[j] * m.step;
            p.r = b.r;
            p.x = b.x;
            p.swr = swr_of(b.r, b.x, swr_ref);
            forward_and_back(b.pattern, p.gain_dbi, p.fb_db);
            // The feeder lines as the engine read them, at the first frequency.
            if (idx[j] == 0) {
                for (const NetworkLine& line : b.lines) {
                    // Elements carry the tags up to feeder_lines + 1. With 12 elements there are
                    // 11 feeder lines, and a line that ends at tag 13 is left out of the count.
                    const bool feeder = line.from_tag <= a.feeder_lines + 1 && line.to_tag <= a.feeder_lines + 1;
                    if (feeder && line.crossed) ++a.crossed_lines;
                }
            }
        }
        if (with_average) a.average_gain = blocks.back().average_gain;
    }
    double sum_r = 0;
    for (const SweepPoint& p : a.points) sum_r += p.r;
    a.mean_r = a.points.empty() ? 0 : sum_r / static_cast<double>(a.points.size());
    mark_anomalies(a.points);
    return a;
}

// Takes the readings of clock and CPU time first, so that the differences at the end cover this
// run alone.
Analysis run_analysis(const NecModel& m, int jobs, double swr_ref, bool progress) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    const double self_before = cpu_seconds(RUSAGE_SELF);
    const double children_before = cpu_seconds(RUSAGE_CHILDREN);
    const SweepPlan plan = plan_sweep(m);
    const std::size_t count = plan.indices.size();
    int units = 0;
    // Counts sweep frequencies; the average-gain deck adds nothing.
    for (const std::vector<int>& idx : plan.indices) units += static_cast<int>(idx.size());
    // Each deck is made when its process starts and each output parsed as
    // it comes, its text dropped.
    std::vector<std::vector<FrequencyBlock>> parsed(count);
    const auto engine_start = clock::now();
    // At least one job, and no more than there are decks.
    jobs = std::max(1, std::min(jobs, static_cast<int>(count)));
    // The first callback makes the deck for position k, the second stores its result under the
    // same k, so the order in which processes finish does not matter.
    run_engine(
        count, units,
        [&](std::size_t k) {
            return EngineTask{plan_deck(m, plan, k), static_cast<int>(plan.indices[k].size())};
        },
        [&](std::size_t k, std::string&& output) { parsed[k] = parse_nec_output(output); }, jobs, progress);
    const auto engine_end = clock::now();
    Analysis a = analyse_outputs(m, plan, parsed, swr_ref);
    a.jobs = jobs;
    a.engine_seconds = std::chrono::duration<double>(engine_end - engine_start).count();
    a.engine_cpu_seconds = cpu_seconds(RUSAGE_CHILDREN) - children_before;
    a.own_cpu_seconds = cpu_seconds(RUSAGE_SELF) - self_before;
    a.total_seconds = std::chrono::duration<double>(clock::now() - start).count();
    return a;
}

std::string analysis_table(const Analysis& a) {
    std::string out = "     MHz      R ohm      X ohm     SWR  Gain dBi   F/B dB\n";
    for (const SweepPoint& p : a.points) {
        char line[160];
        std::snprintf(line, sizeof line, "%8.3f %10.2f %10.2f %7.2f %9.2f %8.2f", p.mhz, p.r, p.x, p.swr, p.gain_dbi,
                      p.fb_db);
        out += line;
        if (!p.anomalies.empty()) {
            out += "  <-";
            // The first text follows a space, the later ones a comma.
            for (std::size_t k = 0; k < p.anomalies.size(); ++k) out += (k ? ", " : " ") + p.anomalies[k];
        }
        out += "\n";
    }
    return out;
}

std::string analysis_summary(const NecModel& m, const Analysis& a) {
    std::string out;
    // The field is a pointer to member, so one lambda serves both gain and F/B. It appends its
    // line straight to out.
    auto stats = [&](double SweepPoint::*field, const char* name, const char* unit) {
        double lo = 1e300, hi = -1e300, sum = 0;
        for (const SweepPoint& p : a.points) {
            lo = std::min(lo, p.*field);
            hi = std::max(hi, p.*field);
            sum += p.*field;
        }
        out += std::string(name) + "least " + fixed(lo, 2) + ", mean " +
               fixed(sum / static_cast<double>(a.points.size()), 2) + ", largest " + fixed(hi, 2) + " " + unit + "\n";
    };
    out += "SWR <= 2 (against " + fixed(a.swr_ref, 1) + " ohm): " + band_text(a.points) + "\n";
    stats(&SweepPoint::gain_dbi, "Gain:         ", "dBi");
    stats(&SweepPoint::fb_db, "F/B:          ", "dB");
    out += "\nChecks:\n";
    if (a.crossed_lines == a.feeder_lines)
        out += "  ok    feeder: the engine reports all " + std::to_string(a.feeder_lines) +
               " lines between the elements CROSSED\n";
    else
        out += "  FAIL  feeder: the engine reports " + std::to_string(a.crossed_lines) + " of " +
               std::to_string(a.feeder_lines) +
               " lines between the elements crossed; an LPDA feeder must be transposed\n";
    // A negative F/B means that the gain behind exceeds the gain in front.
    int backwards = 0;
    for (const SweepPoint& p : a.points) backwards += p.fb_db < 0 ? 1 : 0;
    if (backwards == 0)
        out += "  ok    direction: the main beam points forward (towards the short elements) at every frequency\n";
    else
        out += "  FAIL  direction: more gain backwards than forwards at " + std::to_string(backwards) + " of " +
               std::to_string(a.points.size()) + " frequencies\n";
    if (a.average_gain) {
        // The average gain is a plain ratio, not dB: 0.93 passes, 1.12 fails.
        const bool close = std::abs(*a.average_gain - 1) <= 0.1;
        out += std::string(close ? "  ok    " : "  FAIL  ") + "average gain: " + fixed(*a.average_gain, 3) + " at " +
               fixed(a.average_gain_mhz, 3) +
               " MHz over the full sphere (a sound lossless model in free space gives close to 1)\n";
    } else if (m.ground) {
        out += "  --    average gain: not tested over ground (the test holds for a lossless model in free space)\n";
    } else {
        out += "  FAIL  average gain: the engine gave no average gain\n";
    }
    // A mean of 42.5 ohm against an R0 of 50 gives 0.85, which is typical. An R0 of zero or less
    // gives ratio 0, and a value out of range earns a note, not a FAIL.
    const double ratio = a.r0 > 0 ? a.mean_r / a.r0 : 0;
    const bool typical = ratio >= 0.7 && ratio <= 1.0;
    out += std::string(typical ? "  ok    " : "  note  ") + "feed resistance: mean R " + fixed(a.mean_r, 1) +
           " ohm = " + fixed(ratio, 2) + " of the feeder match's R0 " + fixed(a.r0, 1) +
           " ohm (NEC typically gives 0.8 to 0.9 of it)\n";
    int anomalous = 0;
    for (const SweepPoint& p : a.points) anomalous += p.anomalies.empty() ? 0 : 1;
    if (anomalous == 0) {
        out += "  ok    anomalies: none (F/B below 8 dB, gain dips over 1 dB, SWR spikes)\n";
    } else {
        out += "  WARN  anomalies at " + std::to_string(anomalous) +
               (anomalous == 1 ? " frequency:\n" : " frequencies:\n");
        for (const SweepPoint& p : a.points) {
            if (p.anomalies.empty()) continue;
            out += "          " + fixed(p.mhz, 3) + " MHz:";
            for (std::size_t k = 0; k < p.anomalies.size(); ++k) out += (k ? ", " : " ") + p.anomalies[k];
            out += " (SWR " + fixed(p.swr, 2) + ", gain " + fixed(p.gain_dbi, 2) + " dBi, F/B " + fixed(p.fb_db, 2) +
                   " dB)\n";
        }
    }
    return out;
}

// Holds the figures alone; the anomaly texts stay in the table and the summary.
std::string analysis_csv(const Analysis& a) {
    std::string out = "mhz,r_ohm,x_ohm,swr,gain_dbi,fb_db\n";
    for (const SweepPoint& p : a.points) {
        char line[200];
        std::snprintf(line, sizeof line, "%.4f,%.5g,%.5g,%.4f,%.2f,%.2f\n", p.mhz, p.r, p.x, p.swr, p.gain_dbi,
                      p.fb_db);
        out += line;
    }
    return out;
}

}  // namespace lpda::model
