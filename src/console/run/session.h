// The session: everything a run holds, in one record, made of the parts of
// the console's layers (errors/errors_part.h). Each run starts a new one;
// the last run's stays readable (its run state, its screen) until the next
// begins or it is ended. A layer above the console that keeps something for
// the run (the dialog's values) makes its record derive from the session and
// begins that instead.
#pragma once

#include <new>
#include <type_traits>

#include "console/input/input_part.h"

namespace lpda {

struct Session : InputPart {};

// Ends the session under way: nothing of any run is kept.
void end_session();

// The buffers of the last session, emptied, handed to the new one, which
// then is the one under way (begin_session's last step).
void open_session(Session& session);

// Makes a new session of type Record (the session, or a record deriving from
// it) the one under way; the last one goes.
template <typename Record = Session>
Record& begin_session() {
    static_assert(std::is_base_of_v<Session, Record>, "a session's record derives from the session");
    static_assert(sizeof(Record) <= session_storage_size && alignof(Record) <= 64,
                  "the session fits the storage kept for it");
    end_session();
    // The first is built in place (the program's one run touches no more
    // memory than the record); each later one is a copy of a record made
    // once, its 4 000 cells (the screen, what the terminal shows) copied at
    // a stroke, where building them cost an in-process run of the typical
    // session a fifth of its instructions.
    static bool first = true;
    Record* session;
    if (first) {
        first = false;
        session = new (session_storage) Record();
    } else {
        static const Record pristine{};
        session = new (session_storage) Record(pristine);
    }
    open_session(*session);
    return *session;
}

}  // namespace lpda
