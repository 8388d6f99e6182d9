// lpda: designs a log-periodic dipole array antenna at the terminal.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "design/design_state.h"

namespace {

constexpr std::string_view usage =
    "Usage: lpda\n"
    "       lpda --help | --version\n"
    "\n"
    "Designs a log-periodic dipole array antenna on an 80x25 text screen: it asks\n"
    "for the lowest and highest frequency (MHz), the scale factor TAU and the\n"
    "spacing factor SIGMA (or the half apex angle ALPHA), and shows the design,\n"
    "on request the element schedule (Enter at the menu) and the match of a\n"
    "two-wire feeder line (X). There is no quit command: Ctrl-C ends the run.\n"
    "\n"
    "With standard input or output redirected it reads and writes plain bytes:\n"
    "  printf '14\\n30\\n\\n\\n\\n\\003' | lpda > design.txt\n"
    "\n"
    "Exit status: 0 after Ctrl-C; 255 after a run-time error or the end of\n"
    "redirected input; 1 when the output could not all be written; 141 when the\n"
    "reader of the output pipe has gone; 128+n after signal n.\n"
    "\n"
    "  --help     show this help and end\n"
    "  --version  show the version and end\n"
    "\n"
    "The editing keys and the rest: man lpda\n";

// The two options an installed program answers without starting: the first
// argument alone decides, and any other argument starts the dialog as the
// classic program did. Gives the exit status when it answered one.
std::optional<int> answer_option(int argc, char** argv) {
    if (argc < 2) return std::nullopt;
    const std::string_view option = argv[1];
    std::string_view text;
    if (option == "--help") text = usage;
    else if (option == "--version") text = "lpda " LPDA_VERSION "\n";
    else return std::nullopt;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "lpda: standard output: %s\n", std::strerror(errno));
        return lpda::exit_output_failed;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> status = answer_option(argc, argv)) return *status;
    lpda::start_console<lpda::DialogSession>();
    try {
        return lpda::run_to_end(lpda::run_design_dialog);
    } catch (...) {
        // Nothing else is thrown by the dialog; should it be, the terminal is
        // still put back before the run ends.
        lpda::stop_console();
        return 255;
    }
}
