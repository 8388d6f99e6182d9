// The key table, written as a table: the control characters by their codes,
// then the special keys.
#include "console/input/key_table.h"

#include <array>

namespace lpda {

namespace {

using A = EditAction;

// Codes 0 to 31. Codes 1, 4, 15, 16, 17, 19 and 22 to 26 are characters of
// the answer like any printable one; Ctrl-T (20) would show function-key
// labels, which this console has none of; LF (10) only ends insert mode.
constexpr std::array<KeyMeaning, 32> control_codes{{
    {A::beep, false},           // 0
    {A::put_character, false},  // 1
    {A::word_left, true},       // 2  Ctrl-B
    {A::break_run, false},      // 3  Ctrl-C
    {A::put_character, false},  // 4
    {A::delete_to_end, true},   // 5  Ctrl-E
    {A::word_right, true},      // 6  Ctrl-F
    {A::beep, false},           // 7
    {A::delete_before, false},  // 8  Backspace
    {A::tab, false},            // 9  Tab
    {A::nothing, true},         // 10 LF
    {A::move_home, true},       // 11 Ctrl-K
    {A::beep, false},           // 12
    {A::enter, true},           // 13 Enter
    {A::move_end, true},        // 14 Ctrl-N
    {A::put_character, false},  // 15
    {A::put_character, false},  // 16
    {A::put_character, false},  // 17
    {A::toggle_insert, false},  // 18 Ctrl-R
    {A::put_character, false},  // 19
    {A::nothing, false},        // 20 Ctrl-T
    {A::clear_line, true},      // 21 Ctrl-U
    {A::put_character, false},  // 22
    {A::put_character, false},  // 23
    {A::put_character, false},  // 24
    {A::put_character, false},  // 25
    {A::put_character, false},  // 26
    {A::clear_line, true},      // 27 Esc
    {A::move_right, true},      // 28
    {A::move_left, true},       // 29
    {A::beep, false},           // 30
    {A::beep, false},           // 31
}};

KeyMeaning special_key_meaning(KeyKind kind) {
    switch (kind) {
        case KeyKind::left: return {A::move_left, true};
        case KeyKind::right: return {A::move_right, true};
        case KeyKind::home: return {A::move_home, true};
        case KeyKind::end: return {A::move_end, true};
        case KeyKind::ctrl_left: return {A::word_left, true};
        case KeyKind::ctrl_right: return {A::word_right, true};
        case KeyKind::ctrl_end: return {A::delete_to_end, true};
        case KeyKind::insert: return {A::toggle_insert, false};
        case KeyKind::del: return {A::delete_at, false};
        case KeyKind::ctrl_break: return {A::break_run, false};
        case KeyKind::function: return {A::nothing, false};
        default: return {A::beep, false};
    }
}

}  // namespace

KeyMeaning key_meaning(const Key& key) {
    if (key.kind != KeyKind::character) return special_key_meaning(key.kind);
    if (key.code >= 32) return {A::put_character, false};
    return control_codes[static_cast<std::size_t>(key.code)];
}

}  // namespace lpda
