// The program's one number format: at most 7 significant digits, fixed or
// exponent form, a sign position (blank or "-") in front.
#pragma once

#include <string>

namespace lpda {

// Sign character and digits, e.g. " .9", "-123.456", " 1.234568E+07".
std::string number_string(float v);

// number_string followed by one blank: the form of a printed number item.
std::string format_number(float v);

}  // namespace lpda
