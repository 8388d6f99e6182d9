// The line editor: one answer typed and edited where the cursor stands, up to
// 255 characters, ended by Enter.
#pragma once

#include <string>

namespace lpda {

inline constexpr int max_answer_length = 255;

// Returns the typed text on Enter. Does not return on a break key (it throws
// a BreakKey) nor at the end of a redirected input (error 62).
std::string edit_line();

}  // namespace lpda
