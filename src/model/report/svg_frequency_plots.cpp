// The plots against frequency: SWR with its band of SWR ≤ 2 shaded, the
// feed impedance's R and X, the forward gain and the front-to-back ratio,
// each on its own axis. Every plot marks the refined points (white dots on
// the curve) and the anomalies (a red strip along the top, and a red circle
// on the curve the anomaly concerns).
#include <algorithm>
#include <cmath>
#include <utility>

#include "model/report/svg_panels.h"

namespace lpda::model::svg {

namespace {

constexpr const char* swr_colour = "#7a1fa0";
constexpr const char* r_colour = "#8a4b08";
constexpr const char* x_colour = "#0a7a8a";
constexpr const char* gain_colour = "#1f4fa0";
constexpr const char* fb_colour = "#1a8a3a";
constexpr const char* anomaly_colour = "#d00";

using Field = double SweepPoint::*;

FrequencyPlot plot_for(const std::vector<SweepPoint>& pts, const Box& box, double v0, double v1) {
    FrequencyPlot p;
    p.box = box;
    p.f0 = pts.empty() ? 0 : pts.front().mhz;
    p.f1 = pts.empty() ? 1 : pts.back().mhz;
    if (!(p.f1 > p.f0)) {
        p.f0 -= 0.5;
        p.f1 += 0.5;
    }
    p.v0 = v0;
    p.v1 = v1 > v0 ? v1 : v0 + 1;
    return p;
}

// The range of a field over the points, finite values within [floor, ceiling]
// only; `fallback` where there is none.
std::pair<double, double> range_of(const std::vector<SweepPoint>& pts, Field f, double floor, double ceiling,
                                   std::pair<double, double> fallback) {
    double lo = INFINITY, hi = -INFINITY;
    for (const SweepPoint& q : pts) {
        const double v = q.*f;
        if (!std::isfinite(v) || v < floor || v > ceiling) continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    if (lo > hi) return fallback;
    return {lo, hi};
}

// Rounded out to the axis's step, and at least `least` wide.
std::pair<double, double> axis_range(double lo, double hi, double least, double height) {
    if (hi - lo < least) {
        const double mid = (lo + hi) / 2;
        lo = mid - least / 2;
        hi = mid + least / 2;
    }
    const double step = nice_step(hi - lo, std::max(2, static_cast<int>(height / 40)));
    return {std::floor(lo / step) * step, std::ceil(hi / step) * step};
}

std::string curve(const FrequencyPlot& p, const std::vector<SweepPoint>& pts, Field f, const std::string& attrs) {
    std::vector<std::pair<double, double>> xy;
    for (const SweepPoint& q : pts) xy.emplace_back(p.x(q.mhz), p.y(q.*f));
    return polyline(xy, attrs);
}

// Marks on a curve, each left out where it would fall within a pixel and a
// half of the one before (a sweep of many thousand points would otherwise
// draw as many circles on one spot).
class Marks {
  public:
    explicit Marks(std::string attrs, double radius) : attrs_(std::move(attrs)), radius_(radius) {}
    void add(double x, double y) {
        if (std::abs(x - last_x_) < 1.5 && std::abs(y - last_y_) < 1.5) return;
        svg_ += circle(x, y, radius_, attrs_);
        last_x_ = x;
        last_y_ = y;
    }
    const std::string& svg() const { return svg_; }

  private:
    std::string attrs_, svg_;
    double radius_;
    double last_x_ = -1e9, last_y_ = -1e9;
};

std::string refined_marks(const FrequencyPlot& p, const std::vector<SweepPoint>& pts, Field f,
                          const std::string& colour) {
    Marks marks("class=\"refined\" fill=\"#fff\" stroke=\"" + colour + "\"", 2.6);
    for (const SweepPoint& q : pts)
        if (q.refined) marks.add(p.x(q.mhz), p.y(q.*f));
    return marks.svg();
}

bool concerns(const SweepPoint& q, const std::string& kind) {
    return std::find(q.anomalies.begin(), q.anomalies.end(), kind) != q.anomalies.end();
}

// A circle on the curve at each point with an anomaly of the given kind.
std::string anomaly_circles(const FrequencyPlot& p, const std::vector<SweepPoint>& pts, Field f,
                            const std::string& kind) {
    Marks marks("class=\"anomaly\" fill=\"none\" stroke=\"" + std::string(anomaly_colour) + "\" stroke-width=\"2\"", 5);
    for (const SweepPoint& q : pts)
        if (concerns(q, kind)) marks.add(p.x(q.mhz), p.y(q.*f));
    return marks.svg();
}

// The frequencies with any anomaly as a red strip just above the plot, clear
// of the curves: one strip for each run of anomalous points, reaching half
// way to the neighbours on either side.
std::string anomaly_strip(const FrequencyPlot& p, const std::vector<SweepPoint>& pts) {
    std::string s;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        if (pts[i].anomalies.empty()) continue;
        std::size_t j = i;
        while (j + 1 < pts.size() && !pts[j + 1].anomalies.empty()) ++j;
        const double lo = i > 0 ? (pts[i - 1].mhz + pts[i].mhz) / 2 : pts[i].mhz;
        const double hi = j + 1 < pts.size() ? (pts[j].mhz + pts[j + 1].mhz) / 2 : pts[j].mhz;
        const double x1 = p.x(lo), x2 = p.x(hi);
        const double w = std::max(3.0, x2 - x1);
        s += rect(std::clamp((x1 + x2 - w) / 2, p.box.x, p.box.right() - w), p.box.y - 8, w, 6,
                  "class=\"anomaly-strip\" fill=\"" + std::string(anomaly_colour) + "\" opacity=\"0.75\"");
        i = j;
    }
    return s;
}

int count_refined(const std::vector<SweepPoint>& pts) {
    int n = 0;
    for (const SweepPoint& q : pts) n += q.refined ? 1 : 0;
    return n;
}

int count_anomalous(const std::vector<SweepPoint>& pts) {
    int n = 0;
    for (const SweepPoint& q : pts) n += q.anomalies.empty() ? 0 : 1;
    return n;
}

// The legend under a plot: the plot's own line left of the "MHz" label,
// and under it the marks it uses, each drawn as on the plot.
std::string marks_legend(const FrequencyPlot& p, const std::vector<SweepPoint>& pts, const std::string& first) {
    std::string s = spans(p.box.x, p.box.bottom() + 32, first, "font-size=\"12\"");
    const int refined = count_refined(pts);
    const int anomalous = count_anomalous(pts);
    double x = p.box.x;
    const double y = p.box.bottom() + 50;
    if (refined > 0) {
        s += circle(x + 4, y - 4, 2.6, "fill=\"#fff\" stroke=\"#444\"");
        const std::string t = "refined point (" + std::to_string(refined) + ")";
        s += text(x + 12, y, t, "font-size=\"12\" fill=\"#444\"");
        x += 12 + text_width(t, 12) + 16;
    }
    if (anomalous > 0) {
        s += rect(x, y - 10, 4, 7, "fill=\"" + std::string(anomaly_colour) + "\"");
        s +=
            circle(x + 16, y - 4, 5, "fill=\"none\" stroke=\"" + std::string(anomaly_colour) + "\" stroke-width=\"2\"");
        s += text(x + 26, y,
                  "anomaly (" + std::to_string(anomalous) + (anomalous == 1 ? " frequency)" : " frequencies)"),
                  "font-size=\"12\" fill=\"" + std::string(anomaly_colour) + "\"");
    }
    return s;
}

std::string mhz_text(double v) { return fig(v, 3); }

}  // namespace

std::vector<std::pair<double, double>> swr_within_two(const std::vector<SweepPoint>& pts) {
    std::vector<std::pair<double, double>> out;
    auto crossing = [](const SweepPoint& a, const SweepPoint& b) {
        if (!std::isfinite(a.swr) || !std::isfinite(b.swr) || a.swr == b.swr) return (a.mhz + b.mhz) / 2;
        return a.mhz + (2 - a.swr) / (b.swr - a.swr) * (b.mhz - a.mhz);
    };
    bool inside = false;
    double start = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const bool within = pts[i].swr <= 2;
        if (within && !inside) start = i == 0 ? pts[i].mhz : crossing(pts[i - 1], pts[i]);
        if (!within && inside) out.emplace_back(start, crossing(pts[i - 1], pts[i]));
        inside = within;
    }
    if (inside) out.emplace_back(start, pts.back().mhz);
    return out;
}

std::string design_band_marks(const std::vector<SweepPoint>& pts, double low_mhz, double high_mhz, const Box& box) {
    const FrequencyPlot p = plot_for(pts, box, 0, 1);
    const double margin = (p.f1 - p.f0) * 1e-6;
    std::string s;
    bool labelled = false;
    for (const double edge : {low_mhz, high_mhz}) {
        if (!(edge > p.f0 + margin && edge < p.f1 - margin)) continue;
        s += line(p.x(edge), box.y, p.x(edge), box.bottom(),
                  "class=\"design-band\" stroke=\"#36c\" stroke-dasharray=\"3 3\"");
        if (labelled) continue;
        // The label inside the band, beside its first edge.
        const bool low_edge = edge == low_mhz;
        s += text(p.x(edge) + (low_edge ? 4 : -4), box.y + 12, "design band",
                  std::string("font-size=\"10\" fill=\"#36c\"") + (low_edge ? "" : " text-anchor=\"end\""));
        labelled = true;
    }
    return s;
}

std::string swr_plot(const std::vector<SweepPoint>& pts, double swr_ref, const Box& box) {
    double top = 3;
    for (const SweepPoint& q : pts)
        if (std::isfinite(q.swr)) top = std::max(top, q.swr);
    const bool clipped = top > 10;
    top = std::min(10.0, std::ceil(top));
    const FrequencyPlot p = plot_for(pts, box, 1, top);
    std::string s =
        frequency_frame(p, "SWR against " + short_fig(swr_ref) + " ohm" + (clipped ? ", up to 10" : ""), "SWR");
    const std::vector<std::pair<double, double>> band = swr_within_two(pts);
    for (const auto& [lo, hi] : band)
        s += rect(p.x(lo), box.y, std::max(1.5, p.x(hi) - p.x(lo)), box.h,
                  "class=\"swr-band\" fill=\"#2a2\" opacity=\"0.13\"");
    s += line(box.x, p.y(2), box.right(), p.y(2), "stroke=\"#080\" stroke-dasharray=\"6 4\"");
    s += anomaly_strip(p, pts);
    s += curve(p, pts, &SweepPoint::swr, "stroke=\"" + std::string(swr_colour) + "\" stroke-width=\"2\"");
    s += refined_marks(p, pts, &SweepPoint::swr, swr_colour);
    s += anomaly_circles(p, pts, &SweepPoint::swr, "SWR spike");
    double within = 0;
    for (const auto& [lo, hi] : band) within += hi - lo;
    std::string what;
    if (band.empty()) what = "SWR above 2 everywhere";
    else if (band.size() == 1)
        what = "green: SWR ≤ 2, " + mhz_text(band[0].first) + " to " + mhz_text(band[0].second) + " MHz";
    else
        what = "green: SWR ≤ 2 in " + std::to_string(band.size()) + " stretches, " +
               fig(100 * within / (p.f1 - p.f0), 0) + " % of the sweep";
    s += marks_legend(p, pts, span(what, band.empty() ? anomaly_colour : "#080"));
    return s;
}

std::string impedance_plot(const std::vector<SweepPoint>& pts, double swr_ref, const Box& box) {
    // X of a badly matched array can run to kilohms; the plot keeps to a
    // range that shows the match and says where it cut.
    const double cap = 6 * std::max(swr_ref, 1.0);
    const auto [rlo, rhi] = range_of(pts, &SweepPoint::r, -cap, cap, {0, swr_ref});
    const auto [xlo, xhi] = range_of(pts, &SweepPoint::x, -cap, cap, {0, 0});
    bool clipped = false;
    for (const SweepPoint& q : pts) clipped |= std::abs(q.r) > cap || std::abs(q.x) > cap;
    const auto [v0, v1] = axis_range(std::min({rlo, xlo, 0.0}), std::max({rhi, xhi, 1.1 * swr_ref}), 10, box.h);
    const FrequencyPlot p = plot_for(pts, box, v0, v1);
    std::string s =
        frequency_frame(p, std::string("Feed impedance R and X") + (clipped ? ", cut at the edges" : ""), "ohm");
    s += line(box.x, p.y(0), box.right(), p.y(0), "stroke=\"#888\"");
    s += line(box.x, p.y(swr_ref), box.right(), p.y(swr_ref), "stroke=\"#888\" stroke-dasharray=\"6 4\"");
    s += anomaly_strip(p, pts);
    s += curve(p, pts, &SweepPoint::r, "stroke=\"" + std::string(r_colour) + "\" stroke-width=\"2\"");
    s += curve(p, pts, &SweepPoint::x, "stroke=\"" + std::string(x_colour) + "\" stroke-width=\"2\"");
    s += refined_marks(p, pts, &SweepPoint::r, r_colour);
    s += refined_marks(p, pts, &SweepPoint::x, x_colour);
    s += marks_legend(p, pts,
                      span("R", r_colour, "font-weight=\"bold\"") + span("  ", "#444") +
                          span("X", x_colour, "font-weight=\"bold\"") +
                          span("   dashed: " + short_fig(swr_ref) + " ohm", "#444"));
    return s;
}

std::string gain_plot(const std::vector<SweepPoint>& pts, const Box& box) {
    const auto [lo, hi] = range_of(pts, &SweepPoint::gain_dbi, -100, 100, {0, 10});
    const auto [v0, v1] = axis_range(lo, hi, 3, box.h);
    const FrequencyPlot p = plot_for(pts, box, v0, v1);
    std::string s = frequency_frame(p, "Forward gain", "dBi");
    s += anomaly_strip(p, pts);
    s += curve(p, pts, &SweepPoint::gain_dbi, "stroke=\"" + std::string(gain_colour) + "\" stroke-width=\"2\"");
    s += refined_marks(p, pts, &SweepPoint::gain_dbi, gain_colour);
    s += anomaly_circles(p, pts, &SweepPoint::gain_dbi, "gain dip");
    s += marks_legend(p, pts, span("least " + fig(lo, 2) + ", largest " + fig(hi, 2) + " dBi", gain_colour));
    return s;
}

std::string fb_plot(const std::vector<SweepPoint>& pts, const Box& box) {
    // 99.99 dB is the engine's "nothing backwards"; the plot stops at 40.
    constexpr double ceiling = 40;
    const auto [lo, hi] = range_of(pts, &SweepPoint::fb_db, -100, 100, {0, 20});
    bool clipped = false;
    for (const SweepPoint& q : pts) clipped |= q.fb_db > ceiling;
    const auto [v0, v1] = axis_range(std::min(lo, 0.0), std::min(std::max(hi, 10.0), ceiling), 10, box.h);
    const FrequencyPlot p = plot_for(pts, box, v0, v1);
    std::string s = frequency_frame(p, std::string("Front-to-back ratio") + (clipped ? ", up to 40 dB" : ""), "dB");
    s += line(box.x, p.y(8), box.right(), p.y(8), "stroke=\"#080\" stroke-dasharray=\"2 4\"");
    if (p.v0 < 0) s += line(box.x, p.y(0), box.right(), p.y(0), "stroke=\"#d00\" stroke-dasharray=\"6 4\"");
    s += anomaly_strip(p, pts);
    s += curve(p, pts, &SweepPoint::fb_db, "stroke=\"" + std::string(fb_colour) + "\" stroke-width=\"2\"");
    s += refined_marks(p, pts, &SweepPoint::fb_db, fb_colour);
    s += anomaly_circles(p, pts, &SweepPoint::fb_db, "F/B < 8 dB");
    std::string first = span("least " + fig(lo, 2) + " dB", fb_colour) + span("   dotted: 8 dB", "#080");
    if (p.v0 < 0) first += span("   below 0: backwards", anomaly_colour);
    s += marks_legend(p, pts, first);
    return s;
}

}  // namespace lpda::model::svg
