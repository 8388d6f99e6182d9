// The program's one number format: at most 7 significant digits, fixed or
// exponent form, a sign position (blank or "-") in front.
//
// The digits are the exact value rounded half up to 16 significant digits and
// that result rounded half up to 7, trailing zeros dropped. Exponent form is
// used when the rounded value is 10^7 or more and when a digit would stand
// behind the 7th decimal place; fixed form shows no "0" before the point.
// Zero, negative zero too, is " 0". The value must be finite.
#pragma once

#include <string>

namespace lpda {

// Sign character and digits, e.g. " .9", "-123.456", " 1.234568E+07".
std::string number_string(float v);

// number_string followed by one blank: the form of a printed number item.
std::string format_number(float v);

}  // namespace lpda
