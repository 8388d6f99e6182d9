// Reading the engine's output file: per frequency the feed impedance, the
// radiation pattern and the transmission lines of NETWORK DATA; the average
// power gain of a full-sphere pattern.
#pragma once

#include <optional>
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
// whitespace, not columns.
std::vector<FrequencyBlock> parse_nec_output(const std::string& text);

}  // namespace lpda::model
