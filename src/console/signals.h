// Signals from outside the program.
//
//   SIGINT            ignored for the whole run: the break is the Ctrl-C key.
//   SIGPIPE           ignored: a closed output must not end the run.
//   SIGTERM, SIGHUP,
//   SIGQUIT           the terminal is put back (async-signal-safe calls only),
//                     then the program ends by the same signal, so that its
//                     parent sees the usual status.
//   SIGTSTP           the terminal is put back before the program stops;
//                     on SIGCONT raw mode is set again and the screen drawn
//                     again from its cells.
//   SIGWINCH          the screen is drawn again for the new size.
// Redrawing is not signal-safe, so the handlers only ask for it; the key
// reader does it when its wait is interrupted (see take_redraw_request).
#pragma once

namespace lpda {

void install_signal_handlers();

// Whether a redraw was asked for since the last call.
bool take_redraw_request();

}  // namespace lpda
