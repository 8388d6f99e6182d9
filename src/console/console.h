// The console services: the screen and its print statements, the number
// format, line input with the line editor, run-time errors and the end of a
// run. The design dialog includes this header only.
//
// The console is built in layers, each a folder here and a library of its
// own that links only the layers below it and sees only their headers
// (cmake/lpda_libraries.cmake), so that a use of a layer above neither
// compiles nor links. From the top:
//
//   run/       the end of a run: run_to_end, the catch at the top, which
//              shows the error report or "*Break*", waits for the final key
//              and puts the terminal back (run_end); starting and stopping the
//              console for a run (console_session), each run in a new
//              session, the one record of all the run holds (session.h):
//              each layer keeps its part of it (errors_part.h), and a layer
//              above (the dialog) its own record deriving from it.
//   input/     line input: the input prompt, the edited answer and its
//              conversion under the conversion trap (line_input); the line
//              editor (line_editor); the answer's view on a terminal while
//              output goes to a stream (stream_answer_view).
//   keys/      the key decoder (bytes to keys) and the keyboard (reading keys
//              from the host, waiting, dropping what was typed ahead).
//   terminal/  the host behind one interface (host): the POSIX host (the
//              real streams, raw mode, the waits' self-pipe, the window size)
//              and the in-memory host of in-process runs; the renderer
//              (screen cells to control sequences) and the terminal it knows
//              (known_terminal), the signal handlers, the terminal
//              description, and output, the one path by which bytes leave
//              the program: the session's output, which sends each update.
//   screen/    the screen model: cells, cursor, pending wrap, colours, the
//              print rules and print statements, the code-page glyphs, and
//              the output batches, which only count and hand each finished
//              update to the session's output (no I/O); the transport
//              record, where what the console produced waits for the
//              terminal layer to send it (the stream bytes, the screen
//              events, the columns written on each row since the last
//              update).
//   numbers/   checked extended arithmetic, the number format, the number
//              conversion and the text operations: no I/O.
//   errors/    the error codes and messages, RunError, which raise_error
//              throws, BreakKey, and the run state. A leaf.
#pragma once

#include "console/errors/run_error.h"
#include "console/input/line_input.h"
#include "console/numbers/extended.h"
#include "console/numbers/number_format.h"
#include "console/numbers/text_ops.h"
#include "console/run/console_session.h"
#include "console/run/run_end.h"
#include "console/screen/output_batch.h"
#include "console/screen/print.h"
#include "console/screen/screen.h"
