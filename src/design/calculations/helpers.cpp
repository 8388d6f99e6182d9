// The helper functions of the design formulas. Each takes its argument as a
// single and gives its result as a single; the arc tangent of 1 is computed
// each time, no stored value of pi is used. inches_cut is the cut that the
// schedule's inch figures and lpda-model's cut list share.
#include "console/numbers/extended.h"
#include "design/calculations/design_record.h"

namespace lpda {

float cot(float x) { return to_single(cos(Extended(x)) / sin(Extended(x))); }

float acot(float x) {
    const Extended reciprocal = Extended(1) / Extended(x);
    return to_single(atan(reciprocal));
}

float log10(float x) { return to_single(ln(Extended(x)) / ln(Extended(10))); }

float to_degrees(float x) {
    const Extended quotient = Extended(x) / atan(Extended(1));
    return to_single(quotient * Extended(45));
}

float to_radians(float x) {
    const Extended product = atan(Extended(1)) * Extended(x);
    return to_single(product / Extended(45));
}

float inches_cut(float x) { return to_single(floor(Extended(x) * Extended(1200)) / Extended(100)); }

}  // namespace lpda
