// The print statements: text, number and tab items laid out in print zones
// of 14 columns by the fit rule and the separators.
#pragma once

#include <cstdint>
#include <string_view>

namespace lpda {

// What follows an item: nothing, the next print zone, or a new line.
enum class Separator { stay, next_zone, end_line };

void print_text(std::string_view text, Separator separator);
void print_number(float value, Separator separator);
void print_tab(std::int16_t column);

}  // namespace lpda
