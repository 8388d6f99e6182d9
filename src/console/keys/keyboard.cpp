// Reading keys: bytes from the host, decoded into keys on a terminal.
#include "console/keys/keyboard.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>

#include "console/keys/keys_part.h"
#include "console/terminal/host.h"

namespace lpda {

namespace {

// How long the rest of an escape sequence may take to arrive before the bytes
// are taken as they stand (a lone ESC is then the Esc key). Over a network
// the bytes of one key can arrive apart; 250 ms covers the delays of a slow
// link, and a lone Esc, which clears the answer, still acts within a quarter
// of a second, which a typist takes as at once (ncurses waits a whole second,
// tmux half of one, and both feel sluggish on Esc). ESCDELAY in the
// environment, in milliseconds, overrides it, as in ncurses programs.
constexpr int default_sequence_wait_ms = 250;
constexpr int longest_sequence_wait_ms = 10000;

int sequence_wait_ms() {
    static const int wait = [] {
        const char* text = std::getenv("ESCDELAY");
        if (!text || !*text) return default_sequence_wait_ms;
        char* end = nullptr;
        const long ms = std::strtol(text, &end, 10);
        if (*end != '\0' || ms < 0) return default_sequence_wait_ms;
        return static_cast<int>(ms > longest_sequence_wait_ms ? longest_sequence_wait_ms : ms);
    }();
    return wait;
}

constexpr Key ctrl_c{KeyKind::character, 3};

std::optional<Key> read_redirected() {
    bool& last_was_cr = keys_part().last_was_cr;
    for (;;) {
        unsigned char b = 0;
        const ReadResult r = read_byte(b, -1);
        if (r == ReadResult::break_key) return ctrl_c;
        if (r != ReadResult::byte) return std::nullopt;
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
    std::string& pending = keys_part().pending;
    const TerminalKeys& keys = keys_part().listed_keys;
    for (;;) {
        if (pending.empty()) {
            unsigned char b = 0;
            const ReadResult r = read_byte(b, -1);
            if (r == ReadResult::break_key) return ctrl_c;
            if (r != ReadResult::byte) return std::nullopt;
            pending.push_back(static_cast<char>(b));
        }
        const bool utf8 = host_streams().utf8_keys;
        KeyDecode d = decode_key(pending, true, utf8, &keys);
        while (d.status == KeyDecode::Status::incomplete) {
            unsigned char b = 0;
            const ReadResult r = read_byte(b, sequence_wait_ms());
            if (r != ReadResult::byte) {
                d = decode_key(pending, false, utf8, &keys);
                break;
            }
            pending.push_back(static_cast<char>(b));
            d = decode_key(pending, true, utf8, &keys);
        }
        pending.erase(0, d.consumed == 0 ? 1 : d.consumed);
        return d.key;
    }
}

}  // namespace

std::optional<Key> read_key() { return keys_from_terminal(host_streams()) ? read_terminal() : read_redirected(); }

bool key_waiting() {
    if (!keys_from_terminal(host_streams())) return false;
    return !keys_part().pending.empty() || byte_waiting();
}

void discard_keys() {
    if (!host_streams().stdin_console) return;
    keys_part().pending.clear();
    discard_typeahead();
}

void wait_for_any_key() {
    keys_one_at_a_time();
    discard_keys();
    (void)read_key();
    discard_keys();
}

namespace {

// Up to five digits at `i` of the pending bytes, moving `i` behind them.
bool take_number(std::size_t& i, int& n) {
    const std::string& pending = keys_part().pending;
    const std::size_t first = i;
    n = 0;
    while (i < pending.size() && i - first < 5 && pending[i] >= '0' && pending[i] <= '9')
        n = n * 10 + (pending[i++] - '0');
    return i > first;
}

// A cursor position report, ESC [ row ; col R, anywhere among the pending
// bytes: taken out of them.
std::optional<CursorReport> take_cursor_report() {
    std::string& pending = keys_part().pending;
    for (std::size_t at = pending.find("\x1b["); at != std::string::npos; at = pending.find("\x1b[", at + 1)) {
        std::size_t i = at + 2;
        CursorReport report;
        if (!take_number(i, report.row) || i >= pending.size() || pending[i++] != ';') continue;
        if (!take_number(i, report.col) || i >= pending.size() || pending[i] != 'R') continue;
        pending.erase(at, i + 1 - at);
        return report;
    }
    return std::nullopt;
}

}  // namespace

std::optional<CursorReport> request_cursor_report(int timeout_ms) {
    if (!keys_part().reports_cursor || !host_streams().terminal_answers) return std::nullopt;
    write_echo("\x1b[6n");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (const std::optional<CursorReport> report = take_cursor_report()) return report;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        unsigned char b = 0;
        if (left <= 0 || read_byte(b, static_cast<int>(left)) != ReadResult::byte) break;
        keys_part().pending.push_back(static_cast<char>(b));
    }
    keys_part().reports_cursor = false;
    return std::nullopt;
}

void use_terminal_keys(TerminalKeys keys) { keys_part().listed_keys = std::move(keys); }

}  // namespace lpda
