// Sorts the bytes the program sent to a terminal into what they are for:
// characters, cursor placement, colours, clears, scrolling, cursor
// visibility and shape, modes, bells. This is where a byte count over the
// minimum is explained.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace lpda {

enum class ByteKind {
    character,     // printable text, UTF-8 glyphs included
    cup,           // ESC [ r ; c H
    sgr,           // ESC [ ... m
    ed,            // ESC [ 2 J
    line_feed,     // LF (scrolling inside the scroll region)
    dectcem,       // ESC [ ? 25 h / l: cursor shown / hidden
    cursor_shape,  // ESC [ n SP q, ESC [ ? n c
    region,        // ESC [ 1 ; 24 r, ESC [ r
    modes,         // the other mode settings (CSI > 4 m among them), SI, CAN
    bell,
    other,
};
inline constexpr std::size_t byte_kind_count = 11;

struct ByteCount {
    std::size_t sequences = 0;
    std::size_t bytes = 0;
};

struct ByteBreakdown {
    std::array<ByteCount, byte_kind_count> kinds{};
    std::size_t total = 0;
};

ByteBreakdown classify_terminal_bytes(std::string_view bytes);

// e.g. "chars 474 B; CUP 12x 60 B; SGR 1x 5 B; ..." (kinds that occur only).
std::string describe(const ByteBreakdown& b);

}  // namespace lpda
