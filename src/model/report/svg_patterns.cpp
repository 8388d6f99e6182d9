// The polar radiation patterns: the azimuth cut in free space (forward,
// towards the short elements, to the right, as the array is drawn) and over
// ground the elevation cut, whose angle runs from the forward horizon (0,
// right) over the zenith (90) to the backward horizon (180, left). Gains are
// drawn in dB below the highest among the plot's cuts, down to 30 dB below.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/report/svg_panels.h"

namespace lpda::model::svg {

namespace {

// The gain drawn at the centre. The ring loop and the radius of each point both use it, so the
// curves and the rings keep one scale.
constexpr double depth_db = 30;
// A gain at or below this counts as no radiation: it has no say in the highest gain and is drawn
// at the centre.
constexpr double no_radiation = -999.0;
const char* const cut_colours[] = {"#1f4fa0", "#1a8a3a", "#c05a00", "#7a1fa0"};

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

}  // namespace

// Goes over the cuts twice: first for the highest gain, which sets the scale they share, then,
// with the grid drawn, for each cut's curve and legend line. The grid comes first so that the
// curves lie over it.
Drawn pattern_plot(const std::vector<PatternCut>& cuts, bool elevation, const Box& box) {
    Drawn d;
    std::string& s = d.svg;
    s += text(box.x, box.y + 14, elevation ? "Elevation pattern, over ground" : "Azimuth pattern, free space",
              "font-size=\"15\" font-weight=\"bold\"");
    double highest = -INFINITY;
    for (const PatternCut& c : cuts)
        for (double g : c.gain_dbi)
            if (std::isfinite(g) && g > no_radiation) highest = std::max(highest, g);
    // Without a finite highest gain there is nothing to scale against, so only the title and a
    // note are drawn.
    if (cuts.empty() || !std::isfinite(highest)) {
        s += text(box.x, box.y + 40, "no pattern data", "font-size=\"13\" fill=\"#666\"");
        d.height = 52;
        return d;
    }
    // Azimuth needs a full circle in the height, elevation only the upper half. A 340 by 680
    // azimuth box gives min(170, 340) - 36 = 134. The floor of 40 wins over the box when that is
    // very small.
    const double radius = std::max(40.0, std::min(box.w / 2 - 36, box.h / (elevation ? 1 : 2) - 36));
    const double cx = box.x + box.w / 2;
    const double cy = box.y + 36 + radius;
    // SVG's y grows downwards, so the sine is subtracted to make angles run counter-clockwise.
    auto at = [&](double angle, double r) {
        return std::pair<double, double>{cx + r * std::cos(radians(angle)), cy - r * std::sin(radians(angle))};
    };
    const double sweep = elevation ? 180 : 360;
    // Rings every 10 dB, spokes every 30 degrees.
    for (double db = 0; db < depth_db; db += 10) {
        // Linear in dB: the 0 dB ring has the full radius, -10 two thirds and -20 one third. At
        // -30 the ring would be a point, so the loop stops before it.
        const double r = radius * (1 - db / depth_db);
        if (elevation)
            s += "<path d=\"M " + num(cx - r) + " " + num(cy) + " A " + num(r) + " " + num(r) + " 0 0 1 " +
                 num(cx + r) + " " + num(cy) + "\" fill=\"none\" stroke=\"" + (db == 0 ? "#444" : "#ccc") + "\"/>\n";
        else s += circle(cx, cy, r, std::string("fill=\"none\" stroke=\"") + (db == 0 ? "#444" : "#ccc") + "\"");
        s += text(cx + 3, cy - r + 12, db == 0 ? "0 dB" : "-" + short_fig(db), "font-size=\"10\" fill=\"#777\"");
    }
    // The small slack keeps rounding from losing the last spoke, which elevation needs at 180.
    for (double a = 0; a < sweep + 1e-9; a += 30) {
        const auto [x, y] = at(a, radius);
        s += line(cx, cy, x, y, "stroke=\"#ddd\"");
        if (!elevation && a >= 360) continue;
        const auto [lx, ly] = at(a, radius + 14);
        // Elevation labels count up from the nearer horizon, so 120 is shown as 60 and 180 as 0.
        const double shown = elevation && a > 90 ? 180 - a : a;
        s += text(lx, ly + 4, short_fig(shown) + "\u00b0", "text-anchor=\"middle\" font-size=\"11\" fill=\"#555\"");
    }
    double below = cy + (elevation ? 18 : radius + 26);
    if (elevation) {
        s += text(cx + radius, below, "forward", "text-anchor=\"end\" font-size=\"11\" fill=\"#555\"");
        s += text(cx - radius, below, "backward", "font-size=\"11\" fill=\"#555\"");
    } else {
        s += text(cx + radius + 4, cy + 16, "forward", "font-size=\"11\" fill=\"#555\"");
    }
    for (std::size_t k = 0; k < cuts.size(); ++k) {
        const PatternCut& c = cuts[k];
        const std::string colour = cut_colours[k % std::size(cut_colours)];
        std::vector<std::pair<double, double>> xy;
        double largest = -INFINITY;
        for (std::size_t i = 0; i < c.angle_deg.size() && i < c.gain_dbi.size(); ++i) {
            const double g = c.gain_dbi[i];
            const bool radiates = std::isfinite(g) && g > no_radiation;
            if (radiates) largest = std::max(largest, g);
            // With a highest gain of 8 dBi, -7 dBi gives (-7 - 8 + 30) / 30 = 0.5, half the
            // radius. Points without radiation stay in the curve at the centre; leaving them out
            // would join their neighbours straight across the gap.
            const double r = radiates ? radius * std::clamp((g - highest + depth_db) / depth_db, 0.0, 1.0) : 0;
            xy.push_back(at(c.angle_deg[i], r));
        }
        // An azimuth cut goes round: its last point joins its first.
        if (!elevation && xy.size() > 2) xy.push_back(xy.front());
        s += polyline(xy, "class=\"pattern\" stroke=\"" + colour + "\" stroke-width=\"2\"");
        if (c.takeoff_deg) {
            const auto [x, y] = at(*c.takeoff_deg, radius);
            s += line(cx, cy, x, y, "stroke=\"" + colour + "\" stroke-dasharray=\"4 3\"");
        }
        below += 17;
        s += line(box.x, below - 4, box.x + 22, below - 4, "stroke=\"" + colour + "\" stroke-width=\"2\"");
        // The legend gives this cut's own peak, which may lie below the outer ring.
        std::string legend =
            fig(c.mhz, 3) + " MHz: " + (std::isfinite(largest) ? fig(largest, 2) + " dBi" : std::string("none"));
        if (c.takeoff_deg) legend += ", take-off " + fig(*c.takeoff_deg, 0) + "\u00b0";
        s += text(box.x + 28, below, legend, "font-size=\"12\"");
    }
    below += 17;
    s += text(box.x, below, "outer ring " + fig(highest, 2) + " dBi, rings every 10 dB",
              "font-size=\"11\" fill=\"#555\"");
    d.height = below + 6 - box.y;
    return d;
}

}  // namespace lpda::model::svg
