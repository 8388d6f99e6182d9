// The console services: the screen and its print statements, the number
// format, line input with the line editor, run-time errors and the end of a
// run. The design dialog includes this header only.
#pragma once

#include "console/console_session.h"
#include "console/extended.h"
#include "console/line_input.h"
#include "console/number_format.h"
#include "console/output.h"
#include "console/print.h"
#include "console/run_errors.h"
#include "console/screen.h"
#include "console/text_ops.h"
