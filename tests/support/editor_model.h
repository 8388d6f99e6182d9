// A second, independent account of the line editor's key table, for its
// tests and its fuzz target: the keys a scripted input delivers and the text
// each answer must come out as. It knows nothing of the screen; the tests and
// the target check the screen themselves.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys/key_decoder.h"

namespace lpda {

struct ModelKey {
    Key key;
    bool more_waiting;  // whether another key stood ready behind it
};

// The keys of a scripted input read as a terminal's bytes (through the key
// decoder, an unfinished sequence taken as it stands at the input's end) or
// as a redirected input's bytes (LF is Enter, except right after a CR).
std::vector<ModelKey> terminal_keys(std::string_view bytes);
std::vector<ModelKey> redirected_keys(std::string_view bytes);

struct ModelAnswer {
    enum class End { enter, brk, input_end } end;
    std::string text;  // at Enter, the answer; otherwise the text when it ended
};

// Edits one line from keys[next] on; `next` moves behind the keys used.
ModelAnswer model_edit_line(const std::vector<ModelKey>& keys, std::size_t& next, bool keys_from_terminal);

}  // namespace lpda
