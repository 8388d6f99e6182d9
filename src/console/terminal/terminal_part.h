// What the terminal layer keeps for a run: the host in use and its
// streams, the in-memory host's script, what the terminal is known to show,
// and the renderer's and the output's buffers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/screen/screen_part.h"
#include "console/terminal/host.h"
#include "console/terminal/in_memory_host.h"
#include "console/terminal/known_terminal.h"

namespace lpda {

// A row's blanks in reading order, as groups of equal blank cells (the
// cells between them that are not blank do not end a group), with the
// version of the row they were taken from. Each group's cell is kept as its
// word (Cell::word), and only the first `groups` are ever set.
struct RowBlanks {
    std::uint64_t version = 0;  // 0: none taken
    int groups = 0;
    std::array<std::uint32_t, screen_columns> blank;
    std::array<std::uint8_t, screen_columns> count;
};

// The renderer's blanks of each row, where the row is kept: taken from the
// rows and kept only while a row keeps its version. A copy starts with none
// taken, which is always right, since a new session, a copy of one made
// once (run/session.h), has no row that they were taken from.
struct KeptBlanks {
    std::array<RowBlanks, screen_rows> rows;
    KeptBlanks() = default;
    KeptBlanks(const KeptBlanks&) {}
    KeptBlanks& operator=(const KeptBlanks&) = delete;
};

struct TerminalPart : ScreenPart {
    const Host* host = &host_between_runs;  // the host in use
    HostStreams streams;
    int first_stream_failure = 0;   // of the stream's writes, its error number
    bool stream_is_socket = false;  // the POSIX host's stream
    // The in-memory host's script, and how far its input has been read.
    InMemoryHost in_memory;
    std::size_t input_read = 0;
    KnownTerminal known;
    KeptBlanks kept_blanks;
    std::string render_body;   // the renderer's buffer
    std::string update_bytes;  // an update's bytes

    // The session's output (terminal/output.cpp).
    void send_update() override;
    void send_stream_bytes() override;
};

[[gnu::always_inline]] inline TerminalPart& terminal_part() { return static_cast<TerminalPart&>(session_base()); }
[[gnu::always_inline]] inline KnownTerminal& known_terminal() { return terminal_part().known; }

}  // namespace lpda
