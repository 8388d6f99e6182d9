// Keys for the line editor: decoded escape sequences from a terminal, or the
// bytes of a redirected standard input, or of a terminal read in its line mode
// (TERM=dumb), taken one at a time.
#pragma once

#include <optional>

#include "console/keys/key_decoder.h"

namespace lpda {

// Reads one key, waiting for it; nothing once a redirected input has ended.
// It sends nothing: whatever was printed went when its print operation or
// batch closed.
//
// A terminal in its line mode gives its lines as redirected input does, and
// Ctrl-C (SIGINT there) as the Ctrl-C key.
//
// Redirected input has no escape sequences (27 is the Esc key and what follows
// is ordinary text) and 127 is an ordinary character. Since a text file here
// ends its lines with LF alone, a LF also ends a line there: a LF right after
// a CR is dropped, and any other LF reads as Enter.
std::optional<Key> read_key();

// Whether a key is waiting on the terminal, without reading it.
bool key_waiting();

// Drops every key typed ahead and not yet read (on a terminal only).
void discard_keys();

// The final key prompt's wait: drops what was typed before, waits for one key
// of any kind, and drops the rest of that key's bytes.
void wait_for_any_key();

// Where the terminal's cursor stands, as the terminal itself reports it (its
// answer to ESC [ 6 n, sent to the terminal that shows the edited answer):
// rows and columns from 1. The keys typed meanwhile are kept for read_key.
// None when no answer comes within `timeout_ms`; a terminal that has once
// not answered is not asked again.
struct CursorReport {
    int row = 0;
    int col = 0;
};
std::optional<CursorReport> request_cursor_report(int timeout_ms);

// The keys the terminal description lists, decoded before the forms every
// terminal shares (see terminal_keys.h).
void use_terminal_keys(TerminalKeys keys);

}  // namespace lpda
