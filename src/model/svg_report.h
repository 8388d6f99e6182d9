// The analysis drawn as one SVG page for a browser: SWR against frequency,
// gain and front-to-back ratio against frequency, the anomalies marked, and
// the array to scale seen from above.
#pragma once

#include <string>

#include "model/analysis.h"
#include "model/nec_model.h"

namespace lpda::model {

std::string analysis_svg(const NecModel& m, const Analysis& a);

}  // namespace lpda::model
