// The analysis drawn as one SVG page for a browser, as a modeller reads a
// NEC front end's: the verdicts of the checks; SWR with its band of SWR <= 2,
// the feed impedance, the forward gain and the front-to-back ratio against
// frequency, the refined points and the anomalies marked; the polar patterns
// at the lowest, centre and highest frequencies; the design's inputs; the
// array to scale with its boom figures and the feeder's cross-section.
#pragma once

#include <string>

#include "model/analysis/analysis.h"
#include "model/nec/nec_model.h"

namespace lpda::model {

std::string analysis_svg(const NecModel& m, const Analysis& a);

}  // namespace lpda::model
