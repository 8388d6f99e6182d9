// The terminal's settings (termios): raw mode for the run, put back at its
// end and whenever the program stops or is ended by a signal.
#pragma once

namespace lpda {

// Puts the terminal on `fd` into raw mode, keeping its settings to put back.
// Gives whether it changed them.
bool enter_raw_mode(int fd);

// A terminal left in its line mode gives each key as it is typed, without
// echo, its signal keys kept (Ctrl-C still arrives as SIGINT); its settings
// are kept to put back as raw mode's are.
bool enter_key_mode(int fd);

// Puts back the kept settings, after what was written has been sent.
void leave_raw_mode();

// For the signal handlers (tcsetattr only): put the kept settings back, and
// raw mode again after a stop.
void leave_raw_mode_signal_safe();
void enter_raw_mode_signal_safe();

}  // namespace lpda
