// Turns the bytes a terminal sends for one key press into one Key.
//
// Terminals send plain keys as single bytes and special keys as escape
// sequences: CSI (ESC [) or SS3 (ESC O) followed by optional numeric
// parameters and one final byte. The forms of xterm, VT220, rxvt/urxvt,
// the Linux console, tmux and screen all fit that shape, apart from two
// quirks handled here: rxvt ends its modified keys with '$', '^' or '@'
// instead of '~', and the Linux console sends F1..F5 as ESC [ [ A..E.
//
// Keys named by their character code (xterm's modifyOtherKeys, the CSI u
// form) are decoded too, so that Ctrl-C is the break key whatever the
// terminal was left in; and Alt with a character (ESC before it) is one key.
//
// The decoder is stateless: the caller keeps the bytes it has read, calls
// again with more of them while the answer is `incomplete`, and drops
// `consumed` bytes once a key is complete.
#include "console/keys/key_decoder.h"

#include <array>
#include <optional>

#include "console/numbers/digits.h"
#include "console/screen/cp437.h"

namespace lpda {

namespace {

constexpr unsigned char esc = 27;
constexpr unsigned char del = 127;

constexpr Key character(int code) { return Key{KeyKind::character, code}; }
constexpr Key special(KeyKind kind) { return Key{kind, 0}; }
constexpr Key function_key(int n) { return Key{KeyKind::function, n}; }
constexpr Key unknown_key = special(KeyKind::unknown);

bool is_parameter(unsigned char b) { return b >= 0x30 && b <= 0x3F; }
bool is_intermediate(unsigned char b) { return b >= 0x20 && b <= 0x2F; }
bool is_final(unsigned char b) { return b >= 0x40 && b <= 0x7E; }

struct FinalKey {
    char final;
    Key key;
};

// Keys named by their final byte alone; in both CSI and SS3 forms.
constexpr FinalKey cursor_keys[] = {
    FinalKey{'A', special(KeyKind::up)},    FinalKey{'B', special(KeyKind::down)},
    FinalKey{'C', special(KeyKind::right)}, FinalKey{'D', special(KeyKind::left)},
    FinalKey{'H', special(KeyKind::home)},  FinalKey{'F', special(KeyKind::end)},
    FinalKey{'P', function_key(1)},         FinalKey{'Q', function_key(2)},
    FinalKey{'R', function_key(3)},         FinalKey{'S', function_key(4)},
};

// rxvt's shifted arrows. Shift means nothing to the editor.
constexpr FinalKey csi_only_keys[] = {
    FinalKey{'a', special(KeyKind::up)},
    FinalKey{'b', special(KeyKind::down)},
    FinalKey{'c', special(KeyKind::right)},
    FinalKey{'d', special(KeyKind::left)},
};

// rxvt's Ctrl-arrows, and the application keypad, whose keys stand for
// the characters printed on them.
constexpr FinalKey ss3_only_keys[] = {
    FinalKey{'a', special(KeyKind::up)},
    FinalKey{'b', special(KeyKind::down)},
    FinalKey{'c', special(KeyKind::ctrl_right)},
    FinalKey{'d', special(KeyKind::ctrl_left)},
    FinalKey{'M', character(13)},
    FinalKey{'I', character(9)},
    FinalKey{'j', character('*')},
    FinalKey{'k', character('+')},
    FinalKey{'l', character(',')},
    FinalKey{'m', character('-')},
    FinalKey{'n', character('.')},
    FinalKey{'o', character('/')},
    FinalKey{'X', character('=')},
    FinalKey{'p', character('0')},
    FinalKey{'q', character('1')},
    FinalKey{'r', character('2')},
    FinalKey{'s', character('3')},
    FinalKey{'t', character('4')},
    FinalKey{'u', character('5')},
    FinalKey{'v', character('6')},
    FinalKey{'w', character('7')},
    FinalKey{'x', character('8')},
    FinalKey{'y', character('9')},
};

struct NumberedKey {
    int number;
    Key key;
};

// The keys of the CSI n ~ family (and its rxvt endings). 7 and 8 are
// rxvt's Home and End; 16 and 22 were never assigned, and rxvt's shifted
// F-keys from 25 on have no place in the editor's key table.
constexpr NumberedKey numbered_keys[] = {
    NumberedKey{1, special(KeyKind::home)},    NumberedKey{2, special(KeyKind::insert)},
    NumberedKey{3, special(KeyKind::del)},     NumberedKey{4, special(KeyKind::end)},
    NumberedKey{5, special(KeyKind::page_up)}, NumberedKey{6, special(KeyKind::page_down)},
    NumberedKey{7, special(KeyKind::home)},    NumberedKey{8, special(KeyKind::end)},
    NumberedKey{11, function_key(1)},          NumberedKey{12, function_key(2)},
    NumberedKey{13, function_key(3)},          NumberedKey{14, function_key(4)},
    NumberedKey{15, function_key(5)},          NumberedKey{17, function_key(6)},
    NumberedKey{18, function_key(7)},          NumberedKey{19, function_key(8)},
    NumberedKey{20, function_key(9)},          NumberedKey{21, function_key(10)},
    NumberedKey{23, function_key(11)},         NumberedKey{24, function_key(12)},
};

template <typename Table>
std::optional<Key> find_final(const Table& table, unsigned char final) {
    for (const auto& entry : table) {
        if (static_cast<unsigned char>(entry.final) == final) return entry.key;
    }
    return std::nullopt;
}

std::optional<Key> find_numbered(int number) {
    for (const auto& entry : numbered_keys) {
        if (entry.number == number) return entry.key;
    }
    return std::nullopt;
}

// The bits of xterm's modifier parameter (1 + a bit set: 1 Shift, 2 Alt,
// 4 Ctrl, 8 Meta; Shift changes no key of the editor's). 0 and an omitted
// parameter both mean "none".
constexpr int alt_bit = 2;
constexpr int ctrl_bit = 4;
constexpr int meta_bit = 8;
int modifier_bits(int modifier) { return modifier > 1 ? modifier - 1 : 0; }

// A key named by its character code and modifiers: xterm's modifyOtherKeys
// (CSI 27 ; m ; code ~) and the CSI u form (CSI code ; m u), which some
// terminals send for Ctrl-letter keys instead of the control code. Ctrl with
// a letter (or @ [ \ ] ^ _) is that control code, so that Ctrl-C is the break
// key in either form; Enter, Tab, Backspace and Esc keep their meaning under
// any modifier; Alt or Meta with a character is no key of the editor's, as
// ESC before it is not; with Shift alone or nothing, it is the character.
Key other_key(int code, int modifier) {
    const int bits = modifier_bits(modifier);
    if (code < 32) return character(code);
    if (code == del) return character(8);
    if ((bits & (alt_bit | meta_bit)) != 0) return unknown_key;
    if ((bits & ctrl_bit) != 0) {
        const bool letter = (code >= 'a' && code <= 'z') || (code >= '@' && code <= '_');
        return letter ? character(code & 0x1F) : unknown_key;
    }
    if (code < 0x80) return character(code);
    const int cp437 = cp437_code_of(static_cast<char32_t>(code));
    return cp437 < 0 ? unknown_key : character(cp437);
}

// Up to three numeric parameters, "n", "n;m" or "n;m;k". An empty field
// counts as 0, the default. Anything else (private markers such as '?', a
// fourth field, ':' sub-parameters) is not a key the editor knows.
struct Numbers {
    std::array<int, 3> value{};
    int count = 0;
};

std::optional<Numbers> parse_numbers(std::string_view params) {
    Numbers numbers;
    if (params.empty()) return numbers;
    numbers.count = 1;
    for (const char c : params) {
        const auto b = static_cast<unsigned char>(c);
        if (b == ';') {
            if (numbers.count == 3) return std::nullopt;
            ++numbers.count;
        } else if (is_digit(b)) {
            int& v = numbers.value[numbers.count - 1];
            // Saturate: a number this large names no key anyway.
            v = v >= 10000 ? v : v * 10 + (b - '0');
        } else {
            return std::nullopt;
        }
    }
    return numbers;
}

// Where a sequence stops, as found by `scan_sequence`.
enum class Ending {
    final_byte,  // complete: `final` ends it
    foreign,     // a byte outside the grammar ends it before that byte
    ran_out,     // the bytes ended first
};

struct Sequence {
    Ending ending = Ending::ran_out;
    std::size_t length = 0;   // bytes that belong to the sequence
    std::string_view params;  // the parameter bytes
    bool plain = true;        // no intermediate bytes, nothing misplaced
    bool linux_fkey = false;  // ESC [ [ x
    unsigned char final = 0;
};

// Bytes inside a sequence: parameters 0x30-0x3F, then intermediates
// 0x20-0x2F, then one final byte 0x40-0x7E. A parameter byte after an
// intermediate is out of order; such a sequence still runs to its final
// byte, so that none of its bytes is taken as typed text.
//
// Any other byte (a control code, DEL, ESC, a byte from 0x80 up) cannot
// be part of a key's sequence: the sequence was cut short, and that byte
// is the start of the next key. The sequence ends just before it, which
// keeps a following ESC sequence, Ctrl-C or Enter intact.
Sequence scan_sequence(std::string_view bytes) {
    Sequence seq;
    const bool csi = bytes[1] == '[';
    std::size_t i = 2;
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    auto stop = [&](Ending ending, std::size_t length) {
        seq.ending = ending;
        seq.length = length;
        return seq;
    };

    if (csi && i < bytes.size() && at(i) == '[') {
        // The Linux console's F1..F5: exactly one letter follows.
        seq.linux_fkey = true;
        ++i;
        if (i == bytes.size()) return stop(Ending::ran_out, i);
        if (!is_final(at(i))) return stop(Ending::foreign, i);
        seq.final = at(i);
        return stop(Ending::final_byte, i + 1);
    }

    while (i < bytes.size() && is_parameter(at(i))) ++i;
    seq.params = bytes.substr(2, i - 2);
    if (i == bytes.size()) return stop(Ending::ran_out, i);

    // rxvt ends a Shift-modified key with '$' right after its number,
    // where the grammar would see an intermediate byte.
    if (csi && at(i) == '$' && !seq.params.empty()) {
        bool digits_only = true;
        for (const char c : seq.params) {
            digits_only = digits_only && is_digit(static_cast<unsigned char>(c));
        }
        if (digits_only) {
            seq.final = '$';
            return stop(Ending::final_byte, i + 1);
        }
    }

    // Intermediates belong to CSI only. SS3 takes none: after ESC O comes
    // one key letter, with xterm's modifier number in front of it at most.
    if (csi) {
        while (i < bytes.size() && (is_intermediate(at(i)) || is_parameter(at(i)))) {
            seq.plain = false;
            ++i;
        }
        if (i == bytes.size()) return stop(Ending::ran_out, i);
    }
    if (!is_final(at(i))) return stop(Ending::foreign, i);
    seq.final = at(i);
    return stop(Ending::final_byte, i + 1);
}

// The key that a complete sequence names, unknown when it names none.
Key interpret(const Sequence& seq, bool csi) {
    if (seq.linux_fkey) {
        if (seq.final >= 'A' && seq.final <= 'E') return function_key(seq.final - 'A' + 1);
        return unknown_key;
    }
    if (!seq.plain) return unknown_key;
    const std::optional<Numbers> numbers = parse_numbers(seq.params);
    if (!numbers) return unknown_key;
    const auto& n = numbers->value;

    // A key named by its character: CSI 27 ; m ; code ~ and CSI code ; m u.
    if (csi && seq.final == '~' && numbers->count == 3) return n[0] == 27 ? other_key(n[2], n[1]) : unknown_key;
    if (csi && seq.final == 'u') return numbers->count == 0 ? unknown_key : other_key(n[0], n[1]);
    if (numbers->count == 3) return unknown_key;

    // The ~ family and rxvt's endings: the key's number first. rxvt puts
    // the modifier into the ending: '$' Shift, '^' Ctrl, '@' Ctrl-Shift.
    if (csi) {
        int modifier = 0;
        bool numbered = true;
        switch (seq.final) {
            case '~': modifier = numbers->count == 2 ? n[1] : 1; break;
            case '$': modifier = numbers->count == 1 ? 2 : -1; break;
            case '^': modifier = numbers->count == 1 ? 5 : -1; break;
            case '@': modifier = numbers->count == 1 ? 6 : -1; break;
            default: numbered = false; break;
        }
        if (numbered) {
            if (numbers->count == 0 || modifier < 0) return unknown_key;
            const std::optional<Key> key = find_numbered(n[0]);
            return key ? with_modifier(*key, modifier) : unknown_key;
        }
    }

    // Keys named by a letter: no number, a lone modifier number (older
    // xterms: ESC [ 5 D), or "1;modifier" (ESC [ 1 ; 5 D).
    std::optional<Key> key = find_final(cursor_keys, seq.final);
    if (!key) {
        key = csi ? find_final(csi_only_keys, seq.final) : find_final(ss3_only_keys, seq.final);
    }
    if (!key) return unknown_key;
    int modifier = 1;
    if (numbers->count == 1) {
        modifier = n[0];
    } else if (numbers->count == 2) {
        if (n[0] > 1) return unknown_key;
        modifier = n[1];
    }
    return with_modifier(*key, modifier);
}

// One character's UTF-8 sequence: a lead byte, then 1 to 3 bytes 0x80-0xBF.
// A byte that is no continuation ends a malformed sequence before it, as a
// foreign byte ends an escape sequence. Overlong forms, surrogates and
// values above U+10FFFF are malformed.
KeyDecode decode_utf8(std::string_view bytes, bool more_may_follow) {
    using Status = KeyDecode::Status;
    const auto lead = static_cast<unsigned char>(bytes[0]);
    std::size_t length = 0;
    char32_t c = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
    } else {
        return {Status::complete, unknown_key, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i == bytes.size()) {
            if (more_may_follow) return {Status::incomplete, unknown_key, 0};
            return {Status::complete, unknown_key, i};
        }
        const auto b = static_cast<unsigned char>(bytes[i]);
        if ((b & 0xC0) != 0x80) return {Status::complete, unknown_key, i};
        c = (c << 6) | (b & 0x3F);
    }
    constexpr char32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return {Status::complete, unknown_key, length};
    const int code = cp437_code_of(c);
    return {Status::complete, code < 0 ? unknown_key : character(code), length};
}

// The longest of the terminal description's sequences at the start of the
// bytes, or, while more may follow, the wait for a longer one they begin.
std::optional<KeyDecode> listed_key(std::string_view bytes, bool more_may_follow, const TerminalKeys& keys) {
    const KeySequence* found = nullptr;
    bool longer_may_come = false;
    for (const KeySequence& k : keys) {
        if (k.bytes.size() > bytes.size()) {
            longer_may_come = longer_may_come || k.bytes.starts_with(bytes);
        } else if (bytes.starts_with(k.bytes) && (!found || k.bytes.size() > found->bytes.size())) {
            found = &k;
        }
    }
    if (longer_may_come && more_may_follow) return KeyDecode{KeyDecode::Status::incomplete, unknown_key, 0};
    if (found) return KeyDecode{KeyDecode::Status::complete, found->key, found->bytes.size()};
    return std::nullopt;
}

}  // namespace

Key with_modifier(Key key, int modifier) {
    if ((modifier_bits(modifier) & ctrl_bit) == 0) return key;
    switch (key.kind) {
        case KeyKind::left: return special(KeyKind::ctrl_left);
        case KeyKind::right: return special(KeyKind::ctrl_right);
        case KeyKind::home: return special(KeyKind::ctrl_home);
        case KeyKind::end: return special(KeyKind::ctrl_end);
        case KeyKind::page_down: return special(KeyKind::ctrl_page_down);
        default: return key;
    }
}

KeyDecode decode_key(std::string_view bytes, bool more_may_follow, bool utf8, const TerminalKeys* keys) {
    using Status = KeyDecode::Status;
    const auto first = static_cast<unsigned char>(bytes[0]);
    if (utf8 && first >= 0x80) return decode_utf8(bytes, more_may_follow);
    // Most terminals send DEL for the Backspace key.
    if (first == del) return {Status::complete, character(8), 1};
    if (first != esc) return {Status::complete, character(first), 1};

    if (keys && !keys->empty()) {
        if (const std::optional<KeyDecode> listed = listed_key(bytes, more_may_follow, *keys)) return *listed;
    }
    if (bytes.size() == 1) {
        if (more_may_follow) return {Status::incomplete, unknown_key, 0};
        return {Status::complete, character(esc), 1};
    }
    const bool csi = bytes[1] == '[';
    if (!csi && bytes[1] != 'O') {
        // A second ESC starts a key of its own (Esc pressed twice), and so
        // does every control key but Backspace (Esc, then Enter or Ctrl-U
        // typed quickly; the break key is never taken into another key).
        // Alt-Backspace, which deletes a word in a shell, must not delete.
        const auto next = static_cast<unsigned char>(bytes[1]);
        if (next == esc || (next < 32 && next != 8)) return {Status::complete, character(esc), 1};
        // Alt with a key: ESC and the key's bytes, one key the editor has no
        // action for.
        const KeyDecode with_alt = decode_key(bytes.substr(1), more_may_follow, utf8);
        if (with_alt.status == Status::incomplete) return with_alt;
        return {Status::complete, unknown_key, 1 + with_alt.consumed};
    }

    const Sequence seq = scan_sequence(bytes);
    switch (seq.ending) {
        case Ending::ran_out:
            if (more_may_follow) return {Status::incomplete, unknown_key, 0};
            return {Status::complete, unknown_key, seq.length};
        case Ending::foreign: return {Status::complete, unknown_key, seq.length};
        case Ending::final_byte: break;
    }
    return {Status::complete, interpret(seq, csi), seq.length};
}

}  // namespace lpda
