// Lengths in feet printed as feet and inches: the inches are cut to whole
// hundredths (never rounded up), and the sign position of the inch figures
// is dropped so that they follow " ft " and " (" directly.
#include "console/console.h"
#include "design/design_state.h"

namespace lpda {

namespace {

// number_string without its sign position.
std::string unsigned_digits(float v) { return number_string(v).substr(1); }

}  // namespace

void print_inches(float x) {
    print_text(unsigned_digits(inches_cut(x)), Separator::stay);
    print_text(" in", Separator::stay);
}

void print_feet_inches(float x) {
    const float w = to_single(floor(Extended(x)));
    if (w == 0.0f) {
        print_text(" ", Separator::stay);
        print_inches(x);
        return;
    }
    print_text(number_string(w), Separator::stay);
    print_text(" ft ", Separator::stay);
    const float inches = to_single(floor((Extended(x) - Extended(w)) * Extended(1200)) / Extended(100));
    print_text(unsigned_digits(inches), Separator::stay);
    print_text(" in", Separator::stay);
    print_text(" (", Separator::stay);
    print_inches(x);
    print_text(")", Separator::stay);
}

}  // namespace lpda
