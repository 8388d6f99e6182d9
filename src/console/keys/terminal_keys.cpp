// The terminfo key capabilities and the keys they name.
#include "console/keys/terminal_keys.h"

#include <string>

#include "console/terminal/terminal_description.h"

namespace lpda {

namespace {

// Ties a terminfo capability name to the key its bytes stand for; in the modified table the name
// is only a stem that gets a number appended.
struct ListedKey {
    const char* capname;
    Key key;
};

constexpr Key special(KeyKind kind) { return Key{kind, 0}; }

// The keypad corners ka1, ka3, kc1 and kc3 share keys with khome, kpp, kend and knp, so several
// sequences may lead to one key. kent gives character 13, the same key as the main Enter.
constexpr ListedKey plain_keys[] = {
    ListedKey{"kcub1", special(KeyKind::left)},     ListedKey{"kcuf1", special(KeyKind::right)},
    ListedKey{"kcuu1", special(KeyKind::up)},       ListedKey{"kcud1", special(KeyKind::down)},
    ListedKey{"khome", special(KeyKind::home)},     ListedKey{"kend", special(KeyKind::end)},
    ListedKey{"kich1", special(KeyKind::insert)},   ListedKey{"kdch1", special(KeyKind::del)},
    ListedKey{"kpp", special(KeyKind::page_up)},    ListedKey{"knp", special(KeyKind::page_down)},
    ListedKey{"ka1", special(KeyKind::home)},       ListedKey{"ka3", special(KeyKind::page_up)},
    ListedKey{"kc1", special(KeyKind::end)},        ListedKey{"kc3", special(KeyKind::page_down)},
    ListedKey{"kent", Key{KeyKind::character, 13}},
};

// The keys whose modified forms the descriptions name: Shift alone by the
// standard names (kLFT), every modifier by the extended ones, the modifier
// number behind the name (kLFT5 is Ctrl-Left, as xterm numbers them).
constexpr ListedKey modified_keys[] = {
    ListedKey{"kLFT", special(KeyKind::left)},    ListedKey{"kRIT", special(KeyKind::right)},
    ListedKey{"kUP", special(KeyKind::up)},       ListedKey{"kDN", special(KeyKind::down)},
    ListedKey{"kHOM", special(KeyKind::home)},    ListedKey{"kEND", special(KeyKind::end)},
    ListedKey{"kIC", special(KeyKind::insert)},   ListedKey{"kDC", special(KeyKind::del)},
    ListedKey{"kPRV", special(KeyKind::page_up)}, ListedKey{"kNXT", special(KeyKind::page_down)},
};

// The number is 1 plus the modifier bits: Shift is 1+1 = 2, and all three are 1+1+2+4 = 8. Meta
// forms, from 9 up, are not looked up.
constexpr int shift_modifier = 2;
constexpr int last_modifier = 8;  // Ctrl-Alt-Shift

void add(TerminalKeys& keys, const std::string& capname, Key key) {
    std::string bytes = terminal_string(capname.c_str());
    // A lone ESC is refused too, since as a listed key it would match the start of any escape
    // sequence.
    if (bytes.size() < 2 || bytes[0] != '\x1b') return;
    keys.push_back({std::move(bytes), key});
}

}  // namespace

TerminalKeys terminal_keys_from_description() {
    TerminalKeys keys;
    for (const ListedKey& k : plain_keys) add(keys, k.capname, k.key);
    for (int n = 1; n <= 12; ++n) add(keys, "kf" + std::to_string(n), Key{KeyKind::function, n});
    for (const ListedKey& k : modified_keys) {
        add(keys, k.capname, with_modifier(k.key, shift_modifier));
        // For m = 5 (1+4, Ctrl), kLFT5 becomes ctrl_left, while kUP5 stays plain up because the
        // editor has no Ctrl-Up.
        for (int m = shift_modifier; m <= last_modifier; ++m)
            add(keys, k.capname + std::to_string(m), with_modifier(k.key, m));
    }
    return keys;
}

}  // namespace lpda
