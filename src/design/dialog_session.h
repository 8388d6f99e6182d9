// A whole run of the dialog in-process, over a scripted input: for tests,
// fuzzing and benchmarks. The program itself runs through main.
#pragma once

#include <string>
#include <string_view>

#include "console/run/console_session.h"

namespace lpda {

// Runs the dialog from a fresh design record and console until it ends;
// gives the exit status. `setup.output` receives everything written.
int run_dialog_in_memory(const InMemoryConsole& setup);

}  // namespace lpda
