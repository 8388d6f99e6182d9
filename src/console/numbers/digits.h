// The decimal digits, as the number conversion and the key decoder read them.
#pragma once

namespace lpda {

constexpr bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace lpda
