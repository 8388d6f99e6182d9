// The checks of an analysis, and their text.
#include "model/analysis/checks.h"

#include "model/analysis/fixed.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lpda::model {

namespace {

// A run of a single row has equal ends and gives one figure instead of a range. The unit is left
// to the caller.
std::string range_text(const FrequencyRange& r) {
    return r.high > r.low ? fixed(r.low, 3) + " to " + fixed(r.high, 3) : fixed(r.low, 3);
}

// Writes the unit once, after the last range. An empty list would leave a bare " MHz", so both
// callers handle that case before they come here.
std::string ranges_text(const std::vector<FrequencyRange>& ranges) {
    std::string text;
    for (std::size_t k = 0; k < ranges.size(); ++k) text += (k ? ", " : "") + range_text(ranges[k]);
    return text + " MHz";
}

// The runs of consecutive rows for which `in` holds.
template <class Pred>
std::vector<std::pair<std::size_t, std::size_t>> runs(const std::vector<SweepPoint>& t, Pred in) {
    // Pairs of first and last index, both inclusive, so a run holds j - i + 1 rows. If rows 2, 3,
    // 4 and 7 match, the result is {2, 4} and {7, 7}.
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (!in(t[i])) continue;
        std::size_t j = i;
        while (j + 1 < t.size() && in(t[j + 1])) ++j;
        out.push_back({i, j});
        // The loop's own increment then goes on at j + 1, so no row lands in two runs.
        i = j;
    }
    return out;
}

// Compares two counts only, so any difference between them fails, and a failure here is enough to
// make checks_exit_status return 3.
Check feeder_check(const Analysis& a) {
    Check c;
    c.name = "feeder";
    if (a.crossed_lines == a.feeder_lines) {
        c.text = "the engine reports all " + std::to_string(a.feeder_lines) + " lines between the elements CROSSED";
    } else {
        c.level = CheckLevel::fail;
        c.text = "the engine reports " + std::to_string(a.crossed_lines) + " of " + std::to_string(a.feeder_lines) +
                 " lines between the elements crossed; an LPDA feeder must be transposed";
    }
    return c;
}

// Needs at least one row, because the least F/B is read whatever the outcome; make_checks sees to
// that. An F/B of exactly 0 dB does not count as backwards.
Check direction_check(const Analysis& a) {
    Check c;
    c.name = "direction";
    const auto least = std::min_element(a.points.begin(), a.points.end(),
                                        [](const SweepPoint& p, const SweepPoint& q) { return p.fb_db < q.fb_db; });
    const std::string least_text = "least F/B " + fixed(least->fb_db, 2) + " dB at " + fixed(least->mhz, 3) + " MHz";
    const auto backwards = runs(a.points, [](const SweepPoint& p) { return p.fb_db < 0; });
    if (backwards.empty()) {
        c.text = "the main beam points forward (towards the short elements) at every frequency (" + least_text + ")";
        return c;
    }
    int count = 0;
    std::vector<FrequencyRange> where;
    for (const auto& [i, j] : backwards) {
        // Counts table rows, refined ones included, while the ranges collected beside it run from
        // the first to the last bad row without interpolation.
        count += static_cast<int>(j - i + 1);
        where.push_back({a.points[i].mhz, a.points[j].mhz});
    }
    c.level = CheckLevel::fail;
    c.text = "more gain backwards than forwards at " + std::to_string(count) + " of " +
             std::to_string(a.points.size()) + " frequencies, " + ranges_text(where) + " (" + least_text + ")";
    return c;
}

// Judges the share of the band in MHz, not in rows, so refined rows crowded around a spike do not
// weigh more than the width they cover. The rows must be in frequency order and there must be at
// least one.
Check swr_check(const Analysis& a) {
    Check c;
    c.name = "SWR";
    const std::vector<FrequencyRange> within = swr_within(a.points, 2);
    const double band = a.points.back().mhz - a.points.front().mhz;
    double covered = 0;
    for (const FrequencyRange& r : within) covered += r.high - r.low;
    const double fraction = band > 0 ? covered / band : 0;
    const auto [least, largest] = std::minmax_element(
        a.points.begin(), a.points.end(), [](const SweepPoint& p, const SweepPoint& q) { return p.swr < q.swr; });
    c.text = "<= 2 against " + fixed(a.swr_ref, 1) + " ohm over " + fixed(100 * fraction, 1) + " % of " +
             fixed(a.points.front().mhz, 3) + " to " + fixed(a.points.back().mhz, 3) + " MHz";
    // The ranges are listed only for partial coverage; at full coverage they would just repeat the
    // band's ends.
    if (within.empty()) c.text += " (above 2 at every frequency)";
    else if (fraction < 1) c.text += " (" + ranges_text(within) + ")";
    c.text += "; least " + fixed(least->swr, 2) + " at " + fixed(least->mhz, 3) + ", largest " +
              fixed(largest->swr, 2) + " at " + fixed(largest->mhz, 3) + " MHz";
    // Too little coverage is tested first, since it also implies rows above 2 and would otherwise
    // pass as a mere warning. The warning is for a band that is covered well enough but still has
    // a row above 2.
    if (fraction < least_swr_fraction) {
        c.level = CheckLevel::fail;
        c.text += "; a working design keeps it within 2 over at least " + fixed(100 * least_swr_fraction, 0) +
                  " % of the band";
    } else if (largest->swr > 2) {
        c.level = CheckLevel::warn;
    }
    return c;
}

// A measured value is judged whatever the ground setting. Without one, a model over ground gets a
// note, while in free space the missing figure is itself a warning.
Check average_gain_check(const NecModel& m, const Analysis& a) {
    Check c;
    c.name = "average gain";
    if (a.average_gain) {
        c.text = fixed(*a.average_gain, 3) + " at " + fixed(a.average_gain_mhz, 3) +
                 " MHz over the full sphere (a sound lossless model in free space gives close to 1)";
        // The tolerance works both ways: 0.93 passes, while 0.88 and 1.12 both warn.
        if (std::abs(*a.average_gain - 1) > 0.1) {
            c.level = CheckLevel::warn;
            c.text += "; the model is not sound (segmentation, wires too close), so its figures are in doubt";
        }
    } else if (m.ground) {
        c.level = CheckLevel::note;
        c.text = "not tested over ground (the test holds for a lossless model in free space)";
    } else {
        c.level = CheckLevel::warn;
        c.text = "the engine gave no average gain";
    }
    return c;
}

// With no positive R0 the ratio is set to 0, which avoids the division and falls outside the
// limits, so the check warns. For an R0 of 50 ohm, a mean R of 45 gives 0.9 and passes, and 60
// gives 1.2 and warns.
Check feed_resistance_check(const Analysis& a) {
    Check c;
    c.name = "feed resistance";
    const double ratio = a.r0 > 0 ? a.mean_r / a.r0 : 0;
    c.text = "mean R " + fixed(a.mean_r, 1) + " ohm over the band = " + fixed(ratio, 2) + " of the feeder match's R0 " +
             fixed(a.r0, 1) + " ohm";
    if (ratio >= 0.7 && ratio <= 1.15) {
        c.text += " (within 0.7 to 1.15 of it)";
    } else {
        c.level = CheckLevel::warn;
        c.text += " (outside 0.7 to 1.15 of it: the array does not present the R0 its feeder was designed for)";
    }
    return c;
}

// Reads the anomalies already stored in the rows, so they must be set before the checks are made.
// Neighbouring flagged rows share one detail line even when their kinds differ.
Check anomalies_check(const Analysis& a) {
    Check c;
    c.name = "anomalies";
    const auto found = runs(a.points, [](const SweepPoint& p) { return !p.anomalies.empty(); });
    if (found.empty()) {
        c.text = "none (F/B below 8 dB, gain dips over 1 dB, SWR spikes)";
        return c;
    }
    int count = 0;
    for (const auto& [i, j] : found) {
        count += static_cast<int>(j - i + 1);
        std::vector<std::string> kinds;
        // All three start at the run's first row, and the strict comparisons below keep the
        // earliest of equal rows.
        std::size_t least_fb = i, least_gain = i, largest_swr = i;
        for (std::size_t k = i; k <= j; ++k) {
            const SweepPoint& p = a.points[k];
            for (const std::string& kind : p.anomalies)
                if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
            if (p.fb_db < a.points[least_fb].fb_db) least_fb = k;
            if (p.gain_dbi < a.points[least_gain].gain_dbi) least_gain = k;
            if (p.swr > a.points[largest_swr].swr) largest_swr = k;
        }
        std::string line = range_text({a.points[i].mhz, a.points[j].mhz}) + " MHz:";
        for (std::size_t k = 0; k < kinds.size(); ++k) line += (k ? ", " : " ") + kinds[k];
        if (i == j) {
            const SweepPoint& p = a.points[i];
            line += " (SWR " + fixed(p.swr, 2) + ", gain " + fixed(p.gain_dbi, 2) + " dBi, F/B " + fixed(p.fb_db, 2) +
                    " dB)";
        } else {
            line += " (" + std::to_string(j - i + 1) + " frequencies; largest SWR " +
                    fixed(a.points[largest_swr].swr, 2) + " at " + fixed(a.points[largest_swr].mhz, 3) +
                    ", least gain " + fixed(a.points[least_gain].gain_dbi, 2) + " dBi at " +
                    fixed(a.points[least_gain].mhz, 3) + ", least F/B " + fixed(a.points[least_fb].fb_db, 2) +
                    " dB at " + fixed(a.points[least_fb].mhz, 3) + ")";
        }
        c.details.push_back(line);
    }
    c.level = CheckLevel::warn;
    // The count is of rows, not of detail lines: runs of three rows and one row give "at 4
    // frequencies".
    c.text = "at " + std::to_string(count) + (count == 1 ? " frequency" : " frequencies");
    return c;
}

Check convergence_check(const NecModel& m, const Analysis& a) {
    Check c;
    c.name = "convergence";
    if (!a.convergence) {
        c.level = CheckLevel::note;
        c.text = "not tested (--no-convergence)";
        return c;
    }
    const Convergence& v = *a.convergence;
    c.text = "twice the segments at " + fixed(v.mhz, 3) + " MHz move R by " + fixed(v.r_change_pct, 1) +
             " % and the forward gain by " + fixed(v.gain_change_db, 2) + " dB";
    // Either figure alone is enough to raise the level. R moving 1 % with the gain moving 0.3 dB
    // gives a note; R moving exactly 5 % is still a note, and anything more warns.
    if (v.r_change_pct > 5 || v.gain_change_db > 0.5) {
        c.level = CheckLevel::warn;
        c.text += ": the model is not converged; raise --segments-per-wavelength (now " +
                  std::to_string(m.segments_per_wavelength) + ")";
    } else if (v.r_change_pct >= 2 || v.gain_change_db >= 0.2) {
        c.level = CheckLevel::note;
        c.text +=
            " (over 2 % or 0.2 dB: a finer model may move the figures that much; "
            "--segments-per-wavelength, now " +
            std::to_string(m.segments_per_wavelength) + ")";
    }
    return c;
}

}  // namespace

// Takes rows in frequency order and interpolates each edge. With SWR 1.8 at 14.0 MHz and 2.2 at
// 14.2, a limit of 2 is met at 14.0 + 0.2 / 0.4 * 0.2 = 14.1 MHz.
std::vector<FrequencyRange> swr_within(const std::vector<SweepPoint>& t, double limit) {
    std::vector<FrequencyRange> out;
    // Where the straight line between rows i and i+1 meets the limit.
    auto edge = [&](std::size_t i) {
        const SweepPoint& a = t[i];
        const SweepPoint& b = t[i + 1];
        // No line can be drawn to an infinite SWR, so the range stops at the finite row. Otherwise
        // one row is within the limit and the other above it, so the divisor below is never zero.
        if (!std::isfinite(a.swr)) return b.mhz;
        if (!std::isfinite(b.swr)) return a.mhz;
        return a.mhz + (limit - a.swr) / (b.swr - a.swr) * (b.mhz - a.mhz);
    };
    for (const auto& [i, j] : runs(t, [limit](const SweepPoint& p) { return p.swr <= limit; })) {
        // A range reaches past its own rows towards the rejected neighbours, so even a lone good
        // row has a width; at the table's ends it stops at the row itself.
        const double low = i > 0 ? edge(i - 1) : t[i].mhz;
        const double high = j + 1 < t.size() ? edge(j) : t[j].mhz;
        out.push_back({low, high});
    }
    return out;
}

// The order here is the order of the report. An empty table gives no checks, because several of
// them read the first, last or least row.
std::vector<Check> make_checks(const NecModel& m, const Analysis& a) {
    std::vector<Check> checks;
    if (a.points.empty()) return checks;
    checks.push_back(feeder_check(a));
    checks.push_back(direction_check(a));
    checks.push_back(swr_check(a));
    checks.push_back(average_gain_check(m, a));
    checks.push_back(feed_resistance_check(a));
    checks.push_back(anomalies_check(a));
    checks.push_back(convergence_check(m, a));
    // The model's own warnings come last and at warn level, so they show in the report without
    // changing the exit status.
    for (const std::string& w : m.warnings) checks.push_back({CheckLevel::warn, "model", w, {}});
    return checks;
}

// Relies on CheckLevel being declared from mildest to most severe; a new level must be inserted at
// its place in that order. An empty list gives ok.
CheckLevel worst_level(const std::vector<Check>& checks) {
    CheckLevel worst = CheckLevel::ok;
    for (const Check& c : checks) worst = std::max(worst, c.level);
    return worst;
}

// Only a failure gives a nonzero status; notes and warnings leave it at 0.
int checks_exit_status(const std::vector<Check>& checks) { return worst_level(checks) == CheckLevel::fail ? 3 : 0; }

const char* level_name(CheckLevel level) {
    switch (level) {
        case CheckLevel::ok: return "ok";
        case CheckLevel::note: return "note";
        case CheckLevel::warn: return "WARN";
        case CheckLevel::fail: return "FAIL";
    }
    // Reached only by a value outside the enumerators. As the switch has no default, a compiler
    // can point out a level added to the enum but not here.
    return "?";
}

std::string checks_text(const std::vector<Check>& checks) {
    std::string out;
    for (const Check& c : checks) {
        // Two spaces and a name padded to six make eight characters, so the check names line up as
        // long as no level name exceeds six. Detail lines are indented by ten, two further than
        // the names.
        char head[16];
        std::snprintf(head, sizeof head, "  %-6s", level_name(c.level));
        out += head + c.name + ": " + c.text + "\n";
        for (const std::string& d : c.details) out += "          " + d + "\n";
    }
    return out;
}

}  // namespace lpda::model
