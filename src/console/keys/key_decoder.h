// Turns the bytes a terminal sends for a key press into one key of the line
// editor's key table.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lpda {

enum class KeyKind {
    character,  // `code` 0..255 (Enter is 13, Backspace 8)
    left,
    right,
    up,
    down,
    home,
    end,
    insert,
    del,
    page_up,
    page_down,
    ctrl_left,
    ctrl_right,
    ctrl_home,
    ctrl_end,
    ctrl_page_down,
    function,  // F1..F12, `code` 1..12
    ctrl_break,
    unknown,  // a special key the editor does not know: it beeps
};

struct Key {
    KeyKind kind = KeyKind::character;
    int code = 0;
    friend bool operator==(const Key&, const Key&) = default;
};

// One key that the terminal description lists, and its bytes.
struct KeySequence {
    std::string bytes;
    Key key;
};
using TerminalKeys = std::vector<KeySequence>;

struct KeyDecode {
    enum class Status { complete, incomplete };
    Status status;
    Key key;
    std::size_t consumed;  // bytes of the input that make up the key
};

// Decodes the first key of `bytes` (not empty). With `more_may_follow`
// true, an unfinished escape sequence gives `incomplete` so that the caller
// can wait briefly for the rest; with it false the bytes are taken as they
// stand (a lone ESC is the Esc key).
//
// With `utf8` (a terminal whose locale is UTF-8) a byte from 0x80 up starts
// a character's UTF-8 sequence, unfinished like an escape sequence until
// all its bytes are there: a character that code page 437 has is that
// code (e acute is 130), any other, and a malformed sequence, is an unknown
// key. Without it every byte is the character of its own code.
//
// `keys` are the sequences the terminal description lists; one of them at
// the start of the bytes is its key (the longest, where one is the start of
// another), before the forms every terminal shares are tried.
//
// ESC in front of a character or Backspace (Alt held with it) is one key,
// which the editor has no action for (unknown); ESC before a second ESC or
// before another control key is the Esc key alone.
KeyDecode decode_key(std::string_view bytes, bool more_may_follow, bool utf8 = false,
                     const TerminalKeys* keys = nullptr);

// `key` with xterm's modifier number (1 + a bit set: 1 Shift, 2 Alt, 4 Ctrl,
// 8 Meta; 0 and 1 mean none): the editor knows Ctrl only with Left, Right,
// Home, End and PgDn, and every other key keeps its own meaning under any
// modifier.
Key with_modifier(Key key, int modifier);

}  // namespace lpda
