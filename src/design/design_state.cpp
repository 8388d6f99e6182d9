// The design record and the dialog values: one instance each for the run.
#include "design/design_state.h"

namespace lpda {

DesignState& design() {
    static DesignState state;
    return state;
}

DialogValues& dialog() {
    static DialogValues values;
    return values;
}

void reset_design() {
    design() = DesignState{};
    dialog() = DialogValues{};
}

}  // namespace lpda
