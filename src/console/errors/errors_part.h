// The record of a run, the session, is made of parts: one for each layer of
// the console that keeps something for the run, each deriving from the part
// of the layer below it, and the session (run/session.h) from the topmost.
// A layer reaches its own part of the session under way through the one
// accessor here, cast to its part, and sees nothing of the layers above. A
// new run is a new session: nothing of one run is left for the next.
#pragma once

#include <cstddef>
#include <new>

#include "console/errors/run_error.h"

namespace lpda {

struct ErrorsPart {
    virtual ~ErrorsPart() = default;
    RunState run_state;
};

// Where the session under way lives: run/session.h makes each new one in
// this storage, so that it stands at one address for the whole process and
// its parts are reached at fixed addresses, as records of static storage are
// (the fuzz build's address checks pass over those as proven in bounds).
inline constexpr std::size_t session_storage_size = 64 * 1024;
alignas(64) inline unsigned char session_storage[session_storage_size];
// Whether a session is under way: the one the last run started, kept after
// the run's end until the next begins.
inline bool session_exists = false;
[[gnu::always_inline]] inline ErrorsPart& session_base() {
    return *std::launder(reinterpret_cast<ErrorsPart*>(session_storage));
}

}  // namespace lpda
