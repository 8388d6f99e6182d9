// The tolerance run's page: every trial's SWR curve over the nominal one,
// and the histograms of the three figures.
#include <algorithm>
#include <cmath>

#include "model/report/svg_draw.h"
#include "model/tolerance/tolerance_report.h"

namespace lpda::model {

namespace {

using namespace svg;

// The panel, the histograms and the right-hand margins are worked out from this width; the page's
// height follows from the layout in tolerance_svg.
constexpr double page_w = 960;
constexpr const char* trial_colour = "#7aa6d6";
constexpr const char* nominal_colour = "#c00";

// Draws the frame first, then the curves through the same FrequencyPlot, so that curves and axes
// share one scale.
std::string swr_panel(const NecModel& m, const ToleranceSettings& s, const ToleranceResult& r, Box box) {
    // Starting at 2 keeps the dashed line at SWR 2 inside the axis even when every curve stays
    // below it.
    double top = 2;
    for (const TrialFigures& t : r.trials) top = std::max(top, t.worst_swr);
    top = std::max(top, r.nominal.worst_swr);
    const bool clipped = top > 10;
    // The axis runs from 1 to the worst SWR rounded up to the next half: 2.31 gives ceil(4.62) / 2
    // = 2.5. A worst SWR of 14 gives 10, and the title then says so.
    FrequencyPlot p{box, m.f_low, m.f_high, 1, std::min(10.0, std::ceil(top * 2) / 2)};
    std::string out =
        frequency_frame(p,
                        "SWR against " + short_fig(s.swr_ref) + " ohm: " + std::to_string(r.trials.size()) +
                            " trials over the nominal" + (clipped ? ", up to 10" : ""),
                        "SWR");
    out += line(box.x, p.y(2), box.right(), p.y(2), "stroke=\"#080\" stroke-dasharray=\"6 4\"");
    auto curve = [&](const TrialFigures& t) {
        std::vector<std::pair<double, double>> pts;
        for (const auto& [mhz, swr] : t.swr_curve) pts.emplace_back(p.x(mhz), p.y(swr));
        return pts;
    };
    // SVG paints in document order, so the nominal curve has to come after the trials to lie on
    // top of them.
    for (const TrialFigures& t : r.trials)
        out += polyline(curve(t), "class=\"trial\" stroke=\"" + std::string(trial_colour) +
                                      "\" stroke-width=\"0.8\" opacity=\"0.5\"");
    out += polyline(curve(r.nominal),
                    "class=\"nominal\" stroke=\"" + std::string(nominal_colour) + "\" stroke-width=\"2.2\"");
    out += spans(box.x + 8, box.y + 16,
                 span("nominal", nominal_colour, "font-weight=\"bold\"") + span("  trials", trial_colour),
                 "font-size=\"12\" font-family=\"sans-serif\"");
    return out;
}

// Counts the values into equal bins between the smallest and the largest, and marks the nominal on
// the same scale. Without values just the title and the empty frame are drawn.
std::string histogram(const std::string& title, const std::vector<double>& values, double nominal, int decimals,
                      Box box) {
    std::string out = text(box.x, box.y - 8, title, "font-size=\"13\" font-family=\"sans-serif\"");
    out += rect(box.x, box.y, box.w, box.h, "fill=\"none\" stroke=\"#888\"");
    if (values.empty()) return out;
    // The nominal may lie outside the trials' range; taking it in keeps its mark within the box.
    double lo = std::min(nominal, *std::min_element(values.begin(), values.end()));
    double hi = std::max(nominal, *std::max_element(values.begin(), values.end()));
    // Equal values would give bins of width 0 and a division by it. Half a unit of the last
    // printed decimal is added on both sides: 6.5 with 2 decimals spans 6.495 to 6.505.
    if (!(hi > lo)) {
        lo -= 0.5 * std::pow(10.0, -decimals);
        hi += 0.5 * std::pow(10.0, -decimals);
    }
    // The square root of the number of values, rounded up and held to 5..30: 200 values give 15
    // bins, 10 give 5 and 1000 give 30.
    const int bins = std::clamp(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(values.size())))), 5, 30);
    std::vector<int> count(static_cast<std::size_t>(bins), 0);
    const double width = (hi - lo) / bins;
    for (double v : values) {
        // The largest value falls on the upper edge and would get the index `bins`; the clamp puts
        // it into the last bin. From 1 to 2 in 5 bins, the value 2 gives 5 and is counted in bin
        // 4.
        const int b = std::clamp(static_cast<int>((v - lo) / width), 0, bins - 1);
        ++count[static_cast<std::size_t>(b)];
    }
    const int most = *std::max_element(count.begin(), count.end());
    const double bar_w = box.w / bins;
    for (int b = 0; b < bins; ++b) {
        // The fullest bin takes the whole height of the box. SVG's y grows downwards, so a bar
        // starts h above the bottom.
        const double h = box.h * count[static_cast<std::size_t>(b)] / std::max(1, most);
        // One unit less than the bin's width leaves a gap between neighbouring bars.
        out += rect(box.x + b * bar_w, box.bottom() - h, std::max(0.0, bar_w - 1), h,
                    "class=\"bin\" fill=\"" + std::string(trial_colour) + "\"");
    }
    const double nx = box.x + box.w * (nominal - lo) / (hi - lo);
    out += line(nx, box.y, nx, box.bottom(),
                "class=\"nominal\" stroke=\"" + std::string(nominal_colour) + "\" stroke-width=\"2\"");
    const std::string axis = "font-size=\"11\" font-family=\"sans-serif\"";
    out += text(box.x, box.bottom() + 14, fig(lo, decimals), axis);
    out += text(box.right(), box.bottom() + 14, fig(hi, decimals), axis + " text-anchor=\"end\"");
    out += text(box.x + box.w / 2, box.bottom() + 14, "nominal " + fig(nominal, decimals),
                axis + " text-anchor=\"middle\" fill=\"" + std::string(nominal_colour) + "\"");
    out += text(box.right(), box.y - 8, "at most " + std::to_string(most) + " trials a bar",
                axis + " text-anchor=\"end\"");
    return out;
}

// The report's source has a function of the same name and form; both stand in unnamed namespaces,
// so they do not clash when linked.
std::vector<double> column(const ToleranceResult& r, double TrialFigures::*field) {
    std::vector<double> v;
    for (const TrialFigures& t : r.trials) v.push_back(t.*field);
    return v;
}

}  // namespace

// Collects the drawing in `body` and wraps it at the end, when the height is known. The white
// rectangle goes in before the body, or it would cover it.
std::string tolerance_svg(const NecModel& m, const ToleranceSettings& s, const ToleranceResult& r) {
    std::string body;
    body += text(30, 30,
                 "lpda-model tolerance: " + std::to_string(r.trials.size()) + " trials, seed " + std::to_string(s.seed),
                 "font-size=\"16\" font-weight=\"bold\" font-family=\"sans-serif\"");
    body += swr_panel(m, s, r, Box{70, 70, page_w - 110, 340});
    // Three boxes with two gaps of 40 between a left margin of 70 and a right one of 40: (960 - 70
    // - 40 - 80) / 3 is about 256.7. The third box ends at 920, as the SWR panel above does.
    const double w = (page_w - 70 - 40 - 2 * 40) / 3;
    const double y = 480;
    body += histogram("worst SWR", column(r, &TrialFigures::worst_swr), r.nominal.worst_swr, 3, Box{70, y, w, 160});
    body += histogram("least gain, dBi", column(r, &TrialFigures::least_gain_dbi), r.nominal.least_gain_dbi, 2,
                      Box{70 + w + 40, y, w, 160});
    body += histogram("least F/B, dB", column(r, &TrialFigures::least_fb_db), r.nominal.least_fb_db, 2,
                      Box{70 + 2 * (w + 40), y, w, 160});
    const double page_h = y + 160 + 40;
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           num(page_w) + "\" height=\"" + num(page_h) + "\" viewBox=\"0 0 " + num(page_w) + " " + num(page_h) +
           "\">\n" + rect(0, 0, page_w, page_h, "fill=\"white\"") + body + "</svg>\n";
}

}  // namespace lpda::model
