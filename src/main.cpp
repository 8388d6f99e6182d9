// lpda: designs a log-periodic dipole array antenna at the terminal.
#include "console/console.h"
#include "design/design_state.h"

int main() {
    lpda::start_console();
    try {
        return lpda::run_to_end(lpda::run_design_dialog);
    } catch (...) {
        // Nothing else is thrown by the dialog; should it be, the terminal is
        // still put back before the run ends.
        lpda::stop_console();
        return 255;
    }
}
