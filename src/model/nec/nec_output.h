// Reading the engine's output file: per frequency the feed impedance, the
// radiation pattern and the transmission lines of NETWORK DATA; the average
// power gain of a full-sphere pattern.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lpda::model {

struct PatternPoint {
    double theta = 0;
    double phi = 0;
    double total_dbi = 0;  // -999.99: no radiation
};

struct NetworkLine {
    int from_tag = 0;
    int to_tag = 0;
    bool crossed = false;
};

struct FrequencyBlock {
    double mhz = 0;
    bool has_input = false;
    double r = 0;
    double x = 0;
    std::vector<NetworkLine> lines;
    std::vector<PatternPoint> pattern;
    std::optional<double> average_gain;
};

// Every frequency block in the order the engine wrote them. Splits on
// whitespace, not columns. A field that is not a number reads as NaN.
std::vector<FrequencyBlock> parse_nec_output(const std::string& text);

// An engine output that cannot be trusted; what() says what is wrong with it.
struct BadEngineOutput : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Accepts the blocks only if they are the asked frequencies, in order, each
// (to the engine's printed precision) with its feed impedance and its pattern
// in both directions, forward and backward at every elevation, and every
// value finite; with `average_gain` the last block must also carry the
// average gain. Throws BadEngineOutput otherwise.
void check_engine_output(const std::vector<FrequencyBlock>& blocks, const std::vector<double>& asked_mhz,
                         bool average_gain = false);

}  // namespace lpda::model
