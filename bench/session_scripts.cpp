// The scripted sessions. The command mix keeps the design the worked example
// (every entry sets back what the one before changed), so that the cost of a
// command does not drift with the design over a long session.
#include "session_scripts.h"

#include <array>
#include <fstream>
#include <stdexcept>

namespace lpda {

namespace {

// One menu answer each, with the answers to the prompts it asks.
constexpr std::array<std::string_view, 8> command_mix = {
    "T\n0.9\n",       // TAU, stored again: the feeder report shows in later schedules
    "\n",             // element schedule
    "s\n0.05\n",      // SIGMA, typed in lower case
    "A\n26.56505\n",  // ALPHA in degrees: sets SIGMA from it
    "\n",
    "X\n\n\n\n\n",  // feeder match: R0, element and wire diameters, spacing kept
    "F\n14\n30\n",  // frequencies
    "\n",
};

}  // namespace

std::string long_session_input(int commands) {
    std::string input = "14\n30\n\n\n";
    for (int i = 0; i < commands; ++i) input += command_mix[static_cast<std::size_t>(i) % command_mix.size()];
    input += '\003';
    return input;
}

std::string write_input_file(const std::string& dir, const std::string& name, std::string_view bytes) {
    const std::string path = dir + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
    return path;
}

}  // namespace lpda
