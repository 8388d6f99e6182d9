// The array seen from above: the elements and the boom to one scale, forward
// (towards the short elements) to the right, the stub behind the longest
// element; under it the element span, the recommended boom and the dialog's
// design boom as dimension lines, in the cut list's words and figures. The
// two feeder wires lie a few millimetres apart, which no scale that shows
// the array can draw: they are drawn apart along the boom, marked not to
// scale, and their cross-section is drawn beside the array to a scale of
// its own.
#include <algorithm>
#include <cmath>

#include "model/array/cutlist.h"
#include "model/report/svg_panels.h"

namespace lpda::model::svg {

namespace {

constexpr const char* element_colour = "#1f4fa0";
constexpr const char* feeder_colour = "#c60";
constexpr const char* fault_colour = "#d00";

std::string mm(double v) { return fig(v, 1) + " mm"; }

// A dimension line from x1 to x2 at height y, its label centred above it, or
// beside it where the line is too short to hold it (within [lo, hi]).
std::string dimension(double x1, double x2, double y, const std::string& label, double lo, double hi,
                      const std::string& colour) {
    std::string s = line(x1, y, x2, y, "stroke=\"" + colour + "\"");
    s += line(x1, y - 5, x1, y + 5, "stroke=\"" + colour + "\"");
    s += line(x2, y - 5, x2, y + 5, "stroke=\"" + colour + "\"");
    const double w = text_width(label, 12);
    const std::string attrs = "font-size=\"12\" fill=\"" + colour + "\"";
    if (w + 8 <= x2 - x1) s += text((x1 + x2) / 2, y - 4, label, attrs + " text-anchor=\"middle\"");
    else if (x2 + 8 + w <= hi) s += text(x2 + 8, y + 4, label, attrs);
    else s += text(std::max(lo + w, x1 - 8), y + 4, label, attrs + " text-anchor=\"end\"");
    return s;
}

// The two feeder wires in section, to a scale that shows them: their
// diameter, their spacing centre to centre and the gap between them.
std::string feeder_section(double wire_mm, double spacing_mm, const Box& b) {
    std::string s = text(b.x, b.y + 12, "Feeder cross-section", "font-size=\"13\" font-weight=\"bold\"");
    s += text(b.x, b.y + 27, "enlarged, to a scale of its own", "font-size=\"11\" fill=\"#555\"");
    if (!(wire_mm > 0) || !(spacing_mm > 0)) {
        s += text(b.x, b.y + 50, "no feeder figures", "font-size=\"12\" fill=\"#666\"");
        return s;
    }
    const double scale = std::min((b.w - 20) / (spacing_mm + wire_mm), 50 / wire_mm);
    const double cy = b.y + 70;
    const double cx1 = b.x + 10 + wire_mm / 2 * scale;
    const double cx2 = cx1 + spacing_mm * scale;
    const bool touch = spacing_mm <= wire_mm;
    const std::string fill = touch ? fault_colour : feeder_colour;
    s += circle(cx1, cy, std::max(1.5, wire_mm / 2 * scale), "fill=\"" + fill + "\" opacity=\"0.8\"");
    s += circle(cx2, cy, std::max(1.5, wire_mm / 2 * scale), "fill=\"" + fill + "\" opacity=\"0.8\"");
    const double dim_y = cy + std::max(8.0, wire_mm / 2 * scale) + 10;
    s += line(cx1, dim_y, cx2, dim_y, "stroke=\"#444\"");
    s += line(cx1, dim_y - 4, cx1, dim_y + 4, "stroke=\"#444\"");
    s += line(cx2, dim_y - 4, cx2, dim_y + 4, "stroke=\"#444\"");
    s += text(b.x, dim_y + 18, "wires " + mm(wire_mm) + " diameter", "font-size=\"12\"");
    s += text(b.x, dim_y + 34, mm(spacing_mm) + " centre to centre", "font-size=\"12\"");
    const std::string gap = !touch                 ? "gap " + mm(spacing_mm - wire_mm)
                            : spacing_mm < wire_mm ? "no gap: the wires overlap"
                                                   : "no gap: the wires touch";
    s += text(b.x, dim_y + 50, gap, touch ? "font-size=\"12\" fill=\"#d00\"" : "font-size=\"12\"");
    return s;
}

}  // namespace

std::string array_plan(const NecModel& m, const Box& box) {
    std::string s;
    s += text(box.x, box.y + 14,
              std::string("The array from above, to scale: forward is to the right; the feeder ") +
                  (m.crossed ? "is transposed between elements" : "is NOT transposed (--uncrossed-feeder)"),
              "font-size=\"15\" font-weight=\"bold\"");
    if (m.elements.empty()) {
        s += text(box.x, box.y + 40, "no elements", "font-size=\"13\" fill=\"#666\"");
        return s;
    }
    const BoomFigures bf = boom_figures(m.design);
    const double section_w = 230;
    const Box area{box.x, box.y + 34, box.w - section_w - 30, 230};
    const double span = m.elements.back().x;
    const double room = bf.stub_room_mm / 1000;
    const double design = bf.design_mm / 1000;
    const double longest = m.elements.front().length;
    // A stub longer than the room behind element 1 is drawn shortened.
    const double stub_drawn = m.stub ? std::min(m.stub_length, std::max({room, span * 0.2, 0.05 * longest})) : 0;
    const double behind = std::max(room, stub_drawn);
    const double ahead = std::max(span, design);
    const double scale = std::min((area.w - 10) / std::max(behind + ahead, 1e-9), area.h / std::max(longest, 1e-9));
    // Centred in its area, the dimension lines with it.
    const double x0 = area.x + (area.w - (behind + ahead) * scale) / 2 + behind * scale;
    const double y_mid = area.y + area.h / 2;
    auto X = [&](double metres) { return x0 + metres * scale; };

    s += line(X(-room), y_mid, X(span), y_mid, "stroke=\"#bbb\" stroke-width=\"4\"");
    const double gap = m.elements.size() > 1 ? (X(span) - X(0)) / static_cast<double>(m.elements.size() - 1) : 99;
    for (std::size_t i = 0; i < m.elements.size(); ++i) {
        const ElementWire& w = m.elements[i];
        const double h = w.length / 2 * scale;
        s += line(X(w.x), y_mid - h, X(w.x), y_mid + h,
                  "class=\"element\" stroke=\"" + std::string(element_colour) + "\" stroke-width=\"2\"");
        // Every element's number where they stand apart, else the first and last.
        const bool labelled = gap >= 18 || i == 0 || i + 1 == m.elements.size();
        if (labelled)
            s += text(X(w.x), y_mid - h - 4, std::to_string(i + 1), "text-anchor=\"middle\" font-size=\"11\"");
    }
    // The feeder's two wires at their real spacing where the scale shows it
    // (at least a few pixels, and no wider than the longest element); else
    // drawn apart so that each transposition shows, and said to be.
    const DesignState& st = m.design.state;
    const double wire_mm = static_cast<double>(st.feeder_dia) * 25.4;
    const double spacing_mm = static_cast<double>(st.spacing_actual) * 25.4;
    const bool feeder_to_scale = spacing_mm / 1000 * scale >= 6 && spacing_mm / 1000 <= longest;
    const double d = feeder_to_scale ? spacing_mm / 1000 * scale / 2 : 5;
    const std::string feeder = "stroke=\"" + std::string(m.crossed ? feeder_colour : fault_colour) + "\"";
    for (std::size_t i = 0; i + 1 < m.elements.size(); ++i) {
        const double xa = X(m.elements[i].x), xb = X(m.elements[i + 1].x);
        const double sign = (i % 2 == 0) ? 1 : -1;
        const double flip = m.crossed ? -1 : 1;
        s += line(xa, y_mid + sign * d, xb, y_mid + sign * flip * d, "class=\"feeder\" " + feeder);
        s += line(xa, y_mid - sign * d, xb, y_mid - sign * flip * d, "class=\"feeder\" " + feeder);
    }
    if (m.stub) {
        const std::string dashed = "stroke=\"" + std::string(feeder_colour) + "\" stroke-dasharray=\"4 3\"";
        s += line(X(0), y_mid - d, X(-stub_drawn), y_mid - d, dashed);
        s += line(X(0), y_mid + d, X(-stub_drawn), y_mid + d, dashed);
        s +=
            line(X(-stub_drawn), y_mid - d, X(-stub_drawn), y_mid + d, "stroke=\"" + std::string(feeder_colour) + "\"");
    }
    s += circle(X(span), y_mid, 4, "fill=\"" + std::string(fault_colour) + "\"");
    s += text(X(span) + 8, y_mid + 4, "feed", "font-size=\"11\" fill=\"#d00\"");

    // The boom's three figures, as the cut list gives them.
    // Under the array, clear of the cross-section: the whole width.
    const double lo = box.x, hi = box.right();
    double y = area.bottom() + 24;
    s += dimension(X(0), X(span), y, "element span " + mm(bf.span_mm), lo, hi, "#222");
    y += 24;
    s += dimension(X(-room), X(span), y,
                   "boom (recommended) " + mm(bf.recommended_mm) + " (the span and " + mm(bf.stub_room_mm) +
                       " behind element 1 for the stub)",
                   lo, hi, "#222");
    y += 24;
    s += dimension(X(0), X(design), y, "boom length (design) " + mm(bf.design_mm) + " (the dialog's figure)", lo, hi,
                   "#777");
    y += 24;

    // The scale bar, a round number of metres, and what is drawn how.
    const double bar = nice_step(behind + ahead, 4);
    s += line(area.x, y, area.x + bar * scale, y, "stroke=\"#000\" stroke-width=\"2\"");
    s += text(area.x + bar * scale + 6, y + 4, short_fig(bar) + " m", "font-size=\"11\"");
    std::string caption = "element 1 " + mm(longest * 1000) + ", element " + std::to_string(m.elements.size()) + " " +
                          mm(m.elements.back().length * 1000) + " tip to tip";
    if (m.stub)
        caption += "; shorted stub " + mm(m.stub_length * 1000) + " (dashed" +
                   (stub_drawn < m.stub_length ? ", drawn shortened)" : ")");
    s += text(area.x + bar * scale + 50, y + 4, caption, "font-size=\"11\" fill=\"#444\"");
    s += text(area.x + bar * scale + 50, y + 20,
              "feeder wires " + mm(spacing_mm) + " apart centre to centre, " +
                  (feeder_to_scale ? "drawn to scale" : "drawn apart, not to scale"),
              "font-size=\"11\" fill=\"#444\"");

    s += feeder_section(wire_mm, spacing_mm, Box{box.right() - section_w, box.y + 34, section_w, 150});
    return s;
}

}  // namespace lpda::model::svg
