// The drawing primitives of the SVG page: numbers for coordinates and for
// figures, text escaped for XML, the few elements the page is made of, and
// the frame of a plot against frequency. Every string that reaches the page
// as text goes through escaped().
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace lpda::model::svg {

// A coordinate: two decimals.
std::string num(double v);
// A figure as the reports print it: fixed decimals, no "-0".
std::string fig(double v, int decimals);
// A figure in %g form, for tick labels and inputs.
std::string short_fig(double v);
// The text with &, <, > and the quotes written as XML entities.
std::string escaped(const std::string& s);

// An estimate of the width of a line of sans-serif text, generous enough that
// two lines placed by it do not touch.
double text_width(const std::string& s, double font_size);

// A text element; `s` is escaped here, `attrs` are trusted attributes.
std::string text(double x, double y, const std::string& s, const std::string& attrs = "");
// A tspan of its own colour, for legends: escaped like text().
std::string span(const std::string& s, const std::string& colour, const std::string& attrs = "");
// A text element made of tspans (already escaped by span()).
std::string spans(double x, double y, const std::string& inner, const std::string& attrs = "");
std::string line(double x1, double y1, double x2, double y2, const std::string& attrs);
std::string rect(double x, double y, double w, double h, const std::string& attrs);
std::string circle(double cx, double cy, double r, const std::string& attrs);
std::string polyline(const std::vector<std::pair<double, double>>& points, const std::string& attrs);

// A round step (1, 2, 2.5 or 5 times a power of ten) that cuts `span` into
// about `ticks` pieces.
double nice_step(double span, int ticks);

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    double right() const { return x + w; }
    double bottom() const { return y + h; }
};

// A plot against frequency: the box of its drawing area and the ranges it
// shows. Values outside the range are drawn on its edge.
struct FrequencyPlot {
    Box box;
    double f0 = 0, f1 = 1;
    double v0 = 0, v1 = 1;
    double x(double mhz) const;
    double y(double v) const;  // clamped to the range; not finite: the edge it tends to
};

// The frame, grid, ticks and names of a frequency plot: the title above the
// box, the value's name beside the left axis, "MHz" under the right end.
std::string frequency_frame(const FrequencyPlot& p, const std::string& title, const std::string& value_name);

}  // namespace lpda::model::svg
