// The answers that the benchmarks type into the program: the typical run and
// long scripted sessions of menu commands.
#pragma once

#include <string>
#include <string_view>

namespace lpda {

// The typical run: 14 and 30 MHz, the default TAU and SIGMA, one element
// schedule, then Ctrl-C (byte 3) at the menu.
inline constexpr std::string_view typical_session_input = "14\n30\n\n\n\n\003";

// The start-up answers, then `commands` menu commands (T, S, A, F, X and the
// element schedule, in a fixed mix, each with its prompts' answers), then
// Ctrl-C at the menu. With 0 commands: start-up, menu, Ctrl-C.
std::string long_session_input(int commands);

// Writes `bytes` to a new file under `dir` and gives its path.
std::string write_input_file(const std::string& dir, const std::string& name, std::string_view bytes);

}  // namespace lpda
