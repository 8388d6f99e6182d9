// Bytes and write calls that the program sends to a terminal: the program
// runs on a pseudo-terminal of 80x25 and is typed at like a person would;
// each stretch of its output is set against the minimum that any renderer
// would need for it (terminal_minimum.h). Write calls are counted with
// strace where it is installed. Also the peak memory of a terminal session.
//   lpda_terminal_bench BUILD_DIR WORK_DIR [STRACE]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "process_run.h"
#include "report.h"
#include "session_scripts.h"
#include "support/pty_session.h"
#include "terminal_bytes.h"
#include "terminal_minimum.h"

namespace lpda {
namespace {

constexpr int paste_length = 255;
constexpr int max_rewrites = 16;
constexpr double screen_limit = 1.3;
constexpr long memory_limit_kib = 4096;
constexpr int wait_ms = 10000;
constexpr int settle_ms = 30;  // a quiet spell after a wait: the program writes nothing more

// The stretches measured, in the order they happen in the session.
// The set-up every run must send before its first screen, each sequence in
// its shortest form: normal cursor keys, numeric keypad, insert mode off,
// origin mode off, ASCII in G0 and G0 selected; mouse tracking (1000, 1002,
// 1003, the SGR reports 1006), bracketed paste and modifyOtherKeys off, in
// case another program left them on; the keypad switched to the keys of the
// terminal description (smkx of xterm-256color, the session's TERM); the
// scroll region 1-24, the cursor hidden. It belongs to the start-up screen's
// minimum.
constexpr std::string_view required_set_up =
    "\x1b[?1l\x1b>\x1b[4l\x1b[?6l\x1b(B\x0f"
    "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1006l\x1b[?2004l\x1b[>4m"
    "\x1b[?1h\x1b="
    "\x1b[1;24r\x1b[?25l";

enum Stretch { start_up, one_char, summary, schedule, paste, stretch_count };

constexpr const char* stretch_names[stretch_count] = {
    "start-up screen up to the first prompt", "typing one character at the end of an answer",
    "one summary page (with the menu)",       "one element schedule of the worked example",
    "pasting 255 characters at once",
};

struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
};

struct TerminalRun {
    std::string received;
    Span spans[stretch_count];
    std::optional<int> status;
};

std::string paste_text() { return std::string(paste_length, '0'); }  // 255 zeros: the answer 0 keeps TAU

bool cursor_waits_in_column(const VtermScreen& s, int col) { return cursor_visible(s) && cursor(s).col == col; }

std::string cursor_row(const VtermScreen& s) { return row_text(s, cursor(s).row); }

bool screen_has(const VtermScreen& s, const std::string& text) {
    return screen_dump(s).find(text) != std::string::npos;
}

void wait_for(PtySession& session, const std::function<bool(const VtermScreen&)>& done, const char* what) {
    if (!read_until(session, done, wait_ms))
        throw std::runtime_error(std::string("the program did not reach ") + what + "; the screen shows:\n" +
                                 screen_dump(session.screen));
    read_for(session, settle_ms);
}

void type(PtySession& session, std::string_view keys) {
    if (!send(session, keys, wait_ms)) throw std::runtime_error("cannot type at the terminal");
}

// The session: start-up, "1" typed at the first prompt, the rest of the
// start-up answers, the summary page, the element schedule, T with 255 zeros
// pasted at the TAU prompt, Enter, Ctrl-C and a key for the closing prompt.
TerminalRun run_terminal_session(const std::string& path, const std::vector<std::string>& args) {
    PtySession session = start_session(path, args, 25, 80);
    TerminalRun run;
    auto size = [&] { return session.received.size(); };

    wait_for(
        session,
        [](const VtermScreen& s) {
            return cursor_waits_in_column(s, 52) && cursor_row(s).rfind("Enter lowest frequency", 0) == 0;
        },
        "the first prompt");
    run.spans[start_up] = {0, size()};

    run.spans[one_char].begin = size();
    type(session, "1");
    wait_for(
        session, [](const VtermScreen& s) { return cursor_waits_in_column(s, 53); }, "the typed character");
    run.spans[one_char].end = size();

    type(session, "4\r");
    wait_for(
        session,
        [](const VtermScreen& s) {
            return cursor_waits_in_column(s, 52) && cursor_row(s).rfind("Enter highest", 0) == 0;
        },
        "the highest-frequency prompt");
    type(session, "30\r");
    wait_for(
        session,
        [](const VtermScreen& s) { return cursor_waits_in_column(s, 52) && cursor_row(s).rfind("Enter TAU", 0) == 0; },
        "the TAU prompt");
    type(session, "\r");
    wait_for(
        session,
        [](const VtermScreen& s) {
            return cursor_waits_in_column(s, 52) && cursor_row(s).rfind("Enter SIGMA", 0) == 0;
        },
        "the SIGMA prompt");

    run.spans[summary].begin = size();
    type(session, "\r");
    wait_for(
        session,
        [](const VtermScreen& s) {
            return cursor_waits_in_column(s, 77) && cursor_row(s).find("element data?") != std::string::npos &&
                   screen_has(s, "Max. stub length:");
        },
        "the menu below the summary page");
    run.spans[summary].end = size();

    run.spans[schedule].begin = size();
    type(session, "\r");
    wait_for(
        session,
        [](const VtermScreen& s) {
            return cursor_waits_in_column(s, 77) && cursor_row(s).find("element data?") != std::string::npos &&
                   screen_has(s, "13 ft 7.38 in");
        },
        "the menu below the element schedule");
    run.spans[schedule].end = size();

    type(session, "T\r");
    wait_for(
        session,
        [](const VtermScreen& s) { return cursor_waits_in_column(s, 52) && cursor_row(s).rfind("Enter TAU", 0) == 0; },
        "the TAU prompt of the T command");
    // The pasted answer ends this many cells after the start of the answer's row.
    const int end_cell = cursor(session.screen).col - 1 + paste_length;
    const int end_col = end_cell % 80 + 1;

    run.spans[paste].begin = size();
    type(session, paste_text());
    wait_for(
        session,
        [&](const VtermScreen& s) {
            return cursor_waits_in_column(s, end_col) &&
                   cursor_row(s).rfind(std::string(static_cast<std::size_t>(end_col - 1), '0'), 0) == 0;
        },
        "the pasted answer");
    run.spans[paste].end = size();

    type(session, "\r");
    wait_for(
        session,
        [](const VtermScreen& s) {
            return cursor_waits_in_column(s, 77) && cursor_row(s).find("element data?") != std::string::npos;
        },
        "the menu after the T command");
    type(session, "\003");
    wait_for(
        session, [](const VtermScreen& s) { return screen_has(s, "Hit any key to return to system"); },
        "the closing key prompt");
    type(session, " ");
    run.status = read_until_exit(session, wait_ms);
    run.received = session.received;
    return run;
}

// A run that scrolls: 3 to 30 MHz (25 elements, so the schedule is longer
// than the screen), the element schedule, a feeder match with its defaults
// and the schedule again, then Ctrl-C. Gives every byte sent and the number
// of full clears, on a terminal of `rows` rows with the given TERM.
struct ScrollingRun {
    std::size_t bytes = 0;
    std::size_t clears = 0;
};

ScrollingRun run_scrolling_session(const std::string& program, int rows, const std::string& term) {
    PtySession session = start_session(program, {}, rows, 80, {{"TERM", term}});
    auto at_prompt = [&](const char* start) {
        wait_for(
            session,
            [start](const VtermScreen& s) {
                return cursor_visible(s) && cursor_row(s).find(start) != std::string::npos;
            },
            start);
    };
    at_prompt("Enter lowest");
    type(session, "3\r");
    at_prompt("Enter highest");
    type(session, "30\r");
    at_prompt("Enter TAU");
    type(session, "\r");
    at_prompt("Enter SIGMA");
    type(session, "\r");
    at_prompt("element data?");
    type(session, "\r");
    at_prompt("element data?");
    type(session, "x\r");
    for (const char* prompt : {"R0", "element dia", "wire dia", "actual feeder spacing"}) {
        at_prompt(prompt);
        type(session, "\r");
    }
    at_prompt("element data?");
    type(session, "\r");
    at_prompt("element data?");
    type(session, "\003");
    wait_for(
        session, [](const VtermScreen& s) { return screen_has(s, "Hit any key to return to system"); },
        "the closing key prompt");
    type(session, " ");
    (void)read_until_exit(session, wait_ms);
    ScrollingRun run;
    run.bytes = session.received.size();
    for (std::size_t p = session.received.find("\x1b[2J"); p != std::string::npos;
         p = session.received.find("\x1b[2J", p + 1))
        ++run.clears;
    return run;
}

void print_scrolling_runs(const std::string& program) {
    print_section("Terminal output of a run that scrolls (3 to 30 MHz, schedule, feeder match, schedule)");
    const ScrollingRun at_25 = run_scrolling_session(program, 25, "xterm-256color");
    const ScrollingRun at_24 = run_scrolling_session(program, 24, "xterm-256color");
    const ScrollingRun without_bce = run_scrolling_session(program, 25, "screen");
    auto measured = [](const ScrollingRun& r) {
        return std::to_string(r.bytes) + " B, " + std::to_string(r.clears) + " ED";
    };
    const std::string reference = "80x25 " + measured(at_25);
    const double ratio_24 = static_cast<double>(at_24.bytes) / static_cast<double>(at_25.bytes);
    print_row({"80x24, TERM=xterm-256color", measured(at_24), reference, ratio_24, "<= 1.1x",
               ratio_24 <= 1.1 ? Verdict::pass : Verdict::miss});
    print_row({"80x25, TERM=screen (no bce)", measured(without_bce), reference,
               static_cast<double>(without_bce.bytes) / static_cast<double>(at_25.bytes), "", Verdict::none});
    print_note("at 80x24 the terminal's own scroll is the text window's; without bce every blank is written out");
}

// The same keystrokes with input and output redirected give the dialog's
// characters in order: the ground for the minimum.
std::string keystrokes() { return "14\r30\r\r\r\rT\r" + paste_text() + "\r\003"; }

std::size_t find_after(const std::string& s, const std::string& what, std::size_t from, const std::string& then) {
    std::size_t p = s.find(what, from);
    if (p == std::string::npos) throw std::runtime_error("the stream output lacks \"" + what + "\"");
    p = s.find(then, p);
    if (p == std::string::npos) throw std::runtime_error("the stream output lacks \"" + then + "\"");
    return p + then.size();
}

struct Minimum {
    std::size_t bytes[stretch_count];
};

Minimum minimum_of_stream(const std::string& stream) {
    // Where the program waits for a key, as offsets into the stream.
    const std::size_t first_prompt = find_after(stream, "Enter lowest frequency", 0, ": ");
    const std::size_t after_char = first_prompt + 1;
    const std::size_t sigma_prompt = find_after(stream, "Enter SIGMA", 0, "): ");
    const std::size_t menu_1 = find_after(stream, "element data", sigma_prompt, "? ");
    const std::size_t menu_2 = find_after(stream, "element data", menu_1, "? ");
    const std::size_t tau_prompt = find_after(stream, "Enter TAU", menu_2, ": ");
    const std::size_t pasted = tau_prompt + paste_length;

    // The screen is cleared at the start (before the colour turns yellow)
    // and at the start of every summary page, whose first line is empty.
    std::vector<ScreenChange> changes = {{ScreenChange::Kind::clear, 0}, {ScreenChange::Kind::yellow, 0}};
    for (std::size_t p = stream.find("\r\nFrequency:"); p != std::string::npos;
         p = stream.find("\r\nFrequency:", p + 1))
        changes.push_back({ScreenChange::Kind::clear, p});

    const std::vector<std::size_t> marks = {first_prompt, after_char, sigma_prompt, menu_1, menu_2, tau_prompt, pasted};
    const std::vector<std::size_t> at = minimum_bytes_at(stream, changes, marks);
    Minimum m{};
    m.bytes[start_up] = at[0] + required_set_up.size();
    m.bytes[one_char] = at[1] - at[0];
    m.bytes[summary] = at[3] - at[2];
    m.bytes[schedule] = at[4] - at[3];
    m.bytes[paste] = at[6] - at[5];
    return m;
}

// The byte counts of the write calls to standard output, in order, from an
// strace log ("PID write(1, ...) = N").
std::vector<std::size_t> traced_writes(const std::string& log_path) {
    std::ifstream in(log_path);
    std::vector<std::size_t> writes;
    std::string line;
    while (std::getline(in, line)) {
        if (line.find(" write(1,") == std::string::npos && line.rfind("write(1,", 0) != 0) continue;
        const std::size_t eq = line.rfind("= ");
        if (eq == std::string::npos) continue;
        const long n = std::atol(line.c_str() + eq + 2);
        if (n > 0) writes.push_back(static_cast<std::size_t>(n));
    }
    return writes;
}

// How many of the writes end inside the span (each write is counted where its
// last byte lies).
std::size_t writes_in(const std::vector<std::size_t>& writes, Span span) {
    std::size_t offset = 0;
    std::size_t count = 0;
    for (std::size_t n : writes) {
        offset += n;
        if (offset > span.begin && offset <= span.end) ++count;
    }
    return count;
}

std::string find_strace(const std::string& given) {
    if (!given.empty()) return ::access(given.c_str(), X_OK) == 0 ? given : "";
    for (const char* p : {"/usr/bin/strace", "/bin/strace", "/usr/local/bin/strace"})
        if (::access(p, X_OK) == 0) return p;
    return "";
}

long read_peak(const std::string& report) {
    std::ifstream in(report);
    long kib = -1;
    in >> kib;
    return kib;
}

int run(const std::string& build, const std::string& dir, const std::string& strace_given) {
    const std::string program = build + "/lpda";
    // The plain session runs under lpda_peak_memory, which reports the
    // program's peak memory at its exit and changes nothing else.
    const std::string peak_report = dir + "/terminal_peak_memory.txt";
    std::remove(peak_report.c_str());
    const TerminalRun plain = run_terminal_session(build + "/lpda_peak_memory", {peak_report, program});
    const long peak_kib = read_peak(peak_report);

    const std::string input = write_input_file(dir, "terminal_keystrokes.input", keystrokes());
    const ProcessRun stream_run = run_process(program, input, OutputTo::pipe);
    const Minimum minimum = minimum_of_stream(stream_run.output);

    std::vector<std::size_t> writes;
    bool traced = false;
    const std::string strace = find_strace(strace_given);
    std::string trace_note;
    if (strace.empty()) {
        trace_note = "strace is not installed: write calls and the rewrites of the pasted line are not counted";
    } else {
        const std::string log = dir + "/terminal_session.strace";
        std::remove(log.c_str());
        const TerminalRun t =
            run_terminal_session(strace, {"-f", "-qq", "-e", "trace=write", "-e", "signal=none", "-o", log, program});
        writes = traced_writes(log);
        std::size_t sum = 0;
        for (std::size_t n : writes) sum += n;
        traced = sum == t.received.size() && t.received == plain.received;
        if (!traced)
            trace_note = "the strace run differs from the plain run (" + std::to_string(sum) + " traced vs " +
                         std::to_string(plain.received.size()) +
                         " received bytes): write calls and rewrites are not counted";
    }

    print_section("Terminal output, 80x25 pseudo-terminal (bytes and write calls vs the minimum)");
    for (int k = 0; k < stretch_count; ++k) {
        const Span span = plain.spans[k];
        const std::string_view bytes = std::string_view(plain.received).substr(span.begin, span.end - span.begin);
        const std::size_t min = minimum.bytes[k];
        std::string measured = std::to_string(bytes.size()) + " B";
        if (traced) measured += ", " + std::to_string(writes_in(writes, span)) + " wr";
        const bool screen = k == start_up || k == summary || k == schedule;
        const double ratio = min > 0 ? static_cast<double>(bytes.size()) / static_cast<double>(min) : 0;
        print_row({stretch_names[k], measured, "minimum " + std::to_string(min) + " B" + (traced ? ", 1 wr" : ""),
                   ratio, screen ? "<= " + fixed(screen_limit, 1) + "x" : "",
                   screen ? (ratio <= screen_limit ? Verdict::pass : Verdict::miss) : Verdict::none});
        print_note(describe(classify_terminal_bytes(bytes)));
    }

    if (traced) {
        const std::size_t rewrites = writes_in(writes, plain.spans[paste]);
        print_row({"pasted 255 characters: rewrites of the line", std::to_string(rewrites) + " writes",
                   "16 groups of <= 16", static_cast<double>(rewrites) / 16.0, "<= " + std::to_string(max_rewrites),
                   rewrites <= max_rewrites ? Verdict::pass : Verdict::miss});
    }
    if (!trace_note.empty()) print_note(trace_note);
    if (plain.status != 0)
        print_note("WARNING: the terminal session ended with status " +
                   (plain.status ? std::to_string(*plain.status) : std::string("(none)")));

    print_scrolling_runs(program);

    print_section("Peak resident memory, terminal session (VmHWM of the program at its exit)");
    if (peak_kib < 0) {
        print_row({"terminal session", "not measured", "", 0, "", Verdict::none});
        print_note("lpda_peak_memory could not hold the program at its exit (is ptrace permitted?)");
    } else {
        print_row({"terminal session", std::to_string(peak_kib) + " KiB", "", 0,
                   "< " + std::to_string(memory_limit_kib) + " KiB",
                   peak_kib < memory_limit_kib ? Verdict::pass : Verdict::miss});
    }
    return 0;
}

}  // namespace
}  // namespace lpda

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: lpda_terminal_bench BUILD_DIR WORK_DIR [STRACE]\n");
        return 2;
    }
    try {
        return lpda::run(argv[1], argv[2], argc > 3 ? argv[3] : "");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lpda_terminal_bench: %s\n", e.what());
        return 1;
    }
}
