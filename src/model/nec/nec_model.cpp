// Builds the NEC-2 model of the designed array and writes its cards.
#include "model/nec/nec_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "console/numbers/number_format.h"
#include "model/array/build_warnings.h"
#include "model/array/cutlist.h"
#include "model/array/feeder_line.h"
#include "model/array/lengths.h"
#include "model/nec/cards.h"

namespace lpda::model {

using namespace cards;

namespace {

constexpr double metres_per_inch = 0.0254;
constexpr double light_speed = 299.792458;  // metres per microsecond: lambda = c / MHz

// About `per_wavelength` segments per wavelength at the highest frequency,
// odd. A short element gets at least 15 where its segments stay 8 radii
// long (the few short elements of a UHF array move R by 6.5 % when doubled
// from 9, 4.6 % from 15), and never fewer than 9.
int segments_for(double length, double lambda_min, int per_wavelength, double radius) {
    int n = static_cast<int>(std::ceil(length / lambda_min * per_wavelength));
    int short_minimum = std::min(15, static_cast<int>(length / (8 * radius)));
    if (short_minimum % 2 == 0) --short_minimum;
    n = std::max({n, short_minimum, 9});
    if (n % 2 == 0) ++n;
    return n;
}

void check_segments(NecModel& m, const std::string& name, double length, int segments, double radius) {
    const double seg = length / segments;
    const double lambda_min = light_speed / m.f_high;
    const double lambda_max = light_speed / m.f_low;
    char text[200];
    if (seg > 0.1 * lambda_min) {
        std::snprintf(text, sizeof text, "%s: segments of %.4g m are longer than 0.1 wavelength at %.6g MHz",
                      name.c_str(), seg, m.f_high);
        m.warnings.push_back(text);
    }
    if (seg < 1e-3 * lambda_max) {
        std::snprintf(text, sizeof text, "%s: segments of %.4g m are shorter than 0.001 wavelength at %.6g MHz",
                      name.c_str(), seg, m.f_low);
        m.warnings.push_back(text);
    }
    if (seg < 8 * radius) {
        std::snprintf(text, sizeof text, "%s: segments of %.4g m are shorter than 8 wire radii (%.4g m)", name.c_str(),
                      seg, 8 * radius);
        m.warnings.push_back(text);
    }
}

// Hundredths of an inch in metres as the cut list prints them, to 0.1 mm.
double printed_metres(std::int64_t hundredths) { return std::stod(hundredths_to_mm(hundredths)) / 1000; }

// Comment cards for a text, wrapped at blanks within 80 columns: the engine
// fails on a card much longer than that.
std::string comment(const std::string& text) {
    constexpr std::size_t width = 80 - 3;
    std::string lines, rest = text;
    while (rest.size() > width) {
        std::size_t cut = rest.rfind(' ', width);
        if (cut == std::string::npos || cut == 0) cut = width;
        lines += cm(rest.substr(0, cut));
        rest = "  " + rest.substr(rest[cut] == ' ' ? cut + 1 : cut);
    }
    return lines + cm(rest);
}

// The line the deck's TL cards model, beside the dialog's figure, and the
// warnings.
std::string feeder_line_comment(const NecModel& m) {
    const FeederLine line = feeder_line(m.design);
    char text[200];
    std::snprintf(text, sizeof text, "feeder line: Z0 %.1f ohm %s; velocity factor %g", m.feeder_z0,
                  line.wires_touch() ? "(the dialog's: the wires touch)" : "of the wires as spaced", m.feeder_vf);
    std::string c = comment(text);
    if (line.differs()) {
        std::snprintf(text, sizeof text,
                      "feeder line: its Z0 differs from the dialog's %.1f ohm by %+.1f %%, so the feed R will "
                      "differ from R0",
                      line.dialog_z0, line.difference() * 100);
        c += comment(text);
    }
    for (const std::string& w : m.warnings) c += comment("warning: " + w);
    return c;
}

}  // namespace

int default_points(double f_low, double f_high) {
    // About 0.25 MHz at the top of HF, scaled with frequency: narrow anomalies
    // are a few hundred kHz wide there and proportionally wider higher up.
    const double step = 0.25 * f_high / 30.0;
    const int n = static_cast<int>(std::ceil((f_high - f_low) / step - 1e-9)) + 1;
    return n < 2 ? 2 : n;
}

NecModel build_nec_model(const ModelDesign& d, const ModelOptions& o, const std::string& version) {
    const DesignState& s = d.state;
    NecModel m;
    m.design = d;
    m.version = version;
    m.f_low = s.f_low;
    m.f_high = s.f_high;
    if (const std::optional<std::string> why = no_array_reason(d)) throw std::runtime_error(*why);
    if (!(m.f_low > 0)) throw std::runtime_error("the model needs 0 < --low < --high");
    if (o.sweep_low) m.f_low = *o.sweep_low;
    if (o.sweep_high) m.f_high = *o.sweep_high;
    if (!(m.f_low > 0) || !(m.f_high > m.f_low))
        throw std::runtime_error("the sweep needs 0 < --sweep-low < --sweep-high (here " + real(m.f_low) + " to " +
                                 real(m.f_high) + " MHz)");
    m.segments_per_wavelength = o.segments_per_wavelength;
    if (d.lengths.size() > 300)
        throw std::runtime_error("the design has " + std::to_string(d.lengths.size()) +
                                 " elements; more than 300 is beyond what the engine can run in reasonable time");
    m.points = o.points > 0 ? o.points : default_points(m.f_low, m.f_high);
    if (m.points < 2) throw std::runtime_error("--points must be at least 2");
    m.step = (m.f_high - m.f_low) / (m.points - 1);
    m.radius = s.element_dia * metres_per_inch / 2;
    m.ground = o.height_m.has_value();
    m.z = o.height_m.value_or(0.0);
    const FeederLine line = feeder_line(d);
    m.feeder_z0 = line.modelled_z0;
    m.dialog_z0 = line.dialog_z0;
    m.feeder_vf = line.velocity_factor;
    m.crossed = o.crossed;
    m.stub = o.stub;
    m.stub_length = (o.stub_inches ? static_cast<double>(*o.stub_inches) * metres_per_inch
                                   : printed_metres(hundredths_of(schedule_inches(s.stub_length))));
    if (!(m.feeder_z0 > 0)) throw std::runtime_error("the feeder's Z0 is not positive; check --feeder-spacing");

    // Segmented for the highest frequency modelled: the design's, or the
    // sweep's where that goes higher.
    const double lambda_min = light_speed / std::max(m.f_high, static_cast<double>(s.f_high));
    // The cut list's lengths and positions, so that a builder who cuts to
    // the list builds what is modelled.
    for (const CutRow& row : cut_rows(d)) {
        ElementWire w;
        w.tag = row.element;
        w.x = printed_metres(row.position_h);
        w.length = printed_metres(row.length_h);
        w.segments = segments_for(w.length, lambda_min, m.segments_per_wavelength, m.radius);
        m.elements.push_back(w);
        check_segments(m, "element " + std::to_string(w.tag), w.length, w.segments, m.radius);
    }
    if (m.stub) {
        // One segment two longest wavelengths behind the array, far enough
        // not to couple. Its length is the geometric mean of the engine's
        // limits (0.1 wavelength at the highest frequency, 0.001 at the
        // lowest), the same margin from both, and it is thin enough for 8
        // radii and more whatever the elements' diameter.
        m.dummy_tag = static_cast<int>(m.elements.size()) + 1;
        m.dummy_length = std::sqrt(0.1 * lambda_min * 1e-3 * light_speed / m.f_low);
        m.dummy_radius = std::min(m.radius, m.dummy_length / 20);
        m.dummy_x = -2 * light_speed / m.f_low;
        check_segments(m, "the stub's end wire", m.dummy_length, 1, m.dummy_radius);
    }
    for (const std::string& w : build_warnings(d)) m.warnings.push_back(w);
    return m;
}

int total_segments(const NecModel& m) {
    int n = m.stub ? 1 : 0;
    for (const ElementWire& w : m.elements) n += w.segments;
    return n;
}

std::string deck_structure(const NecModel& m) {
    const DesignState& s = m.design.state;
    const DesignRequest& r = m.design.request;
    std::string deck;
    deck += cm("LPDA by lpda-model " + m.version);
    deck += cm("design:" + number_string(s.f_low) + " to" + number_string(s.f_high) + " MHz, tau" +
               number_string(s.tau) + ", sigma" + number_string(s.sigma) +
               (r.alpha_degrees ? ", from alpha" + number_string(*r.alpha_degrees) + " deg" : std::string()) + ", " +
               std::to_string(m.elements.size()) + " elements");
    deck += comment("feeder: R0" + number_string(s.r0) + " ohm, element dia" + number_string(s.element_dia) +
                    " in, the dialog's Z0" + number_string(s.z0_actual) + " ohm");
    deck += cm("feeder dia" + number_string(s.feeder_dia) + " in, spacing" + number_string(s.spacing_actual) + " in, " +
               (m.crossed ? "crossed" : "NOT crossed"));
    deck += feeder_line_comment(m);
    deck += cm("stub: " + (m.stub ? "shorted, " + real(m.stub_length) + " m" : std::string("none")));
    deck +=
        cm((m.ground ? "over average ground (er 13, 0.005 S/m) at " + real(m.z) + " m" : std::string("free space")) +
           "; metres; boom along +X, forward is +X");
    deck += ce();
    for (const ElementWire& w : m.elements)
        deck += gw(w.tag, w.segments, {w.x, -w.length / 2, m.z}, {w.x, w.length / 2, m.z}, m.element_radius(w));
    if (m.stub)
        deck += gw(m.dummy_tag, 1, {m.dummy_x, -m.dummy_length / 2, m.z}, {m.dummy_x, m.dummy_length / 2, m.z},
                   m.dummy_radius);
    // Average ground: relative permittivity 13, conductivity 0.005 S/m.
    deck += m.ground ? ge(1) + gn(2, 0, 13, 0.005) : ge(0) + gn(-1);
    // Crossed: the line's Z0 negative.
    for (std::size_t i = 0; i + 1 < m.elements.size(); ++i) {
        const ElementWire& a = m.elements[i];
        const ElementWire& b = m.elements[i + 1];
        const double z0 = m.line_impedance(i);
        deck += tl({a.tag, a.centre()}, {b.tag, b.centre()}, m.crossed ? -z0 : z0, (b.x - a.x) / m.feeder_vf);
    }
    if (m.stub) {
        const ElementWire& a = m.elements.front();
        deck += tl({a.tag, a.centre()}, {m.dummy_tag, 1}, m.line_impedance(m.elements.size() - 1),
                   m.stub_length / m.feeder_vf, FarEnd::shorted);
    }
    const ElementWire& front = m.elements.back();
    deck += ex({front.tag, front.centre()}, 1, 0);
    deck += pt(-1);
    return deck;
}

std::string deck_sweep(const NecModel& m, int n, double f0, double df) {
    // Free space: the two directions along the boom. Over ground: the
    // elevation cut through both, every 2 degrees above the horizon.
    const Pattern along_boom = m.ground ? Pattern{.theta_count = 46, .phi_count = 2, .theta_step = 2, .phi_step = 180}
                                        : Pattern{.theta_count = 1, .phi_count = 2, .theta_deg = 90, .phi_step = 180};
    return fr(n, f0, df) + rp(along_boom);
}

std::string deck_average_gain(double mhz) {
    return fr(1, mhz, 0) + rp({.theta_count = 37, .phi_count = 73, .xnda = 1001, .theta_step = 5, .phi_step = 5});
}

NecModel with_doubled_segments(const NecModel& m) {
    NecModel d = m;
    for (ElementWire& w : d.elements) w.segments = 2 * w.segments + 1;
    return d;
}

NecModel in_free_space(const NecModel& m) {
    NecModel f = m;
    f.ground = false;
    f.z = 0;
    return f;
}

std::string deck_azimuth_cut(double mhz) {
    return fr(1, mhz, 0) + rp({.theta_count = 1, .phi_count = 73, .theta_deg = 90, .phi_step = 5});
}

std::string deck_elevation_cut(double mhz) {
    return fr(1, mhz, 0) + rp({.theta_count = 91, .phi_count = 2, .theta_step = 1, .phi_step = 180});
}

std::string nec_deck(const NecModel& m) { return deck_structure(m) + deck_sweep(m, m.points, m.f_low, m.step) + en(); }

}  // namespace lpda::model
