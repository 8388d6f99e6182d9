// Test support: rows of the screen model as text.
#pragma once

#include <string>

#include "console/screen/screen.h"

namespace lpda {

// The characters of screen row `row` (from 1), all 80 columns.
inline std::string screen_row(int row) {
    std::string text;
    for (const Cell& cell : console().cells[static_cast<std::size_t>(row - 1)]) text += static_cast<char>(cell.ch);
    return text;
}

// `text` filled with blanks to a whole row.
inline std::string padded(std::string text) {
    text.resize(screen_columns, ' ');
    return text;
}

}  // namespace lpda
