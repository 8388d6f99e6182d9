// Reading keys: bytes from the host, decoded into keys on a terminal.
#include "console/keyboard.h"

#include <string>

#include "console/host_terminal.h"
#include "console/output.h"

namespace lpda {

namespace {

std::string pending;       // bytes read from a terminal, not yet decoded
bool last_was_cr = false;  // redirected input: the previous byte was CR

// How long the rest of an escape sequence may take to arrive before the bytes
// are taken as they stand (a lone ESC is then the Esc key).
constexpr int sequence_wait_ms = 50;

std::optional<Key> read_redirected() {
    for (;;) {
        unsigned char b = 0;
        if (read_byte(b, -1) != ReadResult::byte) return std::nullopt;
        const bool after_cr = last_was_cr;
        last_was_cr = b == 13;
        if (b == 10) {
            if (after_cr) continue;
            return Key{KeyKind::character, 13};
        }
        return Key{KeyKind::character, b};
    }
}

std::optional<Key> read_terminal() {
    for (;;) {
        if (pending.empty()) {
            unsigned char b = 0;
            if (read_byte(b, -1) != ReadResult::byte) return std::nullopt;
            pending.push_back(static_cast<char>(b));
        }
        KeyDecode d = decode_key(pending, true);
        while (d.status == KeyDecode::Status::incomplete) {
            unsigned char b = 0;
            const ReadResult r = read_byte(b, sequence_wait_ms);
            if (r != ReadResult::byte) {
                d = decode_key(pending, false);
                break;
            }
            pending.push_back(static_cast<char>(b));
            d = decode_key(pending, true);
        }
        pending.erase(0, d.consumed == 0 ? 1 : d.consumed);
        return d.key;
    }
}

}  // namespace

std::optional<Key> read_key() {
    flush_output();
    return host_io().stdin_console ? read_terminal() : read_redirected();
}

bool key_waiting() {
    if (!host_io().stdin_console) return false;
    return !pending.empty() || byte_waiting();
}

void discard_keys() {
    if (!host_io().stdin_console) return;
    pending.clear();
    discard_typeahead();
}

void wait_for_any_key() {
    discard_keys();
    (void)read_key();
    discard_keys();
}

void reset_keyboard() {
    pending.clear();
    last_was_cr = false;
}

}  // namespace lpda
