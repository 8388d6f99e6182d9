// Test support: the libvterm-backed emulator screen of vterm_screen.h.
#include "support/vterm_screen.h"

#include <vterm.h>

#include <ostream>
#include <stdexcept>

namespace lpda {

namespace {

// libvterm numbers the eight base colours in ANSI order (red before blue);
// the program's screen model uses PC order. The table is its own inverse.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Longest "ESC [ ? params" prefix that feed() holds back; anything longer is
// passed on untouched.
constexpr std::size_t kMaxHeld = 64;

// libvterm hands back the user pointer registered in create_vterm_screen, so the cast holds only
// while both registrations pass a VtermEvents.
VtermEvents& events_of(void* user) { return *static_cast<VtermEvents*>(user); }

// Keeps the latest value of each property it knows. libvterm calls it while input is being parsed
// and also during the reset in create_vterm_screen, so the fields follow the emulator from the
// start.
int on_termprop(VTermProp prop, VTermValue* val, void* user) {
    VtermEvents& ev = events_of(user);
    switch (prop) {
        case VTERM_PROP_CURSORVISIBLE: ev.cursor_visible = val->boolean != 0; break;
        case VTERM_PROP_CURSORBLINK: ev.cursor_blink = val->boolean != 0; break;
        case VTERM_PROP_CURSORSHAPE:
            ev.cursor_shape = val->number == VTERM_PROP_CURSORSHAPE_UNDERLINE  ? VtermCursorShape::underline
                              : val->number == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? VtermCursorShape::bar
                                                                               : VtermCursorShape::block;
            break;
        case VTERM_PROP_TITLE: ev.title = val->string ? val->string : ""; break;
        default: break;
    }
    // Nonzero accepts the change, for ignored properties too. libvterm stores a new value only
    // when the callback agrees, so returning 0 by default would upset things like the switch to
    // the alternate screen.
    return 1;
}

int on_bell(void* user) {
    ++events_of(user).bells;
    return 1;
}

// Appends because several replies, or pieces of one, can arrive before a test looks at them.
void on_output(const char* s, size_t len, void* user) { events_of(user).answers.append(s, len); }

// Has static lifetime because libvterm keeps the pointer to this table instead of copying it.
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr,      // damage
    nullptr,      // moverect
    nullptr,      // movecursor
    on_termprop,  // settermprop
    on_bell,      // bell
    nullptr,      // resize
    nullptr,      // sb_pushline
    nullptr,      // sb_popline
};

// Writes "ESC [ [?] a;b;c h" (held holds everything before the final byte)
// as one sequence per mode.
void emit_modes(std::string& out, const std::string& held, char final) {
    // A bare "ESC [" is only two characters long, so the size is checked before the third is read.
    const bool priv = held.size() > 2 && held[2] == '?';
    const std::string head = priv ? "\x1b[?" : "\x1b[";
    const std::string_view params = std::string_view(held).substr(head.size());
    // With a single parameter or none there is nothing to split, and the sequence goes out byte
    // for byte as it came.
    if (params.find(';') == std::string_view::npos) {
        out += held;
        out.push_back(final);
        return;
    }
    std::size_t start = 0;
    while (start <= params.size()) {
        std::size_t end = params.find(';', start);
        if (end == std::string_view::npos) end = params.size();
        // Empty parameters are dropped: "ESC [ 4;;20 h" becomes "ESC [ 4 h" and "ESC [ 20 h", and
        // "ESC [ ; h" yields nothing.
        if (end > start) {
            out += head;
            out += params.substr(start, end - start);
            out.push_back(final);
        }
        start = end + 1;
    }
}

// Returns the bytes ready for the emulator and leaves in held any unfinished prefix that could
// still become a mode setting. held is empty, "ESC", or "ESC [" with an optional '?' and then
// digits and semicolons; its length tells which byte may follow. Since it outlives the call, a
// sequence cut between two feeds is still recognised.
std::string split_mode_settings(std::string& held, std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + held.size());
    for (const char ch : bytes) {
        // At most two passes: a held prefix that turns out not to be a mode
        // setting goes out unchanged and the byte is looked at afresh.
        for (;;) {
            if (held.empty()) {
                if (ch == '\x1b') {
                    held.push_back(ch);
                } else {
                    out.push_back(ch);
                }
                break;
            }
            if (held.size() == 1) {
                if (ch == '[') {
                    held.push_back(ch);
                    break;
                }
            } else if ((ch == '?' && held.size() == 2) || (ch >= '0' && ch <= '9') || ch == ';') {
                // When the prefix is full this falls through to the flush below. The byte then
                // meets an empty held and is copied as plain output, as is the rest of that
                // sequence.
                if (held.size() < kMaxHeld) {
                    held.push_back(ch);
                    break;
                }
            } else if (ch == 'h' || ch == 'l') {
                emit_modes(out, held, ch);
                held.clear();
                break;
            }
            // Reached by ESC without '[', by a final byte other than h or l, and by an overlong
            // prefix. For "ESC [ 31 m" the held "ESC [ 31" goes out here and 'm' follows on the
            // second pass; for ESC ESC the second one starts a new prefix.
            out += held;
            held.clear();
        }
    }
    return out;
}

// Asks the emulator for its size on each call, so the limits follow a resize.
void check_cell(const VtermScreen& screen, int row, int col) {
    const ScreenSize size = screen_size(screen);
    if (row < 1 || row > size.rows || col < 1 || col > size.cols) {
        throw std::out_of_range("cell (" + std::to_string(row) + "," + std::to_string(col) + ") is outside the " +
                                std::to_string(size.rows) + "x" + std::to_string(size.cols) + " screen");
    }
}

// All cell reads pass through here, which is where the range check and the step from 1-based to
// libvterm's 0-based positions happen: (1,1) becomes {0,0}.
VTermScreenCell get_cell(const VtermScreen& screen, int row, int col) {
    check_cell(screen, row, col);
    VTermScreenCell cell{};
    vterm_screen_get_cell(vterm_obtain_screen(screen.vt.get()), VTermPos{row - 1, col - 1}, &cell);
    return cell;
}

// The right half of a double-width character holds this marker.
constexpr uint32_t kWideContinuation = 0xFFFFFFFFu;

int pc_colour(const VTermState* state, VTermColor colour) {
    // Tested first because a default colour still carries a concrete value, which could otherwise
    // match one of the 16 below.
    if ((colour.type & VTERM_COLOR_DEFAULT_MASK) != 0) return kDefaultColour;
    if (VTERM_COLOR_IS_INDEXED(&colour)) {
        const int idx = colour.indexed.idx;
        if (idx < 8) return kAnsiToPc[idx];
        // Bright colours are reordered within their own half: index 12 gives 8 + kAnsiToPc[4] = 9.
        if (idx < 16) return 8 + kAnsiToPc[idx - 8];
        return kOtherColour;
    }
    // An RGB colour shows as a PC colour when it is exactly one of the 16.
    for (int idx = 0; idx < 16; ++idx) {
        VTermColor entry;
        vterm_state_get_palette_color(state, idx, &entry);
        // The comparison reads the rgb members, so the entry must be in RGB form. If two entries
        // share a value, the lower index wins.
        vterm_state_convert_color_to_rgb(state, &entry);
        if (entry.rgb.red == colour.rgb.red && entry.rgb.green == colour.rgb.green &&
            entry.rgb.blue == colour.rgb.blue) {
            return idx < 8 ? kAnsiToPc[idx] : 8 + kAnsiToPc[idx - 8];
        }
    }
    return kOtherColour;
}

}  // namespace

// Defined here because the header only forward-declares VTerm and does not pull in vterm.h.
void VtermDeleter::operator()(VTerm* vt) const {
    if (vt != nullptr) vterm_free(vt);
}

std::ostream& operator<<(std::ostream& out, const CellColours& c) {
    out << "{fg " << c.fg << ", bg " << c.bg;
    if (c.blink) out << ", blink";
    if (c.bold) out << ", bold";
    if (c.reverse) out << ", reverse";
    return out << "}";
}

std::ostream& operator<<(std::ostream& out, const CursorPos& p) { return out << "(" << p.row << "," << p.col << ")"; }

// Blinking is folded into the model's foreground: 20 becomes foreground 4 with blink set. The
// background is taken as it is.
CellColours model_colours(int model_fg, int model_bg) {
    CellColours c;
    c.fg = model_fg % 16;
    c.bg = model_bg;
    c.blink = model_fg >= 16;
    return c;
}

VtermScreen create_vterm_screen(int rows, int cols) {
    if (rows < 1 || cols < 1) throw std::invalid_argument("a terminal needs at least one cell");
    VtermScreen screen;
    screen.vt.reset(vterm_new(rows, cols));
    if (!screen.vt) throw std::runtime_error("vterm_new failed");
    screen.events = std::make_unique<VtermEvents>();
    VTerm* vt = screen.vt.get();
    // Comes before the reset, which chooses the default character sets according to this mode.
    vterm_set_utf8(vt, 1);
    vterm_output_set_callback(vt, on_output, screen.events.get());
    VTermScreen* vs = vterm_obtain_screen(vt);
    vterm_screen_set_callbacks(vs, &kScreenCallbacks, screen.events.get());
    // Without this libvterm has no second buffer and refuses a program's request for the alternate
    // screen.
    vterm_screen_enable_altscreen(vs, 1);
    // A screen must be reset before use. It comes last so that the callbacks already in place
    // receive the initial cursor properties.
    vterm_screen_reset(vs, 1);
    return screen;
}

// An unfinished mode setting at the end of bytes stays in screen.held and reaches the emulator
// only with a later feed. If bytes holds nothing else, nothing is written.
void feed(VtermScreen& screen, std::string_view bytes) {
    const std::string passed = split_mode_settings(screen.held, bytes);
    if (!passed.empty()) vterm_input_write(screen.vt.get(), passed.data(), passed.size());
}

void resize(VtermScreen& screen, int rows, int cols) {
    if (rows < 1 || cols < 1) throw std::invalid_argument("a terminal needs at least one cell");
    vterm_set_size(screen.vt.get(), rows, cols);
}

ScreenSize screen_size(const VtermScreen& screen) {
    ScreenSize size;
    vterm_get_size(screen.vt.get(), &size.rows, &size.cols);
    return size;
}

// Gives only the first code point of the cell; combining marks that share it appear in cell_text.
char32_t cell_char(const VtermScreen& screen, int row, int col) {
    const uint32_t c = get_cell(screen, row, col).chars[0];
    if (c == 0) return U' ';
    if (c == kWideContinuation) return U'\0';
    return static_cast<char32_t>(c);
}

std::string cell_text(const VtermScreen& screen, int row, int col) {
    const VTermScreenCell cell = get_cell(screen, row, col);
    if (cell.chars[0] == 0) return " ";
    if (cell.chars[0] == kWideContinuation) return "";
    std::string text;
    // The list ends at a zero, but a full cell has none, hence the bound as well.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
        text += utf8(static_cast<char32_t>(cell.chars[i]));
    }
    return text;
}

// The right half of a wide character adds an empty string, so the text can have fewer characters
// than the row has columns. A row outside the screen throws from the first cell read.
std::string row_text(const VtermScreen& screen, int row) {
    const int cols = screen_size(screen).cols;
    std::string text;
    for (int col = 1; col <= cols; ++col) text += cell_text(screen, row, col);
    return text;
}

std::string screen_dump(const VtermScreen& screen) {
    const int rows = screen_size(screen).rows;
    std::string dump;
    for (int row = 1; row <= rows; ++row) {
        if (row > 1) dump.push_back('\n');
        dump += row_text(screen, row);
    }
    return dump;
}

CellColours cell_colours(const VtermScreen& screen, int row, int col) {
    const VTermScreenCell cell = get_cell(screen, row, col);
    const VTermState* state = vterm_obtain_state(screen.vt.get());
    CellColours c;
    c.fg = pc_colour(state, cell.fg);
    c.bg = pc_colour(state, cell.bg);
    c.blink = cell.attrs.blink != 0;
    c.bold = cell.attrs.bold != 0;
    // Reverse is reported as a flag only; fg and bg stay as they were set, not swapped.
    c.reverse = cell.attrs.reverse != 0;
    return c;
}

CursorPos cursor(const VtermScreen& screen) {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(screen.vt.get()), &pos);
    return CursorPos{pos.row + 1, pos.col + 1};
}

bool cursor_visible(const VtermScreen& screen) { return screen.events->cursor_visible; }
VtermCursorShape cursor_shape(const VtermScreen& screen) { return screen.events->cursor_shape; }
bool cursor_blinking(const VtermScreen& screen) { return screen.events->cursor_blink; }
// The reference points into the screen's events: later feeds append to the same string, and it
// must not outlive the screen.
const std::string& terminal_answers(const VtermScreen& screen) { return screen.events->answers; }
int bell_count(const VtermScreen& screen) { return screen.events->bells; }

// The lead byte tells the length and each following byte carries six bits. U+00E9 gives 0xC0 | 3
// and 0x80 | 0x29, that is C3 A9; U+20AC gives E2 82 AC.
std::string utf8(char32_t c) {
    std::string out;
    const auto u = static_cast<uint32_t>(c);
    if (u < 0x80) {
        out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (u >> 6)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else if (u < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (u >> 12)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (u >> 18)));
        out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
    return out;
}

// Wraps each erasing or scrolling operation in a reset and a replay of pen: "ESC [ 44 m, ESC [ K"
// comes out as "ESC [ 44 m, ESC [ 0 m, ESC [ K, ESC [ 44 m". pen starts empty on each call, so
// colours set in an earlier call are not restored.
std::string without_background_colour_erase(std::string_view bytes) {
    std::string out;
    std::string pen;  // the SGR sequences in force since the last reset
    auto in_default_colours = [&](std::string_view op) {
        out += "\x1b[0m";
        out += op;
        out += pen;
    };
    std::size_t i = 0;
    while (i < bytes.size()) {
        const char b = bytes[i];
        if (b == '\n' || b == '\v' || b == '\f') {
            in_default_colours(bytes.substr(i, 1));
            ++i;
        } else if (b == '\x1b' && i + 1 < bytes.size() &&
                   (bytes[i + 1] == 'D' || bytes[i + 1] == 'E' || bytes[i + 1] == 'M')) {
            in_default_colours(bytes.substr(i, 2));
            i += 2;
        } else if (b == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            std::size_t j = i + 2;
            while (j < bytes.size() && bytes[j] >= 0x30 && bytes[j] <= 0x3F) ++j;
            const std::string_view params = bytes.substr(i + 2, j - i - 2);
            while (j < bytes.size() && bytes[j] >= 0x20 && bytes[j] <= 0x2F) ++j;
            // The final byte is missing, so the rest is copied unchanged and the scan ends.
            if (j >= bytes.size()) {
                out += bytes.substr(i);
                break;
            }
            const std::string_view seq = bytes.substr(i, j + 1 - i);
            const char final = bytes[j];
            if (final == 'm') {
                // A leading reset makes the earlier sequences pointless, so pen starts over. A
                // reset further along, as in "1;0", is merely appended; replaying it gives the
                // same colours from a longer pen.
                const bool resets = params.empty() || params == "0" || params.substr(0, 2) == "0;";
                if (resets) pen = seq;
                else pen += seq;
                out += seq;
            } else if (std::string_view("JKXLMST").find(final) != std::string_view::npos) {
                in_default_colours(seq);
            } else {
                out += seq;
            }
            i = j + 1;
        } else {
            out.push_back(b);
            ++i;
        }
    }
    return out;
}

}  // namespace lpda
