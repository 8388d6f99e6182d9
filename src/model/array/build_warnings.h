// The warnings for an array that cannot be built as stated: a feeder whose
// wires touch or almost, whose impedance is beyond a practical line, that is
// wider than the line it forms is long, or an element thicker than its
// length allows.
#pragma once

#include <string>
#include <vector>

#include "model/array/model_design.h"

namespace lpda::model {

// What the cut list, the deck and the analysis warn of, in that order:
// the feeder wires touching (spacing at or below their diameter) or nearly
// (spacing under 1.5 diameters), Z0 above 600 ohm, a spacing wider than the
// smallest element spacing or than 0.05 wavelength at the highest
// frequency, an element diameter over 1/20 of the shortest element.
std::vector<std::string> build_warnings(const ModelDesign& d);

}  // namespace lpda::model
