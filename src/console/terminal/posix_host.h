// The POSIX host: the real standard streams, the terminal's settings (raw
// mode, kept and put back), the self-pipe of the waits and the window size.
// Every setting it changes it owns and puts back on every way out.
#pragma once

namespace lpda {

// Settles the streams from the real standard input and output, puts the
// terminal into raw mode where standard input or output is one, and makes
// this the host in use.
void start_posix_host();

}  // namespace lpda
