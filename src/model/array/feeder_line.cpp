// The feeder's line impedance: its two wires as spaced, beside the feeder
// match's own figure.
#include "model/array/feeder_line.h"

#include <cmath>

namespace lpda::model {

double two_wire_z0(double spacing, double diameter) { return 120 * std::acosh(spacing / diameter); }

FeederLine feeder_line(const ModelDesign& d) {
    const DesignState& s = d.state;
    FeederLine f;
    f.spacing_in = s.spacing_actual;
    f.wire_dia_in = s.feeder_dia;
    f.velocity_factor = d.request.feeder_vf;
    f.dialog_z0 = s.z0_actual;
    f.line_z0 = f.wires_touch() ? 0 : f.velocity_factor * two_wire_z0(f.spacing_in, f.wire_dia_in);
    f.modelled_z0 = f.wires_touch() ? f.dialog_z0 : f.line_z0;
    return f;
}

}  // namespace lpda::model
