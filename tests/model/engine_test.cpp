// The engine misbehaving, as a fake nec2c (through LPDA_NEC2C) makes it:
// an output that lacks what was asked or holds what cannot be numbers, a
// crash, an error on standard error, a hang, a process that ignores SIGTERM,
// a runaway output. Each ends the analysis with status 1 and a message that
// says what happened, leaves no temporary file and no process behind. Then
// the running of tasks as they are needed, and the stop signals.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "model/engine/engine_run.h"
#include "model_run.h"

namespace lpda::model {
namespace {

using test::Folder;

// One way for the engine to fail: the script that plays it, any extra options for the program, and
// the words that the error must hold.
struct Misbehaviour {
    const char* name;
    const char* script;  // the fake engine's body; $2 is the deck, $4 the output
    // Added to the common command line; the hangs use it to shorten the timeout to 1 s.
    std::vector<std::string> options;
    const char* message;  // what the error must say
};

// The real engine first, then the output changed.
#define REAL LPDA_NEC2C_PROGRAM " \"$@\" || exit $?\n"

// Rows that begin with REAL pass the arguments on to the real engine and give up with its status
// if it fails, so what the program then reads is a true output with one thing spoilt. The cut
// keeps 30 bytes from the start of the ANTENNA INPUT line, too few for the impedance row. In the
// hang with a child, the subshell inherits the ignored SIGTERM, so neither process ends on a
// polite request.
const std::vector<Misbehaviour> misbehaviours = {
    {"a missing backward row", REAL "sed -i '/^ *90.00 *180.00 /d' \"$4\"\n", {}, "no backward gain at theta 90"},
    {"an output cut off in the feed impedance (a full disk)",
     REAL "n=$(grep -b 'ANTENNA INPUT' \"$4\" | cut -d: -f1)\n"
          "head -c $((n + 30)) \"$4\" > \"$4.cut\" && mv \"$4.cut\" \"$4\"\n",
     {},
     "no feed impedance"},
    {"another frequency than the one asked",
     REAL "sed -i 's/FREQUENCY : 1.4000E+01/FREQUENCY : 1.4100E+01/' \"$4\"\n",
     {},
     "holds 14.1 MHz where 14 MHz was asked for"},
    {"a nan impedance",
     REAL "awk '$3 == \"1.0000E+00\" && NF == 11 { $7 = \"nan\" } { print }' \"$4\" > \"$4.x\" && mv \"$4.x\" \"$4\"\n",
     {},
     "the feed impedance is not a finite number"},
    {"an overflowing gain",
     REAL
     "awk '$1 == \"90.00\" && $2 == \"0.00\" { $5 = \"1E+999\" } { print }' \"$4\" > \"$4.x\" && mv \"$4.x\" \"$4\"\n",
     {},
     "a pattern value is not a finite number"},
    {"garbage with status 0", "echo garbage > \"$4\"\n", {}, "holds 0 frequencies where 1 were asked for"},
    {"a crash", "kill -SEGV $$\n", {}, "killed by signal 11 (Segmentation fault)"},
    {"an error on standard error",
     "echo 'cannot allocate the matrix' >&2\nexit 3\n",
     {},
     "failed (exit status 3): cannot allocate the matrix"},
    {"a hang", "sleep 60\n", {"--engine-timeout", "1"}, "did not finish within 1 s"},
    {"a hang that ignores SIGTERM, with a child",
     "trap '' TERM\n( while :; do sleep 1; done ) &\nwhile :; do sleep 1; done\n",
     {"--engine-timeout", "1"},
     "did not finish within 1 s"},
    {"a runaway output", "yes 'runaway output' > \"$4\"\n", {}, "of output, far more than this deck needs"},
};

// Counts line ends, so a single message closed by a newline gives 1.
int lines_in(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n' ? 1 : 0;
    return n;
}

// Reads every process's command line, with the NULs between arguments turned into spaces. The text
// sought is not passed to the shell, so the search cannot find itself. Errors are dropped because
// a process may end between the listing and the read.
bool process_running_with(const std::string& text) {
    const test::Result ps = test::run("/bin/sh", {"-c", "cat /proc/[0-9]*/cmdline 2>/dev/null | tr '\\0' ' '"});
    return ps.out.find(text) != std::string::npos;
}

TEST(EngineMisbehaving, each_misbehaviour_is_the_engines_failure_and_says_what_happened) {
    for (const Misbehaviour& m : misbehaviours) {
        // Two folders, because the one with the engine script is never empty, while the one given
        // as TMPDIR must be empty at the end.
        Folder tmp, bin;
        const std::string engine = bin.path + "/nec2c";
        test::write_file(engine, std::string("#!/bin/sh\n") + m.script);
        chmod(engine.c_str(), 0755);
        // The sweep starts at 14 MHz, which the row that rewrites 1.4000E+01 in the output depends
        // on.
        std::vector<std::string> args = {"analyse", "--low", "14", "--high", "30", "--points", "2", "--jobs", "3"};
        args.insert(args.end(), m.options.begin(), m.options.end());
        const auto start = std::chrono::steady_clock::now();
        const test::Result r = test::run_model(args, {"LPDA_NEC2C=" + engine, "TMPDIR=" + tmp.path});
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r.status, 1) << m.name << "\n" << r.err;
        EXPECT_NE(r.err.find(m.message), std::string::npos) << m.name << "\n" << r.err;
        // Up to three engines may fail side by side, yet the user gets one line.
        EXPECT_EQ(lines_in(r.err), 1) << m.name << "\n" << r.err;
        EXPECT_EQ(r.out, "") << m.name;
        EXPECT_TRUE(tmp.entries().empty()) << m.name << ": the temporary folder is removed";
        // The script's path is on the engine's command line but reaches the program only through
        // its environment, so a match is an engine and not the program.
        EXPECT_FALSE(process_running_with(bin.path)) << m.name << ": an engine process outlives the program";
        // The timeout and the grace period for SIGTERM, and a margin.
        EXPECT_LT(seconds, 1 + engine_grace_seconds + 5) << m.name;
    }
}

TEST(EngineMisbehaving, the_missing_engine_that_lpda_nec2c_names_is_named) {
    const test::Result r = test::run_model({"analyse", "--low", "14", "--high", "30"}, {"LPDA_NEC2C=/nonexistent/nec"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("LPDA_NEC2C names, /nonexistent/nec, cannot be run: No such file or directory"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("apt-get"), std::string::npos) << r.err;
}

// The real engine as LPDA_NEC2C while a test runs in this process.
struct RealEngine {
    // The environment belongs to the whole process, so the setting is tied to the life of this
    // object.
    RealEngine() { setenv("LPDA_NEC2C", LPDA_NEC2C_PROGRAM, 1); }
    ~RealEngine() { unsetenv("LPDA_NEC2C"); }
    // A copy's destructor would unset the variable while the first object still needs it.
    RealEngine(const RealEngine&) = delete;
    RealEngine& operator=(const RealEngine&) = delete;
};

// Spawns the program itself, because the test needs its process id to send signals while it runs.
TEST(EngineMisbehaving, a_second_ctrl_c_cuts_short_the_grace_for_an_engine_that_ignores_sigterm) {
    Folder tmp, bin;
    const std::string engine = bin.path + "/nec2c";
    test::write_file(engine, "#!/bin/sh\ntrap '' TERM\nwhile :; do sleep 1; done\n");
    chmod(engine.c_str(), 0755);
    const std::string model = LPDA_MODEL_BINARY;
    std::vector<std::string> argv_text = {model, "analyse", "--low", "14", "--high", "30", "--jobs", "2"};
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    // These go before the inherited entries, as a lookup that scans from the front takes the first
    // of two entries with the same name.
    std::vector<std::string> env_text = {"TMPDIR=" + tmp.path, "LPDA_NEC2C=" + engine};
    for (char** e = environ; *e; ++e) env_text.push_back(*e);
    // The pointers are taken only once env_text is complete: a later push_back could move the
    // strings and leave them dangling.
    std::vector<char*> envp;
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, model.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    bool engine_started = false;
    // Up to 300 waits of 10 ms for the engine to appear. A signal sent sooner would find no engine
    // to stop, and the grace period would not be tested.
    for (int i = 0; i < 300 && !engine_started; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        engine_started = process_running_with(bin.path);
    }
    EXPECT_TRUE(engine_started);
    kill(pid, SIGINT);
    // Gives the program time to act on the first signal; two pending SIGINTs would merge into one.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto second = std::chrono::steady_clock::now();
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    // A program that sat out the grace period would need nearly all of it from here, only 0.2 s
    // being gone, so half is a clear dividing line.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - second).count(),
              engine_grace_seconds / 2)
        << "the second Ctrl-C ends the engines at once";
    // The program must exit by itself rather than die of the signal; 130 is the shell's 128 plus
    // SIGINT's 2.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_FALSE(process_running_with(bin.path)) << "an engine process outlives the program";
    EXPECT_TRUE(tmp.entries().empty());
}

// A 5 m wire in 11 segments, fed at the sixth, its middle. The pattern asks for two directions at
// theta 90, phi 0 and 180, which keeps the run short.
std::string small_deck(double mhz) {
    return "CM a dipole\nCE\nGW 1 11 0 -2.5 0 0 2.5 0 0.001\nGE 0\nEX 0 1 6 0 1 0\nFR 0 1 0 0 " + std::to_string(mhz) +
           " 0\nRP 0 1 2 1000 90 0 0 180\nEN\n";
}

TEST(EngineRun, decks_are_made_as_processes_start_and_outputs_handed_over_as_they_end) {
    const RealEngine engine;
    const int jobs = 3;
    const std::size_t count = 12;
    int made = 0, taken = 0, most_outstanding = 0;
    std::vector<std::string> outputs(count);
    run_engine(
        count, static_cast<int>(count),
        [&](std::size_t k) {
            ++made;
            // Taken after the increment, so the deck now being made counts: with 3 jobs the peak
            // may reach 3, whereas making all the decks first would give 12.
            most_outstanding = std::max(most_outstanding, made - taken);
            return EngineTask{small_deck(25 + static_cast<double>(k)), 1};
        },
        [&](std::size_t k, std::string&& output) {
            ++taken;
            // Stored by task number, since the engines may end in another order than they started.
            outputs[k] = std::move(output);
        },
        jobs, false);
    EXPECT_EQ(made, static_cast<int>(count));
    EXPECT_EQ(taken, static_cast<int>(count));
    EXPECT_LE(most_outstanding, jobs) << "no more decks made than processes running";
    // Each output must carry its own task's frequency: task 3 asks for 28 MHz and must show
    // 2.8000E+01.
    for (std::size_t k = 0; k < count; ++k) {
        char mhz[40];
        std::snprintf(mhz, sizeof mhz, "FREQUENCY : %.4E MHz", 25.0 + static_cast<double>(k));
        EXPECT_NE(outputs[k].find(mhz), std::string::npos) << k;
    }
}

TEST(EngineRun, the_time_and_output_allowed_grow_with_the_segments_and_frequencies) {
    // Text for working out limits only; no engine is run on it.
    auto deck = [](int segments, int frequencies) {
        return "GW 1 " + std::to_string(segments) + " 0 -2.5 0 0 2.5 0 0.001\nGE 0\nFR 0 " +
               std::to_string(frequencies) + " 0 0 25 1\nRP 0 1 2 1000 90 0 0 180\nEN\n";
    };
    const EngineLimits plain = engine_limits(deck(853, 1));
    const EngineLimits doubled = engine_limits(deck(1706, 1));
    const EngineLimits longer = engine_limits(deck(853, 10));
    // One frequency of 853 segments takes the engine about 0.7 s; twice the
    // segments about eight times that.
    EXPECT_GT(plain.timeout_seconds, 10 * 0.7);
    // The time to solve grows with the cube of the segments, 2 x 2 x 2 = 8, so ten times the
    // expected time is 56 s here, against 7 s for the plain deck and 70 s for ten frequencies.
    EXPECT_GT(doubled.timeout_seconds, 10 * 8 * 0.7);
    EXPECT_GT(longer.timeout_seconds, 10 * 10 * 0.7);
    EXPECT_GT(doubled.output_bytes, plain.output_bytes);
    EXPECT_GT(longer.output_bytes, plain.output_bytes);
    // A set timeout replaces the computed one, even a longer one. It outlasts this call, so the 0
    // below, which brings the computed limit back, also keeps it from later tests.
    set_engine_timeout(5);
    EXPECT_EQ(engine_limits(deck(853, 10)).timeout_seconds, 5);
    set_engine_timeout(0);
    EXPECT_EQ(engine_limits(deck(853, 10)).timeout_seconds, longer.timeout_seconds);
}

TEST(StopSignals, a_signal_before_an_inner_scope_is_still_seen_in_it_and_stops_the_next_run) {
    const RealEngine engine;
    // Has to be in place before the raise, as SIGINT's default action would end the test process.
    const StopSignalScope outer;
    std::raise(SIGINT);
    {
        const StopSignalScope inner;
        EXPECT_EQ(StopSignalScope::arrived(), SIGINT);
    }
    // The inner scope's end must not clear the signal either, or the run below would go ahead.
    EXPECT_EQ(StopSignalScope::arrived(), SIGINT);
    bool made = false;
    try {
        run_engine(
            1, 1,
            [&](std::size_t) {
                // Set when a deck is asked for, the step before a process starts; it must stay
                // false because the stop comes first.
                made = true;
                return EngineTask{small_deck(25), 1};
            },
            [](std::size_t, std::string&&) {}, 1, false);
        ADD_FAILURE() << "the run went ahead";
    } catch (const Interrupted& stop) {
        EXPECT_EQ(stop.signal_number, SIGINT);
    }
    EXPECT_FALSE(made) << "no engine started after Ctrl-C";
}

}  // namespace
}  // namespace lpda::model
