// Long runs: a scripted session of 100 000 menu commands and 100 000 random
// keys typed at a pseudo-terminal both end as expected, with a peak resident
// size that stays flat (measured by the process's own accounting, compared
// with a run a tenth as long).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "support/pty_session.h"

extern char** environ;

namespace lpda {
namespace {

// Peak growth allowed between a run and one ten times as long.
constexpr long flat_kib = 512;

// AddressSanitizer holds freed memory back in quarantine, so under it the
// resident size grows with the work done whatever the program keeps: the
// memory checks then only run in the plain build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool memory_is_measurable = false;
#else
constexpr bool memory_is_measurable = true;
#endif

long peak_kib_of(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

struct ProcessRun {
    int status = -1;
    long peak_kib = 0;
};

// Runs the program with `input` (less its final byte) fed through a pipe and
// its output thrown away; once it has taken all of it and waits for more,
// reads its peak resident size, then gives it the final byte and waits for
// its end. (The peak is read from the running program itself: the rusage of
// a spawned child also counts the spawning process's memory before exec.)
ProcessRun run_with_input(const std::string& input) {
    int in[2];
    EXPECT_EQ(pipe(in), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(LPDA_BINARY), nullptr};
    pid_t pid = -1;
    ProcessRun run;
    const int spawned = posix_spawn(&pid, LPDA_BINARY, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0);
    if (spawned != 0) return run;

    const std::string_view body(input.data(), input.size() - 1);
    for (std::size_t done = 0; done < body.size();) {
        const ssize_t n = write(in[1], body.data() + done, body.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    for (int waited = 0; waited < 600; ++waited) {  // at most a minute
        int pending = 0;
        ioctl(in[0], FIONREAD, &pending);
        if (pending == 0) break;
        usleep(100 * 1000);
    }
    usleep(300 * 1000);  // the last command's output
    run.peak_kib = peak_kib_of(pid);
    EXPECT_EQ(write(in[1], input.data() + input.size() - 1, 1), 1);
    close(in[1]);
    close(in[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// Start-up answers, then `commands` menu commands with their prompts'
// answers (empty: every value kept), then the break key.
std::string scripted_session(int commands) {
    static const char* const answers[] = {
        "t\n\n",        // TAU kept
        "s\n\n",        // SIGMA kept
        "a\n\n",        // ALPHA kept
        "f\n\n\n",      // both frequencies kept
        "x\n\n\n\n\n",  // feeder match with every default
        "\n",           // element schedule
        "q\n",          // unknown: the menu again
    };
    std::string input = "14\n30\n\n\n";
    for (int i = 0; i < commands; ++i) input += answers[i % 7];
    return input + "\x03";
}

TEST(Soak, a_session_of_100000_menu_commands_ends_with_the_break_and_flat_memory) {
    const ProcessRun short_run = run_with_input(scripted_session(10000));
    const ProcessRun long_run = run_with_input(scripted_session(100000));
    EXPECT_EQ(short_run.status, 0);
    EXPECT_EQ(long_run.status, 0);
    if (memory_is_measurable) {
        EXPECT_LT(long_run.peak_kib - short_run.peak_kib, flat_kib)
            << "peak " << short_run.peak_kib << " KiB after 10 000 commands, " << long_run.peak_kib
            << " KiB after 100 000";
    }
}

// Random keys of every kind the editor knows, as a terminal sends them,
// except the break key. Each line is cleared with Esc before Enter, so that
// every answer at the menu is empty and shows the element schedule.
std::string random_line(std::mt19937& gen, int keys) {
    static const char* const special[] = {
        "\x1b[D",    "\x1b[C",    "\x1b[A",    "\x1b[B", "\x1b[H",   "\x1b[F", "\x1b[2~", "\x1b[3~",
        "\x1b[1;5D", "\x1b[1;5C", "\x1b[1;5F", "\x1bOP", "\x1b[15~", "\x7f",   "\t",      "\x05",
        "\x12",      "\x0b",      "\x0e",      "\x02",   "\x06",     "\x14",   "\n",      "\x01",
    };
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<int> printable(32, 126);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(special)) - 1);
    std::string line;
    for (int k = 0; k < keys; ++k) {
        if (kind(gen) == 0) line += special[pick(gen)];
        else line.push_back(static_cast<char>(printable(gen)));
    }
    return line +
           "\x1b"
           "\x15\r";  // Esc alone would wait for a sequence; Ctrl-U clears as well
}

TEST(Soak, random_keys_at_a_terminal_keep_the_run_alive_with_flat_memory) {
    PtySession s = start_session(LPDA_BINARY, {}, 25, 80);
    ASSERT_TRUE(read_until(s, "Enter lowest frequency"));
    ASSERT_TRUE(send(s, "14\r30\r\r\r"));
    ASSERT_TRUE(read_until(s, "< RETURN > for element data? "));

    std::mt19937 gen(20261223);
    constexpr int total_keys = 100000;
    constexpr int keys_per_line = 40;
    long early_peak = -1;
    for (int sent = 0; sent < total_keys; sent += keys_per_line) {
        ASSERT_TRUE(send(s, random_line(gen, keys_per_line), 10000));
        read_for(s, 0);
        if (sent >= total_keys / 10 && early_peak < 0) early_peak = peak_kib_of(s.child.pid);
    }
    // Everything typed has been taken: the last line's schedule and menu show.
    ASSERT_TRUE(send(s, "end"));
    ASSERT_TRUE(read_until(s, "< RETURN > for element data? end", 60000));
    const long late_peak = peak_kib_of(s.child.pid);
    if (memory_is_measurable) {
        EXPECT_LT(late_peak - early_peak, flat_kib) << early_peak << " KiB early, " << late_peak << " KiB at the end";
    }

    ASSERT_TRUE(send(s, "\x03"));
    ASSERT_TRUE(read_until(s, "Hit any key to return to system"));
    read_for(s, 100);  // the prompt drops keys that come before it waits
    ASSERT_TRUE(send(s, " "));
    EXPECT_EQ(read_until_exit(s), 0);
}

}  // namespace
}  // namespace lpda
