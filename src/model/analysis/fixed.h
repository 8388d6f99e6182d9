// A figure of the reports in fixed notation with a given number of decimals.
#pragma once

#include <string>

namespace lpda::model {

std::string fixed(double v, int decimals);

}  // namespace lpda::model
