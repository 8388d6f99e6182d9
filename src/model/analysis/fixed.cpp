// The reports' fixed notation.
#include "model/analysis/fixed.h"

#include <cstdio>

namespace lpda::model {

std::string fixed(double v, int decimals) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

}  // namespace lpda::model
