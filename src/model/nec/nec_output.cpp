// The parser of the engine's output.
#include "model/nec/nec_output.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace lpda::model {

namespace {

// Any run of whitespace separates two words, so column widths do not matter. A blank line gives an
// empty vector, which the parser does not count as a row.
std::vector<std::string> fields(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string word;
    while (in >> word) out.push_back(word);
    return out;
}

// The whole word must be consumed: "5.0" passes, "5.0X" does not. An empty word is turned away
// first, because strtod would stop at its start, which is also its end, and the test would pass.
// strtod also accepts "nan" and "inf", so a word that passes may still be non-finite.
bool is_number(const std::string& word) {
    if (word.empty()) return false;
    char* end = nullptr;
    std::strtod(word.c_str(), &end);
    return end == word.c_str() + word.size();
}

// NaN keeps an unreadable field distinct from a real 0 and makes it fail the isfinite tests in
// check_engine_output.
double value(const std::string& word) { return is_number(word) ? std::strtod(word.c_str(), nullptr) : NAN; }

// The engine prints frequencies with five significant digits: the step
// between two printable values near `mhz`.
double printed_step(double mhz) { return std::pow(10.0, std::floor(std::log10(std::abs(mhz))) - 4); }

std::string shown(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", v);
    return buffer;
}

std::string mhz_text(double mhz) { return shown(mhz) + " MHz"; }

void refuse(const std::string& what) { throw BadEngineOutput("the engine's output cannot be used: " + what); }

}  // namespace

// Works in one pass: a title line selects the table, and the rows after it go to the newest block.
// Nothing is judged here; what is missing stays at its default for check_engine_output to find.
std::vector<FrequencyBlock> parse_nec_output(const std::string& text) {
    std::vector<FrequencyBlock> blocks;
    std::istringstream in(text);
    std::string line;
    enum class Table { none, network, input, pattern } table = Table::none;
    bool in_rows = false;
    while (std::getline(in, line)) {
        if (line.find("FREQUENCY :") != std::string::npos) {
            const std::vector<std::string> f = fields(line.substr(line.find(':') + 1));
            FrequencyBlock b;
            if (!f.empty()) b.mhz = value(f[0]);
            blocks.push_back(b);
            table = Table::none;
            continue;
        }
        // Text ahead of the first frequency line has no block to go to, and back() must not be
        // called on an empty vector.
        if (blocks.empty()) continue;
        FrequencyBlock& b = blocks.back();
        if (line.find("NETWORK DATA") != std::string::npos) {
            table = Table::network;
            in_rows = false;
            continue;
        }
        if (line.find("ANTENNA INPUT PARAMETERS") != std::string::npos) {
            table = Table::input;
            in_rows = false;
            continue;
        }
        if (line.find("RADIATION PATTERNS") != std::string::npos) {
            table = Table::pattern;
            in_rows = false;
            continue;
        }
        if (line.find("AVERAGE POWER GAIN:") != std::string::npos) {
            const std::vector<std::string> f = fields(line.substr(line.find(':') + 1));
            if (!f.empty() && is_number(f[0])) b.average_gain = value(f[0]);
            table = Table::none;
            continue;
        }
        if (table == Table::none) continue;
        const std::vector<std::string> f = fields(line);
        // A table's rows begin with a number; the headings above them do not,
        // and a blank line or another heading ends them.
        const bool row = !f.empty() && is_number(f[0]);
        if (!row) {
            // Headings between the title and the first row leave the table open; a line that is
            // not a row closes it only after a row has been seen.
            if (in_rows) table = Table::none;
            continue;
        }
        in_rows = true;
        switch (table) {
            case Table::network:
                if (f.size() >= 11)
                    b.lines.push_back({std::atoi(f[0].c_str()), std::atoi(f[2].c_str()), f.back() == "CROSSED"});
                break;
            case Table::input:
                // The first row with enough fields sets the impedance; later ones in the same
                // block do not overwrite it.
                if (f.size() >= 8 && !b.has_input) {
                    b.has_input = true;
                    b.r = value(f[6]);
                    b.x = value(f[7]);
                }
                break;
            case Table::pattern:
                if (f.size() >= 5) b.pattern.push_back({value(f[0]), value(f[1]), value(f[4])});
                break;
            case Table::none: break;
        }
    }
    return blocks;
}

void check_engine_output(const std::vector<FrequencyBlock>& blocks, const std::vector<double>& asked_mhz,
                         bool average_gain) {
    // Comes first because the loop indexes asked_mhz by block number.
    if (blocks.size() != asked_mhz.size())
        refuse("it holds " + std::to_string(blocks.size()) + " frequencies where " + std::to_string(asked_mhz.size()) +
               " were asked for");
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        const FrequencyBlock& b = blocks[k];
        const double asked = asked_mhz[k];
        // For 299.7925 asked, printed_step gives 10^(2-4) = 0.01, so a printed 299.79 passes. NaN
        // needs its own test, since comparing it with the step is false and would let it through.
        if (!std::isfinite(b.mhz) || std::abs(b.mhz - asked) > printed_step(asked))
            refuse("it holds " + mhz_text(b.mhz) + " where " + mhz_text(asked) + " was asked for");
        const std::string at = " at " + mhz_text(asked);
        if (!b.has_input) refuse("no feed impedance" + at);
        if (!std::isfinite(b.r) || !std::isfinite(b.x)) refuse("the feed impedance is not a finite number" + at);
        bool forward = false;
        for (const PatternPoint& p : b.pattern) {
            if (!std::isfinite(p.theta) || !std::isfinite(p.phi) || !std::isfinite(p.total_dbi))
                refuse("a pattern value is not a finite number" + at);
            // Phi 0 is forward. Points at other angles are checked for finite values but need no
            // partner.
            if (std::abs(p.phi) > 1e-6) continue;
            forward = true;
            bool backward = false;
            // A forward point at theta 60 needs one at theta 60, phi 180; the tolerance absorbs
            // rounding in the angles.
            for (const PatternPoint& q : b.pattern)
                backward = backward || (std::abs(q.phi - 180) < 1e-6 && std::abs(q.theta - p.theta) < 1e-6);
            if (!backward) refuse("no backward gain at theta " + shown(p.theta) + at);
        }
        // An empty pattern is refused here too, as the loop above never ran.
        if (!forward) refuse("no forward gain" + at);
    }
    // Only the last block is examined. The counts are equal by now, so asked_mhz.back() is reached
    // only when it has an element.
    if (average_gain && (blocks.empty() || !blocks.back().average_gain || !std::isfinite(*blocks.back().average_gain)))
        refuse("no average gain" + (blocks.empty() ? std::string() : " at " + mhz_text(asked_mhz.back())));
}

}  // namespace lpda::model
