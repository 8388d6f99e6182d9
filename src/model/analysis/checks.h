// The checks of an analysis: what a careful modeller reads from the sweep,
// each a result with its level and figures. The text report, the page and
// the exit status all come from this list.
//   FAIL  the design will not work as built: the SWR <= 2 over less than 75 %
//         of the band, more gain backwards than forwards at any frequency, a
//         feeder line not crossed;
//   WARN  doubtful: the SWR above 2 somewhere, the mean R outside 0.7 to 1.15
//         of R0, anomalies, a model not converged or not sound, every warning
//         of the model itself;
//   note  a figure worth knowing that does not put the design in doubt.
#pragma once

#include <string>
#include <vector>

#include "model/analysis/analysis.h"
#include "model/nec/nec_model.h"

namespace lpda::model {

// The least fraction of the band with SWR <= 2 for a design that works.
constexpr double least_swr_fraction = 0.75;

struct FrequencyRange {
    double low = 0;
    double high = 0;  // equal to low for a single frequency
};

// Where the SWR is at most `limit`, with each edge placed where the straight
// line between two rows crosses it.
std::vector<FrequencyRange> swr_within(const std::vector<SweepPoint>& table, double limit);

// The checks, in the order they are reported.
std::vector<Check> make_checks(const NecModel& m, const Analysis& a);

CheckLevel worst_level(const std::vector<Check>& checks);

// 3 when a check fails (the analysis ran; the design fails), else 0.
int checks_exit_status(const std::vector<Check>& checks);

// "ok", "note", "WARN", "FAIL".
const char* level_name(CheckLevel level);

// The checks as the report prints them, one line each, details indented.
std::string checks_text(const std::vector<Check>& checks);

}  // namespace lpda::model
