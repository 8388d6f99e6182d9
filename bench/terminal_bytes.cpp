// The classifier: a small parser of the control sequences the renderer sends.
#include "terminal_bytes.h"

namespace lpda {

namespace {

// One call books one sequence of n bytes, and total grows with the kind's own count, so it stays
// the sum over the kinds.
void add(ByteBreakdown& b, ByteKind k, std::size_t n) {
    ByteCount& c = b.kinds[static_cast<std::size_t>(k)];
    ++c.sequences;
    c.bytes += n;
    b.total += n;
}

ByteKind csi_kind(std::string_view params, char final_byte) {
    switch (final_byte) {
        case 'H': return ByteKind::cup;
        // A bare ESC [ m has empty params, hence the size test before the first character is read;
        // it counts as SGR.
        case 'm': return params.size() > 0 && params[0] == '>' ? ByteKind::modes : ByteKind::sgr;  // CSI > 4 m
        case 'J': return ByteKind::ed;
        case 'r': return ByteKind::region;
        case 'q': return ByteKind::cursor_shape;
        case 'c': return params.size() > 0 && params[0] == '?' ? ByteKind::cursor_shape : ByteKind::other;
        // Shares the result of 'l', so showing and hiding the cursor both count as DECTCEM. The
        // whole string is compared: "?25;1000" would count as modes.
        case 'h':
        case 'l': return params == "?25" ? ByteKind::dectcem : ByteKind::modes;
        default: return ByteKind::other;
    }
}

}  // namespace

// Each pass books exactly the bytes it steps over, at least one, so the loop ends and total equals
// s.size(). The branch order matters: the longer escape forms are tested before the general
// two-byte one.
ByteBreakdown classify_terminal_bytes(std::string_view s) {
    ByteBreakdown b;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto ch = static_cast<unsigned char>(s[i]);
        if (ch == 0x1b && i + 1 < s.size() && s[i + 1] == '[') {
            std::size_t j = i + 2;
            // Parameter and intermediate bytes lie in 0x20 to 0x3F; the first byte outside that
            // range is taken as the final byte.
            while (j < s.size() && static_cast<unsigned char>(s[j]) >= 0x20 && static_cast<unsigned char>(s[j]) < 0x40)
                ++j;
            // The input ends inside the sequence, so there is no final byte to judge by and the
            // whole rest is booked as one item.
            if (j >= s.size()) {
                add(b, ByteKind::other, s.size() - i);
                break;
            }
            std::string_view params = s.substr(i + 2, j - (i + 2));
            while (!params.empty() && params.back() == ' ') params.remove_suffix(1);  // DECSCUSR's intermediate
            // ESC [ 2 space q has j at i + 4, so 5 bytes are booked as a cursor shape with params
            // "2".
            add(b, csi_kind(params, s[j]), j + 1 - i);
            i = j + 1;
        } else if (ch == 0x1b && i + 2 < s.size() && s[i + 1] == '(') {
            add(b, ByteKind::modes, 3);
            i += 3;
        } else if (ch == 0x1b && i + 1 < s.size()) {
            // Two-byte escapes such as ESC = and ESC >; an ESC ( cut off before its third byte
            // also ends up here.
            add(b, ByteKind::modes, 2);
            i += 2;
        } else if (ch == '\n') {
            add(b, ByteKind::line_feed, 1);
            ++i;
        } else if (ch == 0x07) {
            add(b, ByteKind::bell, 1);
            ++i;
        } else if (ch == 0x0f || ch == 0x18) {
            add(b, ByteKind::modes, 1);
            ++i;
        } else if (ch >= 0x20) {
            // One glyph: a byte, or a UTF-8 sequence with its continuation bytes.
            std::size_t j = i + 1;
            while (j < s.size() && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) ++j;
            // A two-byte UTF-8 letter adds one sequence and 2 bytes.
            add(b, ByteKind::character, j - i);
            i = j;
        } else {
            // Other control bytes, carriage return among them, and an ESC that is the last byte.
            add(b, ByteKind::other, 1);
            ++i;
        }
    }
    return b;
}

std::string describe(const ByteBreakdown& b) {
    // Indexed by the value of ByteKind, so the order must follow that enum.
    static constexpr const char* names[byte_kind_count] = {"chars",        "CUP",     "SGR",   "ED",  "LF",   "DECTCEM",
                                                           "cursor shape", "DECSTBM", "modes", "BEL", "other"};
    std::string out;
    for (std::size_t k = 0; k < byte_kind_count; ++k) {
        const ByteCount& c = b.kinds[k];
        if (c.bytes == 0) continue;
        if (!out.empty()) out += "; ";
        out += names[k];
        // Characters show bytes alone; three cursor moves of 18 bytes in all read "CUP 3x 18 B".
        if (static_cast<ByteKind>(k) == ByteKind::character) out += " " + std::to_string(c.bytes) + " B";
        else out += " " + std::to_string(c.sequences) + "x " + std::to_string(c.bytes) + " B";
    }
    return out;
}

}  // namespace lpda
