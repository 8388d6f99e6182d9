// Signals from outside the program.
//
//   SIGINT            ignored for the whole run: the break is the Ctrl-C key.
//                     Where keys come from a terminal in its line mode
//                     (TERM=dumb), Ctrl-C arrives as SIGINT instead: it asks
//                     for the break, which the key reader then gives as the
//                     Ctrl-C key (see take_break_request).
//   SIGPIPE           ignored: a closed output shows as EPIPE on the write
//                     (see end_by_closed_output).
//   SIGTERM, SIGHUP,
//   SIGQUIT           the terminal is put back (async-signal-safe calls only),
//                     with the cursor at the start of a fresh row below the
//                     screen's text (or below the answer on the terminal that
//                     shows it while output is redirected), where the shell's
//                     report of the signal goes; then the program ends by the same signal, so that its
//                     parent sees the usual status. One that comes while a
//                     print operation's bytes are being written to the stream
//                     waits until they are all written: nothing printed is
//                     lost. A second one does not wait.
//   SIGTSTP           the terminal is put back before the program stops, the
//                     cursor on a fresh row as above;
//                     on SIGCONT raw mode is set again and the screen drawn
//                     again from its cells.
//   SIGWINCH          the screen is drawn again for the new size.
// Redrawing is not signal-safe, so the handlers only ask for it; the key
// reader does it when its wait is interrupted (see take_redraw_request).
#pragma once

#include <string_view>

namespace lpda {

void install_signal_handlers();

// Whether a redraw was asked for since the last call.
bool take_redraw_request();

// Whether Ctrl-C arrived as SIGINT since the last call.
bool take_break_request();

// What the terminal that shows the edited answer while output goes to a
// stream is sent when a signal ends or stops the program, so that its cursor
// stands at the start of a fresh row for the shell's report: that view sets
// it whenever it moves the cursor. Longer than 40 bytes: nothing.
void set_echo_way_out(std::string_view bytes);

// The stream's reader has gone (EPIPE): the program ends at once and
// quietly, as a filter ends on a closed pipe: the terminal is put back and
// the program ends by SIGPIPE (status 141 in a shell).
[[noreturn]] void end_by_closed_output();

// Around a write to the stream: an ending signal in between takes effect
// when the write is complete.
void stream_write_begins();
void stream_write_ends();

}  // namespace lpda
