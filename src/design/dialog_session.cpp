// In-process runs of the dialog.
#include "design/dialog_session.h"

#include "console/console.h"
#include "design/design_state.h"

namespace lpda {

int run_dialog_in_memory(const InMemoryConsole& setup) {
    start_in_memory_console<DialogSession>(setup);
    return run_to_end(run_design_dialog);
}

}  // namespace lpda
