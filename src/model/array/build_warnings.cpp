// The warnings for an array that cannot be built as the design states it,
// from the feeder line as spaced and the cut list's rows.
#include "model/array/build_warnings.h"

#include <cstdio>

#include "model/array/cutlist.h"
#include "model/array/feeder_line.h"

namespace lpda::model {

namespace {

constexpr double mm_per_inch = 25.4;
constexpr double light_speed = 299.792458;  // metres per microsecond: lambda = c / MHz

std::string mm(double inches) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f mm", inches * mm_per_inch);
    return text;
}

// Every pattern here has a single conversion, so the second figure is usually left at its default;
// printf evaluates a surplus argument and ignores it. The buffer cuts a longer text at 95
// characters rather than overrunning.
std::string format(const char* pattern, double a, double b = 0) {
    char text[96];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

}  // namespace

std::vector<std::string> build_warnings(const ModelDesign& d) {
    std::vector<std::string> w;
    const FeederLine f = feeder_line(d);
    // The ratio is consulted only once the wires are known not to touch. For 0.25 in wire at 0.35
    // in it is 1.4, under the 1.5 limit, and the second message is given.
    const double ratio = f.spacing_in / f.wire_dia_in;
    const std::string wire = mm(f.wire_dia_in) + " wire";
    if (f.wires_touch()) {
        w.push_back("feeder: " + wire + " at " + mm(f.spacing_in) +
                    " centre to centre touches or overlaps, so no such line can be built" +
                    (f.dialog_z0 > 0 ? format(" (a model of it carries the feeder match's Z0 %.1f ohm)", f.dialog_z0)
                                     : std::string()));
    } else if (ratio < 1.5) {
        w.push_back("feeder: " + wire + " at " + mm(f.spacing_in) + " centre to centre is only" +
                    format(" %.2f", ratio) +
                    " diameters apart, where the line's Z0 changes with every fraction of a millimetre the spacing "
                    "is off; hold at least 1.5 diameters");
    }
    // line_z0 already includes the velocity factor. In air, 600 ohm is reached where acosh(S/d) =
    // 5, a spacing of about 74 wire diameters.
    if (!f.wires_touch() && f.line_z0 > 600)
        w.push_back("feeder: Z0" + format(" %.1f ohm", f.line_z0) + " (" + wire + " at " + mm(f.spacing_in) +
                    ") is above 600 ohm, beyond a two-wire line one can build and keep spaced");
    const std::vector<CutRow> rows = cut_rows(d);
    double smallest_in = 0;
    // Row 0 is element 1, which has no spacing, so the search starts at the second row and takes
    // that one unconditionally as its first minimum.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const double spacing = static_cast<double>(rows[i].spacing_h) / 100;
        if (i == 1 || spacing < smallest_in) smallest_in = spacing;
    }
    // With fewer than two rows smallest_in is still 0 and would make every feeder spacing look too
    // wide, hence the test on the row count.
    if (rows.size() >= 2 && f.spacing_in > smallest_in)
        w.push_back("feeder: spacing " + mm(f.spacing_in) + " is wider than the smallest element spacing " +
                    mm(smallest_in) +
                    ", so the line between those elements is wider than it is long and is no transmission line");
    // Metres become inches through 0.0254. At 300 MHz the wavelength is 0.9993 m, so the limit is
    // 0.04997 m, or about 1.97 in.
    const double twentieth_lambda_in = 0.05 * light_speed / d.state.f_high / 0.0254;
    if (f.spacing_in > twentieth_lambda_in)
        w.push_back("feeder: spacing " + mm(f.spacing_in) + " is more than 0.05 wavelength at" +
                    format(" %g MHz (", d.state.f_high) + mm(twentieth_lambda_in) +
                    "): such a line radiates, which the deck's lines do not");
    if (!rows.empty()) {
        // The last row is the shortest element as long as TAU is not above 1, the case
        // no_array_reason lets through. A last element of 20.00 in allows a diameter of up to 1
        // in.
        const double shortest_in = static_cast<double>(rows.back().length_h) / 100;
        if (d.state.element_dia > shortest_in / 20)
            w.push_back("element diameter " + mm(d.state.element_dia) + " is over 1/20 of the shortest element (" +
                        mm(shortest_in) + "): not the thin dipole the design's lengths are for");
    }
    return w;
}

}  // namespace lpda::model
