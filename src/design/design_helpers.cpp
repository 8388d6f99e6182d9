// The helper functions of the design formulas. Each takes its argument as a
// single and gives its result as a single; the arc tangent of 1 is computed
// each time, no stored value of pi is used.
#include "console/console.h"
#include "design/design_state.h"

namespace lpda {

float cot(float x) { return to_single(cos(Ext(x)) / sin(Ext(x))); }

float acot(float x) {
    const Ext reciprocal = Ext(1) / Ext(x);
    return to_single(atan(reciprocal));
}

float log10(float x) { return to_single(ln(Ext(x)) / ln(Ext(10))); }

float to_degrees(float x) {
    const Ext quotient = Ext(x) / atan(Ext(1));
    return to_single(quotient * Ext(45));
}

float to_radians(float x) {
    const Ext product = atan(Ext(1)) * Ext(x);
    return to_single(product / Ext(45));
}

}  // namespace lpda
