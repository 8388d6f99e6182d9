// The session: everything a run holds, in one record, made of the parts of
// the console's layers (errors/errors_part.h). Each run starts a new one;
// the last run's stays readable (its run state, its screen) until the next
// begins or it is ended.
#pragma once

#include "console/input/input_part.h"

namespace lpda {

struct Session : InputPart {};

// Makes a new session the one under way; the last one goes.
Session& begin_session();

// Ends the session under way: nothing of any run is kept.
void end_session();

}  // namespace lpda
