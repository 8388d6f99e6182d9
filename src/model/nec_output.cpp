// The parser of the engine's output.
#include "model/nec_output.h"

#include <cstdlib>
#include <sstream>

namespace lpda::model {

namespace {

std::vector<std::string> fields(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string word;
    while (in >> word) out.push_back(word);
    return out;
}

// True only if strtod used up the word to its last character, so a heading such as "NO." is not
// taken for a number. Without the first test an empty word would pass, its start and end being the
// same place.
bool is_number(const std::string& word) {
    if (word.empty()) return false;
    char* end = nullptr;
    std::strtod(word.c_str(), &end);
    return end == word.c_str() + word.size();
}

// strtod gives 0 when a word has no leading number, so the average gain is tested with is_number
// before it is stored.
double value(const std::string& word) { return std::strtod(word.c_str(), nullptr); }

}  // namespace

// Lines are sorted by the last title seen, and their fields are added to the newest block. A new
// frequency line starts another block and closes whatever table was open.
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
        if (blocks.empty()) continue;
        // The reference is taken afresh for each line, because adding a block may move the
        // vector's elements.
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
            // Stays unset when the word after the colon is not a number, so a caller can tell a
            // missing gain from a gain of 0.
            if (!f.empty() && is_number(f[0])) b.average_gain = value(f[0]);
            table = Table::none;
            continue;
        }
        if (table == Table::none) continue;
        const std::vector<std::string> f = fields(line);
        // A table's rows begin with a number; the headings above them do not,
        // and a blank line or another heading ends them.
        const bool row = !f.empty() && is_number(f[0]);
        // in_rows separates the two cases: headings before the first row are passed over, while
        // the same kind of line after a row ends the table.
        if (!row) {
            if (in_rows) table = Table::none;
            continue;
        }
        in_rows = true;
        switch (table) {
            case Table::network:
                // Shorter rows are dropped, which also keeps the field indexes in range. The tags
                // are the first and third fields, and the line type is the last.
                if (f.size() >= 11)
                    b.lines.push_back({std::atoi(f[0].c_str()), std::atoi(f[2].c_str()), f.back() == "CROSSED"});
                break;
            case Table::input:
                // has_input makes the first full row win.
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

}  // namespace lpda::model
