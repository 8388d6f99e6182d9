// The workshop cut list: per element its length, half length, spacing and
// position along the boom, in inches as the dialog's schedule shows them and
// in millimetres; then the boom, the stub and the feeder spacing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/array/model_design.h"

namespace lpda::model {

struct CutRow {
    int element = 0;
    std::string length_in;      // the dialog's bracket figure, digit for digit
    std::string spacing_in;     // empty for element 1
    std::int64_t length_h = 0;  // the same in hundredths of an inch
    std::int64_t spacing_h = 0;
    std::int64_t position_h = 0;  // sum of the spacings up to this element
};

// The inches of a length in feet, as the schedule's brackets print them.
std::string schedule_inches(float feet);

std::vector<CutRow> cut_rows(const ModelDesign& d);

// The boom as the builder needs it: the element span (first to last element,
// the last element's position), the room behind the longest element for the
// stub's connection, and the boom they make together, beside the dialog's
// design figure. Millimetres.
struct BoomFigures {
    double span_mm = 0;
    double stub_room_mm = 0;
    double recommended_mm = 0;  // span + stub room
    double design_mm = 0;       // the dialog's boom length
};
BoomFigures boom_figures(const ModelDesign& d);

std::string cutlist_table(const ModelDesign& d);
std::string cutlist_csv(const ModelDesign& d);

}  // namespace lpda::model
