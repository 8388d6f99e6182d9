// The SVG page: three panels of plain lines, text and circles.
#include "model/svg_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace lpda::model {

namespace {

// Builds the page as one string of SVG fragments, appended in painting order, so that later shapes
// cover earlier ones. A Panel turns a frequency and a value into page coordinates; axes,
// anomaly_bands, curve and anomaly_marks must be called on it in that order, because the frame and
// the bands are opaque. The two panels share the horizontal limits and the frequency range, so a
// frequency lies at the same place in both. array_view works apart from them, with one scale in
// pixels per metre for both directions.
constexpr double page_w = 960;
constexpr double left = 80, right = 900;

std::string n(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}

// Adding up grid steps can leave a residue such as 2.8e-17 where zero is meant; anything under
// 1e-9 in size is printed as 0, which also avoids "-0".
std::string label(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", std::abs(v) < 1e-9 ? 0.0 : v);
    return b;
}

// Rounds span / ticks up to 1, 2, 2.5, 5 or 10 times a power of ten, so at most about `ticks`
// steps fit in the span. A span of 1170 with 10 ticks gives raw 117 and mag 100, hence a step of
// 200. The span must be above zero, as its logarithm is taken.
double nice_step(double span, int ticks) {
    const double raw = span / ticks;
    const double mag = std::pow(10, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (raw <= m * mag) return m * mag;
    // Reached when rounding puts raw a hair above 10 * mag.
    return 10 * mag;
}

// The limits of one graph: top and bottom in pixels, x0 to x1 in MHz, y0 to y1 in the plotted
// unit. Both ranges must be wider than zero, since they are divided by.
struct Panel {
    double top, bottom, x0, x1, y0, y1;
    double x(double v) const { return left + (v - x0) / (x1 - x0) * (right - left); }
    // Page coordinates grow downward, so the value is subtracted from bottom. With top 60, bottom
    // 310 and a range of 1 to 3, the value 2 lands at 185. Values outside the range are held at
    // the edge, so a curve cannot leave its panel vertically; x has no such hold.
    double y(double v) const {
        const double c = std::clamp(v, y0, y1);
        return bottom - (c - y0) / (y1 - y0) * (bottom - top);
    }
};

// The string and the attributes go in as they are, so a caller must pass text that is already
// valid in XML.
std::string text(double x, double y, const std::string& s, const std::string& extra = "") {
    return "<text x=\"" + n(x) + "\" y=\"" + n(y) + "\" " + extra + ">" + s + "</text>\n";
}

std::string line(double x1, double y1, double x2, double y2, const std::string& style) {
    return "<line x1=\"" + n(x1) + "\" y1=\"" + n(y1) + "\" x2=\"" + n(x2) + "\" y2=\"" + n(y2) + "\" " + style +
           "/>\n";
}

std::string axes(const Panel& p, const std::string& title, const std::string& y_name) {
    std::string s;
    s += "<rect x=\"" + n(left) + "\" y=\"" + n(p.top) + "\" width=\"" + n(right - left) + "\" height=\"" +
         n(p.bottom - p.top) + "\" fill=\"#fbfbfb\" stroke=\"#444\"/>\n";
    s += text(left, p.top - 10, title, "font-size=\"15\" font-weight=\"bold\"");
    const double xs = nice_step(p.x1 - p.x0, 10);
    // Starts at the first multiple of the step inside the panel: from 130 with a step of 200, the
    // first line is at 200. The small margin keeps a last line that falls on the edge despite
    // rounding in the sum.
    for (double v = std::ceil(p.x0 / xs) * xs; v <= p.x1 + 1e-9; v += xs) {
        s += line(p.x(v), p.top, p.x(v), p.bottom, "stroke=\"#ddd\"");
        s += text(p.x(v), p.bottom + 16, label(v), "text-anchor=\"middle\" font-size=\"12\"");
    }
    s += text((left + right) / 2, p.bottom + 32, "MHz", "text-anchor=\"middle\" font-size=\"12\"");
    const double ys = nice_step(p.y1 - p.y0, 6);
    for (double v = std::ceil(p.y0 / ys) * ys; v <= p.y1 + 1e-9; v += ys) {
        s += line(left, p.y(v), right, p.y(v), "stroke=\"#ddd\"");
        s += text(left - 6, p.y(v) + 4, label(v), "text-anchor=\"end\" font-size=\"12\"");
    }
    s += text(20, (p.top + p.bottom) / 2, y_name,
              "font-size=\"12\" text-anchor=\"middle\" transform=\"rotate(-90 20 " + n((p.top + p.bottom) / 2) + ")\"");
    return s;
}

// Joins the points in the order given, so they must come sorted by frequency. The member pointer
// chooses the figure to plot; an infinite or undefined one is drawn at the top edge, because it
// would otherwise put "inf" or "nan" into the point list.
std::string curve(const Panel& p, const std::vector<SweepPoint>& pts, double SweepPoint::*field,
                  const std::string& colour) {
    std::string s = "<polyline fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"2\" points=\"";
    for (const SweepPoint& q : pts) s += n(p.x(q.mhz)) + "," + n(p.y(std::isfinite(q.*field) ? q.*field : p.y1)) + " ";
    s += "\"/>\n";
    return s;
}

// Uses the same stand at the top edge as curve for a figure that is not finite, so that the circle
// sits on the line. A point is circled for any anomaly it has, whichever figure is plotted.
std::string anomaly_marks(const Panel& p, const std::vector<SweepPoint>& pts, double SweepPoint::*field) {
    std::string s;
    for (const SweepPoint& q : pts) {
        if (q.anomalies.empty()) continue;
        const double v = std::isfinite(q.*field) ? q.*field : p.y1;
        s += "<circle cx=\"" + n(p.x(q.mhz)) + "\" cy=\"" + n(p.y(v)) +
             "\" r=\"5\" fill=\"none\" stroke=\"#d00\" stroke-width=\"2\"/>\n";
    }
    return s;
}

std::string anomaly_bands(const Panel& p, const std::vector<SweepPoint>& pts, double half_step) {
    std::string s;
    for (const SweepPoint& q : pts) {
        if (q.anomalies.empty()) continue;
        // The band reaches half a step to each side, so neighbouring sweep points' bands meet, and
        // is cut at the panel's edges. At 144 MHz with a step of 2 it covers 143 to 145.
        const double x1 = p.x(std::max(p.x0, q.mhz - half_step)), x2 = p.x(std::min(p.x1, q.mhz + half_step));
        s += "<rect x=\"" + n(x1) + "\" y=\"" + n(p.top) + "\" width=\"" + n(std::max(2.0, x2 - x1)) + "\" height=\"" +
             n(p.bottom - p.top) + "\" fill=\"#f6c8c8\"/>\n";
    }
    return s;
}

// Needs at least one element, the first at x = 0 and the longest, the last at the front end of the
// boom: the boom line, the labels and the scale rest on this.
std::string array_view(const NecModel& m, double top, double bottom) {
    std::string s;
    s += text(left, top - 10,
              std::string("The array from above, to scale (forward is to the right; feeder ") +
                  (m.crossed ? "transposed between elements)" : "NOT transposed, as --uncrossed-feeder models it)"),
              "font-size=\"15\" font-weight=\"bold\"");
    const double boom = m.elements.back().x;
    // A long stub would squeeze the array, so it is drawn no longer than a quarter of the boom, or
    // a twentieth of the first element if that is more, which keeps it visible on a very short
    // boom. With a 4 m boom and 3 m element, a 1.5 m stub is drawn as 1 m.
    const double stub_drawn =
        m.stub ? std::min(m.stub_length, std::max(boom * 0.25, 0.05 * m.elements.front().length)) : 0;
    const double longest = m.elements.front().length;
    const double width_m = boom + stub_drawn;
    // The tighter direction decides. Between 740 and 1030, a 5 m width allows 156 pixels per metre
    // and a 3 m element 86.7, so 86.7 is used. The 1e-9 avoids a division by zero for one element
    // without a stub.
    const double scale = std::min((right - left - 40) / std::max(width_m, 1e-9), (bottom - top - 30) / longest);
    const double x_origin = left + 20 + stub_drawn * scale;
    const double y_mid = (top + bottom - 20) / 2;
    auto X = [&](double metres) { return x_origin + metres * scale; };
    s += line(X(0), y_mid, X(boom), y_mid, "stroke=\"#bbb\" stroke-width=\"3\"");
    for (const ElementWire& w : m.elements) {
        const double h = w.length / 2 * scale;
        s += line(X(w.x), y_mid - h, X(w.x), y_mid + h, "stroke=\"#1f4fa0\" stroke-width=\"2\"");
    }
    s += text(X(0), y_mid - longest / 2 * scale - 4, "1", "text-anchor=\"middle\" font-size=\"11\"");
    s += text(X(boom), y_mid - m.elements.back().length / 2 * scale - 4, std::to_string(m.elements.size()),
              "text-anchor=\"middle\" font-size=\"11\"");
    // The two feeder wires, drawn apart from the boom so that each crossing shows.
    const double d = 6;
    const std::string feeder =
        m.crossed ? "stroke=\"#c60\" stroke-width=\"1.2\"" : "stroke=\"#d00\" stroke-width=\"1.2\"";
    for (std::size_t i = 0; i + 1 < m.elements.size(); ++i) {
        const double xa = X(m.elements[i].x), xb = X(m.elements[i + 1].x);
        // When crossed, a wire that ends a bay below the boom must start the next one there, so
        // the sign alternates. When not crossed, flip is 1 and the sign only swaps which call
        // draws which of the two parallel wires.
        const double sign = (i % 2 == 0) ? 1 : -1;
        const double flip = m.crossed ? -1 : 1;
        s += line(xa, y_mid + sign * d, xb, y_mid + sign * flip * d, feeder);
        s += line(xa, y_mid - sign * d, xb, y_mid - sign * flip * d, feeder);
    }
    if (m.stub) {
        s += line(X(0), y_mid - d, X(-stub_drawn), y_mid - d, "stroke=\"#c60\" stroke-dasharray=\"4 3\"");
        s += line(X(0), y_mid + d, X(-stub_drawn), y_mid + d, "stroke=\"#c60\" stroke-dasharray=\"4 3\"");
        // The short that closes the stub's far end.
        s += line(X(-stub_drawn), y_mid - d, X(-stub_drawn), y_mid + d, "stroke=\"#c60\"");
    }
    s += "<circle cx=\"" + n(X(boom)) + "\" cy=\"" + n(y_mid) + "\" r=\"5\" fill=\"#d00\"/>\n";
    s += text(X(boom) + 8, y_mid + 18, "feed", "font-size=\"11\" fill=\"#d00\"");
    // A scale bar of a round number of metres.
    const double bar = nice_step(width_m, 5);
    const double bar_y = bottom - 8;
    s += line(left + 20, bar_y, left + 20 + bar * scale, bar_y, "stroke=\"#000\" stroke-width=\"2\"");
    s += text(left + 24 + bar * scale, bar_y + 4, label(bar) + " m", "font-size=\"11\"");
    std::string caption = "boom " + label(std::round(boom * 100) / 100) + " m, longest element " +
                          label(std::round(longest * 100) / 100) + " m";
    if (m.stub)
        caption += ", shorted stub " + label(std::round(m.stub_length * 100) / 100) + " m (dashed" +
                   (stub_drawn < m.stub_length ? ", drawn shortened)" : ")");
    s += text(right, bar_y + 4, caption, "text-anchor=\"end\" font-size=\"11\"");
    return s;
}

}  // namespace

std::string analysis_svg(const NecModel& m, const Analysis& a) {
    const std::vector<SweepPoint>& pts = a.points;
    const double page_h = 1040;
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + n(page_w) + "\" height=\"" + n(page_h) +
         "\" viewBox=\"0 0 " + n(page_w) + " " + n(page_h) + "\" font-family=\"sans-serif\">\n";
    s += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    const DesignRequest& r = m.design.request;
    // snprintf cuts a longer title to 199 characters. The c_str() pointers belong to temporaries
    // that live until the call's statement ends, so they cannot be taken out into pointers set
    // beforehand.
    char title[200];
    std::snprintf(
        title, sizeof title, "LPDA %g to %g MHz, tau %g, %s, %zu elements, feeder Z0 %.1f ohm%s%s; lpda-model %s",
        static_cast<double>(r.f_low), static_cast<double>(r.f_high), static_cast<double>(m.design.state.tau),
        (r.alpha_degrees ? "alpha " + label(*r.alpha_degrees) : "sigma " + label(m.design.state.sigma)).c_str(),
        m.elements.size(), m.feeder_z0, m.crossed ? "" : " NOT crossed",
        m.ground ? (", " + label(m.z) + " m over ground").c_str() : ", free space", m.version.c_str());
    s += text(left, 24, title, "font-size=\"14\"");

    // The scale reaches at least 3, which keeps the SWR 2 line inside the panel, and at most 10.
    // Clipping is judged before rounding up: a peak of 9.6 gives a top of 10 unclipped, one of
    // 10.4 is clipped.
    double swr_top = 3;
    for (const SweepPoint& q : pts)
        if (std::isfinite(q.swr)) swr_top = std::max(swr_top, q.swr);
    const bool clipped = swr_top > 10;
    swr_top = std::min(10.0, std::ceil(swr_top));
    const Panel swr{60, 310, m.f_low, m.f_high, 1, swr_top};
    s += axes(swr, "SWR against " + label(a.swr_ref) + " ohm" + (clipped ? " (drawn up to 10)" : ""), "SWR");
    s += anomaly_bands(swr, pts, m.step / 2);
    s += line(left, swr.y(2), right, swr.y(2), "stroke=\"#080\" stroke-dasharray=\"6 4\"");
    s += text(right - 4, swr.y(2) - 4, "SWR 2", "text-anchor=\"end\" font-size=\"11\" fill=\"#080\"");
    s += curve(swr, pts, &SweepPoint::swr, "#7a1fa0");
    s += anomaly_marks(swr, pts, &SweepPoint::swr);

    // Starting from 0 and 10 keeps the 8 dB line in view. F/B counts for no more than 50 at the
    // top, so that a very deep null does not flatten the gain curve. The limits then go outward to
    // multiples of 5: -2.3 and 33 give -5 and 35.
    double lo = 0, hi = 10;
    for (const SweepPoint& q : pts) {
        lo = std::min({lo, q.gain_dbi, q.fb_db});
        hi = std::max({hi, q.gain_dbi, std::min(q.fb_db, 50.0)});
    }
    const Panel gain{370, 640, m.f_low, m.f_high, std::floor(lo / 5) * 5, std::ceil(hi / 5) * 5};
    s += axes(gain, "Forward gain (dBi, blue) and front-to-back ratio (dB, green)", "dB");
    s += anomaly_bands(gain, pts, m.step / 2);
    s += line(left, gain.y(8), right, gain.y(8), "stroke=\"#080\" stroke-dasharray=\"2 4\"");
    s += text(right - 4, gain.y(8) - 4, "F/B 8 dB", "text-anchor=\"end\" font-size=\"11\" fill=\"#080\"");
    s += curve(gain, pts, &SweepPoint::fb_db, "#1a8a3a");
    s += curve(gain, pts, &SweepPoint::gain_dbi, "#1f4fa0");
    s += anomaly_marks(gain, pts, &SweepPoint::gain_dbi);
    s += anomaly_marks(gain, pts, &SweepPoint::fb_db);
    int anomalous = 0;
    // Counts frequencies, so a point with several anomalies counts once.
    for (const SweepPoint& q : pts) anomalous += q.anomalies.empty() ? 0 : 1;
    s += text(left, 690,
              anomalous == 0 ? "No anomalies (F/B below 8 dB, gain dips over 1 dB, SWR spikes)."
                             : std::to_string(anomalous) + (anomalous == 1 ? " frequency" : " frequencies") +
                                   " with anomalies, shaded red and circled.",
              std::string("font-size=\"13\" fill=\"") + (anomalous ? "#d00" : "#080") + "\"");
    s += array_view(m, 740, 1030);
    s += "</svg>\n";
    return s;
}

}  // namespace lpda::model
