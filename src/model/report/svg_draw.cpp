// The SVG page's primitives.
#include "model/report/svg_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lpda::model::svg {

std::string num(double v) {
    char b[32];
    // NaN and infinity become 0.00, because either one printed as a word would make the coordinate
    // attribute invalid.
    std::snprintf(b, sizeof b, "%.2f", std::isfinite(v) ? v : 0.0);
    return b;
}

std::string fig(double v, int decimals) {
    char b[48];
    std::snprintf(b, sizeof b, "%.*f", decimals, v);
    std::string s = b;
    // "-0.00" reads as a sign that is not there.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

std::string short_fig(double v) {
    char b[32];
    // Tiny remainders count as zero, so a tick at the origin reads "0" and not something like
    // 1e-17 or "-0".
    std::snprintf(b, sizeof b, "%g", std::abs(v) < 1e-9 ? 0.0 : v);
    return b;
}

std::string escaped(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    // One pass over the bytes, so the ampersand of an entity just written is not escaped again.
    // The bytes of a multi-byte UTF-8 character match no case and are copied as they are.
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

double text_width(const std::string& s, double font_size) {
    // Counted in characters, not bytes (the page uses a few UTF-8 signs);
    // 0.62 em is above the average width of a sans-serif face's letters
    // and digits.
    double chars = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so "≤" counts once, not
    // three times. Ten characters at size 12 give 74.4.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) chars += 1;
    return chars * font_size * 0.62;
}

std::string text(double x, double y, const std::string& s, const std::string& attrs) {
    return "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\"" + (attrs.empty() ? "" : " " + attrs) + ">" + escaped(s) +
           "</text>\n";
}

std::string span(const std::string& s, const std::string& colour, const std::string& attrs) {
    return "<tspan fill=\"" + colour + "\"" + (attrs.empty() ? "" : " " + attrs) + ">" + escaped(s) + "</tspan>";
}

// `inner` goes in unescaped, since escaping it here would turn its tspan tags into visible text.
std::string spans(double x, double y, const std::string& inner, const std::string& attrs) {
    // The spaces between a legend's parts are kept as written.
    return "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" xml:space=\"preserve\"" +
           (attrs.empty() ? "" : " " + attrs) + ">" + inner + "</text>\n";
}

std::string line(double x1, double y1, double x2, double y2, const std::string& attrs) {
    return "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" + num(y2) + "\" " +
           attrs + "/>\n";
}

std::string rect(double x, double y, double w, double h, const std::string& attrs) {
    // A negative width or height is an error in SVG, so it is drawn as 0.
    return "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(std::max(0.0, w)) + "\" height=\"" +
           num(std::max(0.0, h)) + "\" " + attrs + "/>\n";
}

std::string circle(double cx, double cy, double r, const std::string& attrs) {
    return "<circle cx=\"" + num(cx) + "\" cy=\"" + num(cy) + "\" r=\"" + num(r) + "\" " + attrs + "/>\n";
}

std::string polyline(const std::vector<std::pair<double, double>>& points, const std::string& attrs) {
    std::string s = "<polyline fill=\"none\" " + attrs + " points=\"";
    for (const auto& [x, y] : points) s += num(x) + "," + num(y) + " ";
    s += "\"/>\n";
    return s;
}

double nice_step(double span, int ticks) {
    // Written as a negation so that NaN is caught along with zero and negative spans, before the
    // logarithm.
    if (!(span > 0)) return 1;
    const double raw = span / ticks;
    const double mag = std::pow(10, std::floor(std::log10(raw)));
    // Takes the first round step not below the raw one: span 30 in 4 ticks gives raw 7.5 and mag
    // 1, hence 10. The small tolerance keeps a raw step that rounding left just above a candidate
    // from jumping to the next.
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (raw <= m * mag * (1 + 1e-9)) return m * mag;
    return 10 * mag;
}

// Not clamped, unlike y(); f1 must differ from f0, or this divides by zero.
double FrequencyPlot::x(double mhz) const { return box.x + (mhz - f0) / (f1 - f0) * box.w; }

double FrequencyPlot::y(double v) const {
    // NaN would pass through the clamp, so it is put at the top edge first; infinities are handled
    // by the clamp itself, which needs v0 <= v1.
    if (std::isnan(v)) v = v1;
    const double c = std::clamp(v, v0, v1);
    // SVG's y grows downwards, so v0 lies at the bottom: in a range of 1 to 3, the value 2 falls
    // at half height.
    return box.bottom() - (c - v0) / (v1 - v0) * box.h;
}

std::string frequency_frame(const FrequencyPlot& p, const std::string& title, const std::string& value_name) {
    const Box& b = p.box;
    std::string s = rect(b.x, b.y, b.w, b.h, "fill=\"#fbfbfb\" stroke=\"none\"");
    s += text(b.x, b.y - 13, title, "font-size=\"15\" font-weight=\"bold\"");
    // Frequency ticks at least 50 px apart, whatever the band.
    const double fs = nice_step(p.f1 - p.f0, std::max(2, static_cast<int>(b.w / 60)));
    // Starts at the first multiple of the step within the range: from 14 with step 2.5, ceil(5.6)
    // gives 15. The tolerances keep a tick that lies exactly on either end despite rounding error.
    for (double v = std::ceil(p.f0 / fs - 1e-9) * fs; v <= p.f1 + fs * 1e-6; v += fs) {
        s += line(p.x(v), b.y, p.x(v), b.bottom(), "stroke=\"#ddd\"");
        // Repeated addition lets v drift, so the label is taken from the nearest whole multiple of
        // the step.
        s += text(p.x(v), b.bottom() + 16, short_fig(std::round(v / fs) * fs),
                  "text-anchor=\"middle\" font-size=\"12\"");
    }
    s += text(b.right(), b.bottom() + 32, "MHz", "text-anchor=\"end\" font-size=\"12\"");
    const double vs = nice_step(p.v1 - p.v0, std::max(2, static_cast<int>(b.h / 40)));
    for (double v = std::ceil(p.v0 / vs - 1e-9) * vs; v <= p.v1 + vs * 1e-6; v += vs) {
        s += line(b.x, p.y(v), b.right(), p.y(v), "stroke=\"#ddd\"");
        s += text(b.x - 6, p.y(v) + 4, short_fig(std::round(v / vs) * vs), "text-anchor=\"end\" font-size=\"12\"");
    }
    // The outline comes after the grid, which would otherwise be drawn over it.
    s += rect(b.x, b.y, b.w, b.h, "fill=\"none\" stroke=\"#444\"");
    const double mid = b.y + b.h / 2;
    // The rotation is about the text's own anchor; without that centre it would turn about the
    // origin and land elsewhere.
    s += text(
        b.x - 46, mid, value_name,
        "font-size=\"12\" text-anchor=\"middle\" transform=\"rotate(-90 " + num(b.x - 46) + " " + num(mid) + ")\"");
    return s;
}

}  // namespace lpda::model::svg
