// The panels of the SVG page, each drawn inside the box it is given: the
// plots against frequency, the polar patterns, the array to scale, and the
// text blocks of the verdicts and the inputs. A panel that draws text whose
// height depends on the data says how tall it came out.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/analysis/analysis.h"
#include "model/nec/nec_model.h"
#include "model/report/svg_draw.h"

namespace lpda::model::svg {

// The stretches of frequency where SWR <= 2, their ends where the curve
// between two points crosses 2 (straight between the points). The points in
// frequency order.
std::vector<std::pair<double, double>> swr_within_two(const std::vector<SweepPoint>& points);

// The plots against frequency; the points in frequency order, refined ones
// among them.
std::string swr_plot(const std::vector<SweepPoint>& points, double swr_ref, const Box& box);
std::string impedance_plot(const std::vector<SweepPoint>& points, double swr_ref, const Box& box);
std::string gain_plot(const std::vector<SweepPoint>& points, const Box& box);
std::string fb_plot(const std::vector<SweepPoint>& points, const Box& box);

// Where the sweep runs beyond the design band: dashed lines at the band's
// edges that fall inside the plot of these points in this box; nothing
// where the sweep is the band.
std::string design_band_marks(const std::vector<SweepPoint>& points, double low_mhz, double high_mhz, const Box& box);

// A polar plot of the cuts of one kind (azimuth or elevation), in dB below
// the highest gain among them, with a legend of their frequencies under it.
// Azimuth: phi 0 (forward) to the right, counter-clockwise. Elevation: 0 the
// forward horizon (right), 90 the zenith, 180 the backward horizon (left).
// The box holds the circle and the legend; the height used is returned.
struct Drawn {
    std::string svg;
    double height = 0;
};
Drawn pattern_plot(const std::vector<PatternCut>& cuts, bool elevation, const Box& box);

// The array seen from above to scale, with the element span, the
// recommended boom and the dialog's design boom as dimension lines, and the
// feeder's cross-section beside it.
std::string array_plan(const NecModel& m, const Box& box);

// The verdicts: one line per check, its level in the text report's words,
// the details under it. Lines longer than the box are wrapped.
Drawn checks_block(const std::vector<Check>& checks, const Box& box);

// The design's inputs and the model's figures, as name and value.
Drawn inputs_block(const NecModel& m, const Analysis& a, const Box& box);

}  // namespace lpda::model::svg
