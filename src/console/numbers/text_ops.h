// The text operations and the numbered dispatch on which the command menu's
// choice of a command rests. Texts are byte strings; positions count from 1.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace lpda {

using Text = std::string;

enum class Comparison { less, equal, greater };

int text_length(std::string_view s);
int char_code(std::string_view s);                                  // error 5 on ""
Text char_text(std::int16_t n);                                     // error 5 outside 0..255
Text left_text(std::string_view s, std::int16_t n);                 // error 5 for n < 0
Text mid_text(std::string_view s, std::int16_t p, std::int16_t n);  // error 5 for p < 1 or n < 0
Comparison compare_text(std::string_view a, std::string_view b);
void assign_text(Text& v, std::string_view s);

// Calls the i-th operation (from 1); none for 0 or i beyond the list;
// error 5 for i < 0 or i > 255.
void select_subroutine(std::int16_t i, std::initializer_list<std::function<void()>> operations);

}  // namespace lpda
