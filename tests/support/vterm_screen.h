// Test support: an in-memory terminal emulator (libvterm) that tests feed
// with the bytes a program wrote and then read back as characters, colours
// and cursor state, rows and columns counted from 1 like the program's own
// screen. Colours come back in PC palette order so that they compare
// directly with the program's screen model.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

struct VTerm;

namespace lpda {

// A cell whose colour was never set, or was reset with SGR 0/39/49, shows
// the terminal's own default: that is not the same thing as black.
inline constexpr int kDefaultColour = -1;
// A colour outside the 16 PC colours (a 256-colour index above 15, or an
// RGB value that matches none of the 16).
inline constexpr int kOtherColour = -2;

struct CellColours {
    int fg = kDefaultColour;  // PC order 0..15, or one of the two above
    int bg = kDefaultColour;  // PC order 0..15, or one of the two above
    bool blink = false;
    bool bold = false;
    bool reverse = false;
    friend bool operator==(const CellColours&, const CellColours&) = default;
};
std::ostream& operator<<(std::ostream& out, const CellColours& c);

// What the emulator must show for a cell of the program's screen model:
// foreground 0..31 (16 and up blinking), background 0..7.
CellColours model_colours(int model_fg, int model_bg);

struct CursorPos {
    int row = 1;
    int col = 1;
    friend bool operator==(const CursorPos&, const CursorPos&) = default;
};
std::ostream& operator<<(std::ostream& out, const CursorPos& p);

enum class VtermCursorShape { block, underline, bar };

struct ScreenSize {
    int rows = 0;
    int cols = 0;
    friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

// What the emulator reported through its callbacks. Kept on the heap so that
// the callbacks' pointer stays valid when a VtermScreen is moved.
struct VtermEvents {
    std::string answers;  // bytes the terminal sent back (query replies)
    bool cursor_visible = true;
    bool cursor_blink = true;
    VtermCursorShape cursor_shape = VtermCursorShape::block;
    int bells = 0;
    std::string title;
};

struct VtermDeleter {
    void operator()(VTerm* vt) const;
};

struct VtermScreen {
    std::unique_ptr<VTerm, VtermDeleter> vt;
    std::unique_ptr<VtermEvents> events;
    // The start of a mode-setting sequence that the last feed ended inside;
    // see feed().
    std::string held;
};

// A blank screen in UTF-8 mode with the alternate screen available, the
// cursor at (1,1) and default colours.
VtermScreen create_vterm_screen(int rows, int cols);

// Gives the emulator bytes as a terminal would receive them. A mode setting
// with several modes (CSI ? 25;7 l) is passed on as one sequence per mode:
// libvterm 0.1.4 would apply only the first, where real terminals apply all.
void feed(VtermScreen& screen, std::string_view bytes);

void resize(VtermScreen& screen, int rows, int cols);
ScreenSize screen_size(const VtermScreen& screen);

// Cell contents. A blank cell reads as U+0020 / " ". The right half of a
// double-width character reads as U+0000 / "". Rows and columns outside the
// screen throw std::out_of_range.
char32_t cell_char(const VtermScreen& screen, int row, int col);
std::string cell_text(const VtermScreen& screen, int row, int col);  // UTF-8
// One row as UTF-8, every column, trailing blanks kept.
std::string row_text(const VtermScreen& screen, int row);
// All rows joined with '\n' (no '\n' after the last), for golden comparisons.
std::string screen_dump(const VtermScreen& screen);

CellColours cell_colours(const VtermScreen& screen, int row, int col);

CursorPos cursor(const VtermScreen& screen);
bool cursor_visible(const VtermScreen& screen);
VtermCursorShape cursor_shape(const VtermScreen& screen);
bool cursor_blinking(const VtermScreen& screen);

// Everything the terminal answered so far (cursor position reports, device
// attributes), in order.
const std::string& terminal_answers(const VtermScreen& screen);
int bell_count(const VtermScreen& screen);

// UTF-8 encoding of one character, for building expected rows.
std::string utf8(char32_t c);

// The same bytes made to show, on this emulator (which erases in the current
// background colour), what a terminal without background colour erase
// shows: every erase (ED, EL, ECH, IL, DL, SU, SD) and every line feed or
// index, which may scroll, is done in the default colours, and the colours
// set before it are set again after it.
std::string without_background_colour_erase(std::string_view bytes);

}  // namespace lpda
