// Line input: an input prompt, one edited answer, and its conversion; a
// refused answer is asked for again with "Redo from start".
#pragma once

#include <string>
#include <string_view>

namespace lpda {

// Reads a number. An empty answer gives 0.
float input_number(std::string_view input_prompt, bool question_mark);

// Reads one text item. An empty answer gives "".
std::string input_line(std::string_view input_prompt, bool question_mark);

}  // namespace lpda
