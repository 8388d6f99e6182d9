// Tests for the key decoder: the byte sequences of real terminals' keys,
// unfinished and unknown sequences, and plain bytes.
#include "console/keys/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace lpda {
namespace {

using Status = KeyDecode::Status;

}  // namespace

// Shows a Key by name in failure reports.
void PrintTo(const Key& key, std::ostream* os) {
    *os << "Key{kind " << static_cast<int>(key.kind) << ", code " << key.code << "}";
}

namespace {

Key ch(int code) { return Key{KeyKind::character, code}; }
Key sp(KeyKind kind) { return Key{kind, 0}; }
Key fn(int n) { return Key{KeyKind::function, n}; }
const Key unknown{KeyKind::unknown, 0};

// The bytes of a case, readable in a failure report.
std::string shown(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 27) {
            out += "ESC ";
        } else if (b < 32 || b >= 127) {
            out += '<';
            out += std::to_string(b);
            out += "> ";
        } else {
            out += c;
            out += ' ';
        }
    }
    return out;
}

struct Case {
    const char* seq;
    Key key;
};

// Every sequence here is one complete key press: it must decode to `key`,
// take all of its bytes, and leave a byte that follows it alone.
void expect_complete_keys(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const std::string bytes = c.seq;
        SCOPED_TRACE(shown(bytes));
        for (const bool more : {true, false}) {
            const KeyDecode d = decode_key(bytes, more);
            EXPECT_EQ(d.status, Status::complete);
            EXPECT_EQ(d.key, c.key);
            EXPECT_EQ(d.consumed, bytes.size());
        }
        const KeyDecode followed = decode_key(bytes + "x", true);
        EXPECT_EQ(followed.key, c.key);
        EXPECT_EQ(followed.consumed, bytes.size());
    }
}

TEST(KeyDecoder, arrows_in_csi_and_ss3_forms_with_modifiers) {
    expect_complete_keys({
        {"\033[A", sp(KeyKind::up)},
        {"\033[B", sp(KeyKind::down)},
        {"\033[C", sp(KeyKind::right)},
        {"\033[D", sp(KeyKind::left)},
        {"\033OA", sp(KeyKind::up)},
        {"\033OB", sp(KeyKind::down)},
        {"\033OC", sp(KeyKind::right)},
        {"\033OD", sp(KeyKind::left)},
        // Ctrl in any combination makes the word moves.
        {"\033[1;5D", sp(KeyKind::ctrl_left)},
        {"\033[1;5C", sp(KeyKind::ctrl_right)},
        {"\033[1;6D", sp(KeyKind::ctrl_left)},
        {"\033[1;7C", sp(KeyKind::ctrl_right)},
        {"\033[1;8D", sp(KeyKind::ctrl_left)},
        {"\033[1;13C", sp(KeyKind::ctrl_right)},
        {"\033O5D", sp(KeyKind::ctrl_left)},
        {"\033[5C", sp(KeyKind::ctrl_right)},
        {"\033O1;5C", sp(KeyKind::ctrl_right)},
        // Shift, Alt and Meta alone leave the plain arrow; Ctrl-Up is Up.
        {"\033[1;2D", sp(KeyKind::left)},
        {"\033[1;3C", sp(KeyKind::right)},
        {"\033[1;4D", sp(KeyKind::left)},
        {"\033[1;9C", sp(KeyKind::right)},
        {"\033[1;5A", sp(KeyKind::up)},
        {"\033[1;5B", sp(KeyKind::down)},
        {"\033[1;D", sp(KeyKind::left)},
        {"\033[1;1C", sp(KeyKind::right)},
        // rxvt: SS3 lower case is Ctrl, CSI lower case is Shift.
        {"\033Od", sp(KeyKind::ctrl_left)},
        {"\033Oc", sp(KeyKind::ctrl_right)},
        {"\033Oa", sp(KeyKind::up)},
        {"\033Ob", sp(KeyKind::down)},
        {"\033[d", sp(KeyKind::left)},
        {"\033[c", sp(KeyKind::right)},
        {"\033[a", sp(KeyKind::up)},
        {"\033[b", sp(KeyKind::down)},
    });
}

TEST(KeyDecoder, home_end_and_the_tilde_keys) {
    expect_complete_keys({
        {"\033[H", sp(KeyKind::home)},
        {"\033OH", sp(KeyKind::home)},
        {"\033[1~", sp(KeyKind::home)},
        {"\033[7~", sp(KeyKind::home)},
        {"\033[F", sp(KeyKind::end)},
        {"\033OF", sp(KeyKind::end)},
        {"\033[4~", sp(KeyKind::end)},
        {"\033[8~", sp(KeyKind::end)},
        {"\033[1;5H", sp(KeyKind::ctrl_home)},
        {"\033[1;5F", sp(KeyKind::ctrl_end)},
        {"\033[1;5~", sp(KeyKind::ctrl_home)},
        {"\033[4;5~", sp(KeyKind::ctrl_end)},
        {"\033[1;2H", sp(KeyKind::home)},
        {"\033[2~", sp(KeyKind::insert)},
        {"\033[3~", sp(KeyKind::del)},
        {"\033[5~", sp(KeyKind::page_up)},
        {"\033[6~", sp(KeyKind::page_down)},
        {"\033[6;5~", sp(KeyKind::ctrl_page_down)},
        {"\033[6;2~", sp(KeyKind::page_down)},
        {"\033[3;2~", sp(KeyKind::del)},
        {"\033[5;5~", sp(KeyKind::page_up)},
        // rxvt's endings: '$' Shift, '^' Ctrl, '@' Ctrl-Shift.
        {"\033[7^", sp(KeyKind::ctrl_home)},
        {"\033[8^", sp(KeyKind::ctrl_end)},
        {"\033[6^", sp(KeyKind::ctrl_page_down)},
        {"\033[6@", sp(KeyKind::ctrl_page_down)},
        {"\033[6$", sp(KeyKind::page_down)},
        {"\033[7$", sp(KeyKind::home)},
        {"\033[2^", sp(KeyKind::insert)},
        {"\033[3$", sp(KeyKind::del)},
    });
}

TEST(KeyDecoder, function_keys_of_every_terminal) {
    expect_complete_keys({
        {"\033OP", fn(1)},
        {"\033OQ", fn(2)},
        {"\033OR", fn(3)},
        {"\033OS", fn(4)},
        {"\033[11~", fn(1)},
        {"\033[12~", fn(2)},
        {"\033[13~", fn(3)},
        {"\033[14~", fn(4)},
        {"\033[15~", fn(5)},
        {"\033[17~", fn(6)},
        {"\033[18~", fn(7)},
        {"\033[19~", fn(8)},
        {"\033[20~", fn(9)},
        {"\033[21~", fn(10)},
        {"\033[23~", fn(11)},
        {"\033[24~", fn(12)},
        {"\033[1;2P", fn(1)},
        {"\033[1;5Q", fn(2)},
        {"\033[1;3R", fn(3)},
        {"\033[1;6S", fn(4)},
        {"\033O2P", fn(1)},
        {"\033[15;5~", fn(5)},
        {"\033[24;2~", fn(12)},
        {"\033[11^", fn(1)},
        {"\033[21$", fn(10)},
        {"\033[24@", fn(12)},
        // The Linux console's F1 to F5.
        {"\033[[A", fn(1)},
        {"\033[[B", fn(2)},
        {"\033[[C", fn(3)},
        {"\033[[D", fn(4)},
        {"\033[[E", fn(5)},
    });
}

TEST(KeyDecoder, application_keypad_gives_its_characters) {
    expect_complete_keys({
        {"\033OM", ch(13)},
        {"\033Oj", ch('*')},
        {"\033Ok", ch('+')},
        {"\033Ol", ch(',')},
        {"\033Om", ch('-')},
        {"\033On", ch('.')},
        {"\033Oo", ch('/')},
        {"\033OX", ch('=')},
        {"\033Op", ch('0')},
        {"\033Oq", ch('1')},
        {"\033Ou", ch('5')},
        {"\033Oy", ch('9')},
        {"\033OI", ch(9)},
        {"\033O5M", ch(13)},
    });
}

TEST(KeyDecoder, sequences_without_a_key_are_taken_whole_as_unknown) {
    expect_complete_keys({
        // Unused numbers, rxvt's shifted F13 up, modifiers where none fit.
        {"\033[9~", unknown},
        {"\033[16~", unknown},
        {"\033[22~", unknown},
        {"\033[25~", unknown},
        {"\033[34~", unknown},
        {"\033[99999999999~", unknown},
        {"\033[~", unknown},
        {"\033[;5~", unknown},
        {"\033[1;5;2~", unknown},
        {"\033[2;5D", unknown},
        {"\033[1;5^", unknown},
        {"\033[[F", unknown},
        // Finals that name no key: keypad 5, Shift-Tab, focus, paste marks.
        {"\033[E", unknown},
        {"\033OE", unknown},
        {"\033[Z", unknown},
        {"\033[I", unknown},
        {"\033[O", unknown},
        {"\033[200~", unknown},
        {"\033[201~", unknown},
        {"\033[M", unknown},
        {"\033[j", unknown},
        {"\033Oz", unknown},
        // Private markers, sub-parameters and intermediates.
        {"\033[<0;10;5M", unknown},
        {"\033[?1;2c", unknown},
        {"\033[1;5:1D", unknown},
        {"\033[1 q", unknown},
        {"\033[2 ~", unknown},
        {"\033[1;5!D", unknown},
        {"\033[?1;2$y", unknown},
        {"\033[$x", unknown},
        // A parameter out of order after an intermediate: still one sequence.
        {"\033[1!2x", unknown},
    });
}

TEST(KeyDecoder, utf8_characters_of_code_page_437_are_their_codes_and_others_are_unknown) {
    struct Utf8Case {
        const char* bytes;
        Key key;
        std::size_t consumed;
    };
    const Utf8Case cases[] = {
        {"\xc3\xa9", ch(130), 2},          // e acute
        {"\xc3\x87x", ch(128), 2},         // C cedilla, then a key of its own
        {"\xc2\xa3", ch(156), 2},          // pound sign
        {"\xe2\x96\x91", ch(176), 3},      // light shade
        {"\xc2\xa0", ch(255), 2},          // no-break space
        {"\xe2\x8c\x82", ch(127), 3},      // house
        {"\xe2\x82\xac", unknown, 3},      // euro sign: not in the code page
        {"\xe2\x98\xba", unknown, 3},      // the glyph of code 1 is no key
        {"\xf0\x9f\x98\x80", unknown, 4},  // an emoji
        {"\xc3(", unknown, 1},             // no continuation: "(" is the next key
        {"\xc3\x1b[D", unknown, 1},        // nor is an ESC
        {"\xa9", unknown, 1},              // a continuation byte alone
        {"\xc0\x80", unknown, 1},          // overlong forms
        {"\xe0\x80\xaf", unknown, 3},
        {"\xed\xa0\x80", unknown, 3},  // a surrogate
        {"\xff", unknown, 1},
    };
    for (const Utf8Case& c : cases) {
        const std::string bytes = c.bytes;
        SCOPED_TRACE(shown(bytes));
        const KeyDecode d = decode_key(bytes, true, true);
        EXPECT_EQ(d.status, Status::complete);
        EXPECT_EQ(d.key, c.key);
        EXPECT_EQ(d.consumed, c.consumed);
    }

    // An unfinished sequence waits for its rest, and is unknown when none comes.
    for (const std::string prefix : {"\xc3", "\xe2\x96", "\xf0\x9f\x98"}) {
        SCOPED_TRACE(shown(prefix));
        EXPECT_EQ(decode_key(prefix, true, true).status, Status::incomplete);
        const KeyDecode given_up = decode_key(prefix, false, true);
        EXPECT_EQ(given_up.key, unknown);
        EXPECT_EQ(given_up.consumed, prefix.size());
    }

    // Without UTF-8 every byte is the character of its code.
    const KeyDecode byte = decode_key("\xc3\xa9", true, false);
    EXPECT_EQ(byte.key, ch(195));
    EXPECT_EQ(byte.consumed, 1u);
}

TEST(KeyDecoder, escape_alone_or_before_another_key) {
    const KeyDecode waiting = decode_key("\x1b", true);
    EXPECT_EQ(waiting.status, Status::incomplete);
    EXPECT_EQ(waiting.consumed, 0u);

    const KeyDecode alone = decode_key("\x1b", false);
    EXPECT_EQ(alone.status, Status::complete);
    EXPECT_EQ(alone.key, ch(27));
    EXPECT_EQ(alone.consumed, 1u);

    // ESC before a second ESC or a control key other than Backspace is the
    // Esc key; the byte after it is a key of its own.
    for (const char* seq : {"\033\033", "\033\033OA", "\033\x03", "\033\r", "\033\x15"}) {
        const std::string bytes = seq;
        SCOPED_TRACE(shown(bytes));
        for (const bool more : {true, false}) {
            const KeyDecode d = decode_key(bytes, more);
            EXPECT_EQ(d.status, Status::complete);
            EXPECT_EQ(d.key, ch(27));
            EXPECT_EQ(d.consumed, 1u);
        }
    }
}

TEST(KeyDecoder, alt_with_a_character_is_one_key_without_an_action) {
    // ESC in front of a character: Alt-b, Alt-Backspace (DEL or Ctrl-H),
    // Alt with a byte from 0x80 up, and with a UTF-8 character.
    struct AltCase {
        const char* bytes;
        bool utf8;
        std::size_t consumed;
    };
    for (const AltCase& c : {AltCase{"\033b", false, 2}, AltCase{"\033\x7f", false, 2}, AltCase{"\033\x08", false, 2},
                             AltCase{"\033\xc3\xa9", false, 2}, AltCase{"\033\xc3\xa9", true, 3}}) {
        const std::string bytes = c.bytes;
        SCOPED_TRACE(shown(bytes));
        for (const bool more : {true, false}) {
            const KeyDecode d = decode_key(bytes + "1", more, c.utf8);
            EXPECT_EQ(d.status, Status::complete);
            EXPECT_EQ(d.key, unknown);
            EXPECT_EQ(d.consumed, c.consumed);
        }
    }
    // An unfinished UTF-8 character after ESC waits for its rest.
    EXPECT_EQ(decode_key("\033\xc3", true, true).status, Status::incomplete);
}

TEST(KeyDecoder, keys_named_by_their_character_code) {
    expect_complete_keys({
        // xterm's modifyOtherKeys: Ctrl with a letter is its control code.
        {"\033[27;5;99~", ch(3)},
        {"\033[27;5;67~", ch(3)},
        {"\033[27;6;99~", ch(3)},
        {"\033[27;5;101~", ch(5)},
        {"\033[27;5;117~", ch(21)},
        {"\033[27;5;91~", ch(27)},
        {"\033[27;5;64~", ch(0)},
        {"\033[27;5;13~", ch(13)},
        {"\033[27;2;9~", ch(9)},
        {"\033[27;5;127~", ch(8)},
        {"\033[27;2;65~", ch('A')},
        {"\033[27;1;233~", ch(130)},
        {"\033[27;5;49~", unknown},
        {"\033[27;3;99~", unknown},
        {"\033[27;7;99~", unknown},
        {"\033[27;5;8364~", unknown},
        {"\033[26;5;99~", unknown},
        // The CSI u form.
        {"\033[99;5u", ch(3)},
        {"\033[107;5u", ch(11)},
        {"\033[99u", ch('c')},
        {"\033[99;3u", unknown},
        {"\033[u", unknown},
        {"\033[99;5:1u", unknown},
    });
}

TEST(KeyDecoder, keys_the_terminal_description_lists_come_first) {
    // A Sun-like description names keys no shared form knows, and a VT52-like
    // one gives Left as ESC D, which would otherwise be Alt-D.
    const TerminalKeys listed{
        {"\033[214z", sp(KeyKind::home)}, {"\033[220z", sp(KeyKind::end)}, {"\033D", sp(KeyKind::left)},
        {"\033[3~", sp(KeyKind::del)},    {"\033[3;5~", sp(KeyKind::del)},
    };
    struct ListedCase {
        const char* bytes;
        Key key;
        std::size_t consumed;
    };
    for (const ListedCase& c :
         {ListedCase{"\033[214z", sp(KeyKind::home), 6}, ListedCase{"\033[220zx", sp(KeyKind::end), 6},
          ListedCase{"\033Dx", sp(KeyKind::left), 2}, ListedCase{"\033[3;5~", sp(KeyKind::del), 6},
          ListedCase{"\033[A", sp(KeyKind::up), 3}, ListedCase{"\033x", unknown, 2}}) {
        const std::string bytes = c.bytes;
        SCOPED_TRACE(shown(bytes));
        const KeyDecode d = decode_key(bytes, true, false, &listed);
        EXPECT_EQ(d.status, Status::complete);
        EXPECT_EQ(d.key, c.key);
        EXPECT_EQ(d.consumed, c.consumed);
    }
    // The start of a listed sequence waits for the rest; given up, the
    // shared forms decide.
    EXPECT_EQ(decode_key("\033[3", true, false, &listed).status, Status::incomplete);
    EXPECT_EQ(decode_key("\033[3;", true, false, &listed).status, Status::incomplete);
    EXPECT_EQ(decode_key("\033[21", false, false, &listed).key, unknown);
    // Without the list, the Sun keys are unknown.
    EXPECT_EQ(decode_key("\033[214z", true).key, unknown);
}

TEST(KeyDecoder, unfinished_sequences_wait_or_are_taken_as_unknown) {
    for (const char* seq : {"\033[1;5D", "\033O1;5C", "\033[24;2~", "\033[[E", "\033[6^", "\033[21$", "\033[1!2x",
                            "\033[?1;2$y", "\033OM"}) {
        const std::string whole = seq;
        for (std::size_t n = 1; n < whole.size(); ++n) {
            const std::string prefix = whole.substr(0, n);
            SCOPED_TRACE(shown(prefix));
            const KeyDecode waiting = decode_key(prefix, true);
            EXPECT_EQ(waiting.status, Status::incomplete);
            EXPECT_EQ(waiting.consumed, 0u);

            // Nothing more comes: the bytes so far are one unknown key,
            // except a lone ESC, which is the Esc key.
            const KeyDecode given_up = decode_key(prefix, false);
            EXPECT_EQ(given_up.status, Status::complete);
            EXPECT_EQ(given_up.key, n == 1 ? ch(27) : unknown);
            EXPECT_EQ(given_up.consumed, n);
        }
    }
}

TEST(KeyDecoder, a_byte_that_cannot_belong_to_a_sequence_ends_it_and_stays_a_key) {
    struct Broken {
        const char* seq;
        std::size_t consumed;
        Key next;  // what the byte after the cut decodes to
    };
    const std::vector<Broken> cases{
        {"\033[1;\x03", 4, ch(3)},             // Ctrl-C is kept
        {"\033[1\033[A", 3, sp(KeyKind::up)},  // a fresh sequence starts
        {"\033[\r", 2, ch(13)},
        {"\033O\x7f", 2, ch(8)},
        {"\033[2\xc3\xa9", 3, ch(0xc3)},
        {"\033[[\t", 3, ch(9)},
        {"\033O1 A", 3, ch(' ')},  // SS3 takes no intermediates
    };
    for (const Broken& c : cases) {
        const std::string bytes = c.seq;
        SCOPED_TRACE(shown(bytes));
        for (const bool more : {true, false}) {
            const KeyDecode d = decode_key(bytes, more);
            EXPECT_EQ(d.status, Status::complete);
            EXPECT_EQ(d.key, unknown);
            EXPECT_EQ(d.consumed, c.consumed);
        }
        const KeyDecode next = decode_key(std::string_view(bytes).substr(c.consumed), false);
        EXPECT_EQ(next.key, c.next);
    }
}

TEST(KeyDecoder, plain_bytes_are_characters_and_del_is_backspace) {
    for (int b = 0; b < 256; ++b) {
        if (b == 27) continue;
        SCOPED_TRACE(b);
        const std::string bytes(1, static_cast<char>(b));
        const KeyDecode d = decode_key(bytes + "[A", true);
        EXPECT_EQ(d.status, Status::complete);
        EXPECT_EQ(d.key, ch(b == 127 ? 8 : b));
        EXPECT_EQ(d.consumed, 1u);
    }

    // UTF-8 multi-byte characters come through one byte at a time.
    const std::string text = "\xc3\xa9\xe2\x82\xac";
    std::string_view rest = text;
    std::vector<int> codes;
    while (!rest.empty()) {
        const KeyDecode d = decode_key(rest, true);
        ASSERT_EQ(d.consumed, 1u);
        codes.push_back(d.key.code);
        rest.remove_prefix(d.consumed);
    }
    EXPECT_EQ(codes, (std::vector<int>{0xc3, 0xa9, 0xe2, 0x82, 0xac}));
}

}  // namespace
}  // namespace lpda
