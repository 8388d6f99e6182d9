// The record of a run, the session, is made of parts: one for each layer of
// the console that keeps something for the run, each deriving from the part
// of the layer below it, and the session (run/session.h) from the topmost.
// A layer reaches its own part of the session under way through the one
// accessor here, cast to its part, and sees nothing of the layers above. A
// new run is a new session: nothing of one run is left for the next.
#pragma once

#include "console/errors/run_error.h"

namespace lpda {

struct ErrorsPart {
    virtual ~ErrorsPart() = default;
    RunState run_state;
};

// The session under way: the one the last run started (run/session.h sets
// it), kept after the run's end until the next begins.
inline ErrorsPart* session_under_way = nullptr;
[[gnu::always_inline]] inline ErrorsPart& session_base() { return *session_under_way; }

}  // namespace lpda
