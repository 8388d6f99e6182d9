// The line editor's loop: keys are read, looked up in the key table and run
// as the named actions; typed characters are collected and put in together.
#include "console/input/line_editor.h"

#include <optional>

#include "console/errors/run_error.h"
#include "console/input/edit_actions.h"
#include "console/input/edit_view.h"
#include "console/input/key_table.h"
#include "console/input/line_edit.h"
#include "console/keys/keyboard.h"
#include "console/screen/output_batch.h"
#include "console/screen/screen.h"
#include "console/terminal/host.h"

namespace lpda {

namespace {

// Typed characters are put in together, at most this many at a time.
constexpr std::size_t group_limit = 16;

void put_collected(LineEdit& e) {
    if (e.collected.empty()) return;
    SingleUpdate batch;
    const std::string chars = std::move(e.collected);
    e.collected.clear();
    put_characters(e, chars);
}

}  // namespace

bool answer_shown_by_terminal() {
    const HostStreams& io = host_streams();
    return io.line_mode_keys && io.plain_output;
}

std::string edit_line() {
    LineEdit e;
    open_view(e);
    const bool keys_typed = keys_from_terminal(host_streams());

    // Read a key, act on it: what the action prints is sent to the terminal
    // when its batch closes, by the session's output, so the screen is up to
    // date whenever a key is read.
    for (;;) {
        const std::optional<Key> key = read_key();
        if (!key) {
            put_collected(e);
            close_view(e);
            raise_error(error_input_past_end);
        }
        const KeyMeaning meaning = key_meaning(*key);
        if (meaning.action == EditAction::put_character) {
            e.collected.push_back(static_cast<char>(key->code));
            const bool more_waiting = keys_typed && key_waiting();
            if (e.collected.size() >= group_limit || (keys_typed && !more_waiting)) put_collected(e);
            continue;
        }
        put_collected(e);
        SingleUpdate batch;
        if (meaning.ends_insert) e.insert_mode = false;
        if (meaning.action == EditAction::enter) {
            close_view(e);
            view_answer_entered(e);
            break;
        }
        if (meaning.action == EditAction::break_run) {
            close_view(e);
            view_answer_dropped(e);
            throw BreakKey{};
        }
        run_edit_action(e, meaning.action);
        show_insert_mode(e);
    }

    // A redirected output gets the answer once, when it is complete; a
    // terminal in its line mode has shown it already, as it was typed.
    if (console().destination == Destination::stream && !answer_shown_by_terminal()) put_text(e.text);
    return e.text;
}

}  // namespace lpda
