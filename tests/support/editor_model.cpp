// The line editor's key table and its rules for putting characters in,
// written down once more for comparison with the editor itself.
#include "support/editor_model.h"

#include <algorithm>

namespace lpda {

namespace {

// The text may reach exactly 255 characters, and whatever would carry it past that is refused
// whole, not cut to fit.
constexpr std::size_t longest_text = 255;
// Since a group goes in whole or not at all, its size decides what survives near the limit. With
// 20 characters queued at position 240, the first 16 would end at 256 and are dropped, while the
// other 4 still go in.
constexpr std::size_t largest_group = 16;

enum class Op {
    put,
    enter,
    backspace,
    del,
    tab,
    left,
    right,
    home,
    end,
    word_left,
    word_right,
    cut_to_end,
    clear,
    toggle_insert,
    brk,
    none,
};

struct Meaning {
    Op op;
    // Insert mode is switched off before the operation itself runs. It stays on through typing,
    // Backspace, Del and Tab.
    bool ends_insert = false;
};

// Codes 0, 7, 12, 20, 30 and 31 have no case, so they do nothing and leave insert mode as it is.
Meaning meaning_of_code(int code) {
    if (code >= 32) return {Op::put};
    switch (code) {
        case 1:
        case 4:
        case 15:
        case 16:
        case 17:
        case 19:
        case 22:
        case 23:
        case 24:
        case 25:
        case 26: return {Op::put};
        case 13: return {Op::enter, true};
        case 8: return {Op::backspace};
        case 9: return {Op::tab};
        case 29: return {Op::left, true};
        case 28: return {Op::right, true};
        case 11: return {Op::home, true};
        case 14: return {Op::end, true};
        case 2: return {Op::word_left, true};
        case 6: return {Op::word_right, true};
        case 5: return {Op::cut_to_end, true};
        case 27:
        case 21: return {Op::clear, true};
        case 18: return {Op::toggle_insert};
        // Code 10 is not Enter here: it edits nothing but still ends insert mode. redirected_keys
        // turns LF into 13 before it can get this far.
        case 10: return {Op::none, true};
        case 3: return {Op::brk};
        default: return {Op::none};  // Ctrl-T, and the codes that only beep
    }
}

Meaning meaning_of(const Key& key) {
    switch (key.kind) {
        case KeyKind::character: return meaning_of_code(key.code);
        case KeyKind::left: return {Op::left, true};
        case KeyKind::right: return {Op::right, true};
        case KeyKind::home: return {Op::home, true};
        case KeyKind::end: return {Op::end, true};
        case KeyKind::ctrl_left: return {Op::word_left, true};
        case KeyKind::ctrl_right: return {Op::word_right, true};
        case KeyKind::ctrl_end: return {Op::cut_to_end, true};
        case KeyKind::insert: return {Op::toggle_insert};
        case KeyKind::del: return {Op::del};
        case KeyKind::ctrl_break: return {Op::brk};
        default: return {Op::none};  // function keys, and the special keys that beep
    }
}

// The ranges are spelled out so that the locale plays no part; an underscore or a byte above 127
// separates words.
bool word_char(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9'); }

struct Line {
    std::string text;
    // Stays within 0 to text.size(). The erase and replace calls below rely on this, as
    // std::string throws for a start beyond its end.
    std::size_t pos = 0;
    bool insert = false;
};

// The whole group goes in, or none of it when the text would grow too long.
void put_model_characters(Line& line, const std::string& chars) {
    if (line.insert) {
        if (line.text.size() + chars.size() > longest_text) return;
        line.text.insert(line.pos, chars);
    } else {
        // Overwriting can only lengthen the text up to the end of the group, so that end is what
        // gets checked, not the sum of both lengths.
        if (line.pos + chars.size() > longest_text) return;
        // Only characters that exist can be replaced; the rest of the group extends the text. Four
        // characters at position 3 of a 5-character text cover 2 and make it 7 long.
        const std::size_t covered = std::min(chars.size(), line.text.size() - line.pos);
        line.text.replace(line.pos, covered, chars);
    }
    line.pos += chars.size();
}

void run_model_action(Line& line, Op op) {
    const std::size_t len = line.text.size();
    switch (op) {
        case Op::backspace:
            if (len == 0) return;
            // At the start of the line there is nothing to the left, so the first character goes
            // instead: "AB" becomes "B" and the position stays 0.
            if (line.pos == 0) {
                line.text.erase(0, 1);
            } else {
                line.text.erase(line.pos - 1, 1);
                --line.pos;
            }
            return;
        case Op::del:
            if (line.pos < len) line.text.erase(line.pos, 1);
            return;
        // Blanks up to the next multiple of 8: 3 from position 5, and a full 8 from position 8.
        // They follow the current mode, so in overwrite mode they replace text. From position 248
        // on they would end at 256 and are refused.
        case Op::tab: put_model_characters(line, std::string(8 - line.pos % 8, ' ')); return;
        case Op::left:
            if (line.pos > 0) --line.pos;
            return;
        case Op::right:
            if (line.pos < len) ++line.pos;
            else put_model_characters(line, " ");
            return;
        case Op::home: line.pos = 0; return;
        case Op::end: line.pos = len; return;
        // Passes the separators first, then the word before them, and so stops on a word's first
        // character. In "ab  cd", position 6 goes to 4, and 4 goes to 0.
        case Op::word_left:
            while (line.pos > 0 && !word_char(line.text[line.pos - 1])) --line.pos;
            while (line.pos > 0 && word_char(line.text[line.pos - 1])) --line.pos;
            return;
        // The reverse order, word first and then separators, ends at the start of the next word:
        // in "ab  cd", position 0 goes to 4.
        case Op::word_right:
            while (line.pos < len && word_char(line.text[line.pos])) ++line.pos;
            while (line.pos < len && !word_char(line.text[line.pos])) ++line.pos;
            return;
        case Op::cut_to_end: line.text.erase(line.pos); return;
        case Op::clear:
            line.text.clear();
            line.pos = 0;
            return;
        case Op::toggle_insert: line.insert = !line.insert; return;
        // model_edit_line deals with put, enter and brk itself, so from there only none arrives
        // here.
        case Op::put:
        case Op::enter:
        case Op::brk:
        case Op::none: return;
    }
}

}  // namespace

std::vector<ModelKey> terminal_keys(std::string_view bytes) {
    std::vector<ModelKey> keys;
    keys.reserve(bytes.size());  // at most a key a byte
    std::string pending;
    std::size_t pos = 0;
    for (;;) {
        if (pending.empty()) {
            if (pos >= bytes.size()) return keys;
            pending.push_back(bytes[pos++]);
        }
        // One byte is added at a time until a key is complete. Bytes the decoder leaves over stay
        // in pending and are decoded before new ones are fetched.
        KeyDecode d = decode_key(pending, true);
        while (d.status == KeyDecode::Status::incomplete) {
            if (pos >= bytes.size()) {
                d = decode_key(pending, false);
                break;
            }
            pending.push_back(bytes[pos++]);
            d = decode_key(pending, true);
        }
        // At least one byte is dropped each round; otherwise a key that consumed nothing would be
        // decoded again without end.
        pending.erase(0, d.consumed == 0 ? 1 : d.consumed);
        keys.push_back({d.key, !pending.empty() || pos < bytes.size()});
    }
}

std::vector<ModelKey> redirected_keys(std::string_view bytes) {
    std::vector<ModelKey> keys;
    keys.reserve(bytes.size());
    bool after_cr = false;
    for (char ch : bytes) {
        // Without this, a byte above 127 could become a negative code where char is signed, and
        // meaning_of_code would ignore it instead of putting it in.
        const auto b = static_cast<unsigned char>(ch);
        const bool follows_cr = after_cr;
        // Set anew for every byte, so a CR excuses only the LF directly behind it: CR LF LF gives
        // two Enters.
        after_cr = b == 13;
        if (b == 10 && follows_cr) continue;
        keys.push_back({Key{KeyKind::character, b == 10 ? 13 : b}, false});
    }
    return keys;
}

ModelAnswer model_edit_line(const std::vector<ModelKey>& keys, std::size_t& next, bool keys_from_terminal) {
    Line line;
    std::string group;
    auto put_group = [&] {
        if (group.empty()) return;
        put_model_characters(line, group);
        group.clear();
    };
    while (next < keys.size()) {
        // The key is counted as used before it is acted on, so the call after an Enter starts with
        // the key behind it.
        const ModelKey& k = keys[next++];
        const Meaning m = meaning_of(k.key);
        if (m.op == Op::put) {
            group.push_back(static_cast<char>(k.key.code));
            // A terminal's keys go in as soon as no further key is waiting.
            if (group.size() >= largest_group || (keys_from_terminal && !k.more_waiting)) put_group();
            continue;
        }
        // Characters typed before this key must go in first, and under the mode they were typed
        // in, so this has to come before insert mode is ended.
        put_group();
        if (m.ends_insert) line.insert = false;
        if (m.op == Op::enter) return {ModelAnswer::End::enter, line.text};
        if (m.op == Op::brk) return {ModelAnswer::End::brk, line.text};
        run_model_action(line, m.op);
    }
    // Input may stop in the middle of a group: a redirected "abc" without a line end is still
    // waiting here.
    put_group();
    return {ModelAnswer::End::input_end, line.text};
}

}  // namespace lpda
