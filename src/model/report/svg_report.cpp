// The SVG page: its panels placed from the top down, each below the one
// before by the height it came out, so that a long list of checks or a plot
// with more legend lines never runs into the next.
#include "model/report/svg_report.h"

#include <algorithm>

#include "model/report/svg_panels.h"

namespace lpda::model {

using namespace svg;

namespace {

constexpr double page_w = 1340;
constexpr double margin = 24;
constexpr double plot_w = 560, plot_h = 210;
// The right column ends at 756 + 560 = 1316, which is the page width less the margin.
constexpr double col0 = 76, col1 = 756;  // the plots' left edges, room for the axis labels
constexpr double plot_row = 26 + plot_h + 64;

// Serves both as the heading on the page and in the SVG title element. Alpha is named if the
// request gave it, otherwise sigma from the design state.
std::string title_of(const NecModel& m) {
    const DesignRequest& r = m.design.request;
    std::string t = "LPDA " + short_fig(static_cast<double>(r.f_low)) + " to " +
                    short_fig(static_cast<double>(r.f_high)) + " MHz, tau " +
                    short_fig(static_cast<double>(m.design.state.tau)) + ", " +
                    (r.alpha_degrees ? "alpha " + short_fig(static_cast<double>(*r.alpha_degrees)) + "\u00b0"
                                     : "sigma " + short_fig(static_cast<double>(m.design.state.sigma))) +
                    ", " + std::to_string(m.elements.size()) + " elements, " +
                    (m.ground ? short_fig(m.z) + " m over average ground" : std::string("free space"));
    if (!m.crossed) t += ", feeder NOT crossed";
    return t;
}

}  // namespace

std::string analysis_svg(const NecModel& m, const Analysis& a) {
    // The plots need frequency order and the analysis is const, so a copy is sorted. Points at
    // equal frequencies keep their order.
    std::vector<SweepPoint> pts = a.points;
    std::stable_sort(pts.begin(), pts.end(), [](const SweepPoint& p, const SweepPoint& q) { return p.mhz < q.mhz; });

    std::string body;
    // The running position down the page: each panel is placed at it and then moves it on, and its
    // last value becomes the page height.
    double y = 30;
    body += text(margin, y, title_of(m), "font-size=\"18\" font-weight=\"bold\"");
    y += 18;
    // The box height is 0 because the block finds its own height from the wrapped lines and
    // returns it.
    const Drawn checks = checks_block(a.checks, Box{margin, y, page_w - 2 * margin, 0});
    body += checks.svg;
    y += checks.height + 36;

    const double band_low = static_cast<double>(m.design.request.f_low);
    const double band_high = static_cast<double>(m.design.request.f_high);
    const Box plots[] = {{col0, y, plot_w, plot_h},
                         {col1, y, plot_w, plot_h},
                         {col0, y + plot_row, plot_w, plot_h},
                         {col1, y + plot_row, plot_w, plot_h}};
    body += swr_plot(pts, a.swr_ref, plots[0]);
    body += impedance_plot(pts, a.swr_ref, plots[1]);
    body += gain_plot(pts, plots[2]);
    body += fb_plot(pts, plots[3]);
    // Drawn after the four plots, so the marks lie over the curves.
    for (const Box& b : plots) body += design_band_marks(pts, band_low, band_high, b);
    y += plot_row + plot_h + 64;

    std::vector<PatternCut> azimuth, elevation;
    // Split by kind because each polar plot scales to the highest gain among the cuts it is given.
    for (const PatternCut& c : a.patterns) (c.elevation ? elevation : azimuth).push_back(c);
    const double pattern_w = 340;
    const Drawn az = pattern_plot(azimuth, false, Box{margin, y, pattern_w, 2 * pattern_w});
    body += az.svg;
    double row = az.height;
    // Over ground the elevation plot keeps its place even without cuts and then says there is no
    // data; in free space it appears only if there are cuts.
    if (m.ground || !elevation.empty()) {
        const Drawn el = pattern_plot(elevation, true, Box{margin + pattern_w + 20, y, pattern_w, pattern_w});
        body += el.svg;
        row = std::max(row, el.height);
    }
    // Starts at 740, 16 to the right of the elevation plot, which ends at 24 + 340 + 20 + 340 =
    // 724.
    const Drawn inputs = inputs_block(m, a, Box{col1 - 16, y, page_w - margin - (col1 - 16), 0});
    body += inputs.svg;
    row = std::max(row, inputs.height);
    y += row + 30;

    // The array plan returns no height, so it gets a fixed one.
    const double array_h = 400;
    body += array_plan(m, Box{margin, y, page_w - 2 * margin, array_h});
    y += array_h;

    // The head is written after the body because it needs the final y as the page height.
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(page_w) + "\" height=\"" + num(y) +
         "\" viewBox=\"0 0 " + num(page_w) + " " + num(y) + "\" font-family=\"sans-serif\">\n";
    s += "<title>" + escaped(title_of(m) + "; lpda-model " + m.version) + "</title>\n";
    // SVG paints in document order, so the white ground must come before the body.
    s += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    s += body;
    s += "</svg>\n";
    return s;
}

}  // namespace lpda::model
