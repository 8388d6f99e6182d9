// The array as built: the nominal model with one trial's errors.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/array/feeder_line.h"
#include "model/tolerance/tolerance.h"

namespace lpda::model {

namespace {

// Applies one trial's drawn errors to a copy of the nominal model. trial_models draws the numbers
// for all trials from the seed and hands each set to perturbed_model, which scales them by the
// half-widths in ToleranceErrors. errors_problem tells beforehand whether those half-widths suit
// the model; perturbed_model does not call it, so a caller must ask first.
constexpr double metres_per_inch = 0.0254;

std::string mm(double metres) {
    char t[32];
    std::snprintf(t, sizeof t, "%.1f mm", metres * 1000);
    return t;
}

}  // namespace

const char* source_name(ErrorSource s) {
    switch (s) {
        case ErrorSource::length: return "length";
        case ErrorSource::position: return "position";
        case ErrorSource::diameter: return "diameter";
        case ErrorSource::spacing: return "spacing";
    }
    return "?";
}

// Ties each source to its field, so that errors_problem can test all four in one loop.
double ToleranceErrors::of(ErrorSource s) const {
    switch (s) {
        case ErrorSource::length: return length_m;
        case ErrorSource::position: return position_m;
        case ErrorSource::diameter: return diameter_m;
        case ErrorSource::spacing: return spacing_m;
    }
    return 0;
}

// The other half-widths stay zero and perturbed_model skips them, so with the same draws the
// remaining source gets the same errors as in the full trial.
ToleranceErrors ToleranceErrors::only(ErrorSource s) const {
    ToleranceErrors e;
    if (s == ErrorSource::length) e.length_m = length_m;
    if (s == ErrorSource::position) e.position_m = position_m;
    if (s == ErrorSource::diameter) e.diameter_m = diameter_m;
    if (s == ErrorSource::spacing) e.spacing_m = spacing_m;
    return e;
}

int feeder_lines(const NecModel& m) {
    // Converted to int before the subtraction, since an unsigned 0 - 1 would wrap to a huge
    // number. Five elements with a stub give 4 + 1 = 5 lines.
    const int between = std::max(0, static_cast<int>(m.elements.size()) - 1);
    return between + (m.stub ? 1 : 0);
}

std::string errors_problem(const NecModel& m, const ToleranceErrors& e) {
    if (m.elements.empty()) return "the model has no elements";
    double shortest = m.elements.front().length;
    // Stays infinite for a single element, which has no neighbour to swap with.
    double closest = HUGE_VAL;
    for (std::size_t i = 0; i < m.elements.size(); ++i) {
        shortest = std::min(shortest, m.elements[i].length);
        if (i > 0) closest = std::min(closest, std::abs(m.elements[i].x - m.elements[i - 1].x));
    }
    for (int k = 0; k < error_source_count; ++k) {
        const ErrorSource s = static_cast<ErrorSource>(k);
        if (e.of(s) < 0 || !std::isfinite(e.of(s))) return std::string("the ") + source_name(s) + " error is negative";
        if (e.of(s) >= shortest)
            return std::string("the ") + source_name(s) + " error of " + mm(e.of(s)) +
                   " is not less than the shortest element (" + mm(shortest) + ")";
    }
    // Two neighbours can each move the full error towards each other, hence the factor 2. At a
    // closest spacing of 100 mm, 50 mm is refused, while 49 mm still leaves 2 mm.
    if (2 * e.position_m >= closest)
        return "the position error of " + mm(e.position_m) +
               " could swap neighbouring elements: it must be less than half the closest spacing (" + mm(closest) + ")";
    const double diameter = 2 * m.radius;
    if (e.diameter_m >= diameter)
        return "the diameter error of " + mm(e.diameter_m) + " is not less than the elements' diameter (" +
               mm(diameter) + ")";
    if (e.spacing_m > 0) {
        const FeederLine line = feeder_line(m.design);
        if (line.wires_touch()) return "the feeder's wires touch as designed: there is no spacing to be off";
        // The clear distance between the wires' surfaces: the spacing less half a diameter on each
        // side. A 1 in spacing with 0.25 in wire leaves 0.75 in, or 19.05 mm.
        const double gap = (line.spacing_in - line.wire_dia_in) * metres_per_inch;
        if (e.spacing_m >= gap)
            return "the spacing error of " + mm(e.spacing_m) + " could make the feeder's wires touch (they are " +
                   mm(gap) + " apart)";
    }
    return "";
}

// The draws must cover every element for each source whose error is above zero, and every feeder
// line for the spacing; at() throws std::out_of_range when they are too few.
NecModel perturbed_model(const NecModel& nominal, const ToleranceErrors& e, const TrialDraws& d) {
    NecModel m = nominal;
    for (std::size_t i = 0; i < m.elements.size(); ++i) {
        ElementWire& w = m.elements[i];
        if (e.length_m > 0) w.length += e.length_m * d.length.at(i);
        if (e.position_m > 0) w.x += e.position_m * d.position.at(i);
        // The error is one of diameter, so the radius takes half: 0.2 mm with a draw of -0.5 makes
        // the radius 0.05 mm smaller.
        if (e.diameter_m > 0)
            w.radius = nominal.element_radius(nominal.elements[i]) + e.diameter_m * d.diameter.at(i) / 2;
    }
    if (e.spacing_m > 0) {
        // In inches, as the design holds the feeder, so that a line drawn no
        // error carries the nominal Z0 to the last bit.
        const FeederLine line = feeder_line(nominal.design);
        const double error_in = e.spacing_m / metres_per_inch;
        // The copy may already hold values, and push_back would add to them. The new ones follow
        // the draws' order: the lines between elements, then the stub's.
        m.line_z0.clear();
        for (int k = 0; k < feeder_lines(m); ++k)
            m.line_z0.push_back(
                line.velocity_factor *
                two_wire_z0(line.spacing_in + error_in * d.spacing.at(static_cast<std::size_t>(k)), line.wire_dia_in));
    }
    return m;
}

std::vector<NecModel> trial_models(const NecModel& nominal, const ToleranceErrors& e, int trials, std::uint64_t seed) {
    std::vector<NecModel> models;
    // The counts come from the nominal model, so each trial has a draw for every element and line
    // that perturbed_model visits.
    for (const TrialDraws& d :
         draw_trials(trials, seed, static_cast<int>(nominal.elements.size()), feeder_lines(nominal)))
        models.push_back(perturbed_model(nominal, e, d));
    return models;
}

}  // namespace lpda::model
