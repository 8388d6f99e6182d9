// Brings a host terminal in step with the screen cells.
//
// The control sequences sent, and why each:
//   CUP     ESC [ r ; c H   place the cursor absolutely. Used before every run
//                           of changed cells whose start the terminal cursor is
//                           not known to stand on, and always after a cell in
//                           column 80 was written (the program emulates the
//                           80-column wrap itself, so a wider terminal looks
//                           the same and a terminal's own pending-wrap state
//                           never matters).
//   SGR     ESC [ 0 ; [5 ;] f ; b m
//                           the colours of the following cells, written
//                           explicitly (the PC colour numbers mapped to the
//                           16-colour range: 30-37 and 90-97, background
//                           40-47, 5 for the blinking colours 16-31).
//   ED      ESC [ 2 J       clear the screen in the current colours. On a
//                           terminal without background colour erase (bce)
//                           SGR 0 comes first, and the blanks are then
//                           written out in their colours.
//   LF                      scroll rows 1-24 inside the scroll region, with the
//                           cursor on row 24. On a terminal of 24 rows no
//                           region is set: its own scroll is the text window's.
//                           Without bce, SGR 0 comes first and the new row's
//                           blanks are written out.
//   CR LF                   at the end, after a cursor left in the pending-wrap
//                           column: the next character goes on a new row.
//   DECSTBM ESC [ 1 ; 24 r  the scroll region, so that row 25 never scrolls;
//           ESC [ r         reset at the end. Both move the cursor home, so the
//                           cursor is placed again afterwards.
//   DECTCEM ESC [ ? 25 l/h  hide the cursor while writing and outside the line
//                           editor's waits; show it at the end.
//   DECSCUSR ESC [ n SP q   the cursor shape: 3 blinking underline (overwrite),
//                           1 blinking block (insert), 0 the default at the end.
//           ESC [ ? n c     the same on the Linux console, which lacks DECSCUSR
//                           (2 underline, 4 half block, 0 default).
//   At start, known modes without a reset: DECCKM off (ESC [ ? 1 l, normal
//   cursor keys), DECKPNM (ESC >, numeric keypad), IRM off (ESC [ 4 l),
//   DECOM off (ESC [ ? 6 l), G0 ASCII (ESC ( B) selected by SI; and modes
//   another program may have left on, whose reports would come in among the
//   keys: mouse tracking (ESC [ ? 1000 l, 1002, 1003, and the SGR report form
//   1006), bracketed paste (ESC [ ? 2004 l) and xterm's modifyOtherKeys
//   (ESC [ > 4 m, not on the Linux console, which lacks it). Each DEC mode is
//   sent in its own sequence, since some terminals apply only the first of a
//   combined one. There is no switch to the alternate screen: the screen
//   keeps what it shows when the program ends.
//   smkx / rmkx             the terminal description's switch of the keypad
//                           to the keys it lists, sent at start after the
//                           resets (ESC [ ? 1 h ESC = on xterm), and back at
//                           every end.
//
// On a terminal larger than 80x25 the screen stands in the top-left corner
// and the rest stays blank; on a smaller one the rows and columns shown are a
// window that always contains the cursor, so that what is typed around it is
// in view. The columns shown start at column 1 while the cursor stands there;
// further right the window moves by half its width when the cursor leaves
// it, so that typing along a row does not draw it again at each key.
#pragma once

#include <string>

#include "console/screen/screen.h"
#include "console/screen/transport.h"
#include "console/terminal/known_terminal.h"

namespace lpda {

// Sets the terminal's modes and scroll region and hides the cursor.
void render_start(KnownTerminal& view, std::string& out);

// Replays the screen events, writes the changed cells, shows or hides the
// cursor as the transport asks and sounds its bells; what is pending in the
// transport is then taken, and `view` is what the terminal shows.
void render_update(KnownTerminal& view, Transport& transport, const Console& console, std::string& out);

// Forgets what the terminal shows (after a resize or a stop), so that the
// next update draws the whole screen again and sets the region again.
void render_invalidate(KnownTerminal& view);

// Puts back the colours, the cursor's shape and visibility and the scroll
// region, and leaves the cursor where the program left it.
void render_end(KnownTerminal& view, const Console& console, std::string& out);

// Where the cursor is left at the end: where the program left it (the end of
// a run), or at the start of a fresh row below everything written (a signal
// that hands the terminal to the shell, which then writes there).
enum class EndPlace { where_left, fresh_line };

// The same as render_end into a fixed buffer, for a signal handler: no
// allocation, no library call. Gives the number of bytes written.
std::size_t render_end_signal_safe(const KnownTerminal& view, const Console& console, EndPlace place, char* buf,
                                   std::size_t capacity);

}  // namespace lpda
