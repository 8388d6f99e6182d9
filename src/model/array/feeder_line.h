// The feeder the builder is told to make: the impedance of its two wires as
// they are spaced, beside the feeder match's own figure (its warnings are
// build_warnings.h's).
#pragma once

#include "model/array/model_design.h"

namespace lpda::model {

// Z0 of two parallel round wires in air, centre spacing s and diameter d in
// one unit: 120·acosh(s/d) ohms. NaN when the wires overlap (s < d).
double two_wire_z0(double spacing, double diameter);

struct FeederLine {
    double spacing_in = 0;
    double wire_dia_in = 0;
    double velocity_factor = 1;
    double dialog_z0 = 0;  // the feeder match's 276·log10(2S/d), as the dialog shows it
    // V·120·acosh(S/d): a dielectric leaves the line's inductance and slows
    // it by V, so Z0 = sqrt(L/C) = V·c·L falls by V too. 0 when the wires
    // touch (S <= d), where no such line exists.
    double line_z0 = 0;
    double modelled_z0 = 0;  // what the deck's lines carry: line_z0, or the dialog's where the wires touch
    bool wires_touch() const { return !(spacing_in > wire_dia_in); }
    // How far line_z0 is from the dialog's figure, as a fraction of it.
    double difference() const { return wires_touch() ? 0 : (line_z0 - dialog_z0) / dialog_z0; }
    // Over 2 %: the cut list and the deck say so.
    bool differs() const { return difference() > 0.02 || difference() < -0.02; }
};

FeederLine feeder_line(const ModelDesign& d);

}  // namespace lpda::model
