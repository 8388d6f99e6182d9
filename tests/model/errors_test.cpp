// lpda-model's errors as a user meets them: usage errors (one line, a hint
// to --help, status 2), a design the dialog's arithmetic faults on (the
// fault by name, status 1), the engine missing or failing, Ctrl-C during an
// analysis, and outputs that cannot be written; no temporary file is left
// behind on any of these ways out.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "model_run.h"

namespace lpda::model {
namespace {

using test::Folder;
using test::run_model;

int lines_in(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n' ? 1 : 0;
    return n;
}

TEST(ModelErrors, a_usage_error_is_one_line_with_a_hint_to_help_and_status_2) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"cutlist"},                                       // --low and --high missing
        {"cutlist", "--low", "14"},                        // --high missing
        {"cutlist", "--low", "fourteen", "--high", "30"},  // malformed number
        {"cutlist", "--low", "14", "--high", "30", "--sigma", "0.05", "--alpha", "20"},
        {"frobnicate", "--low", "14", "--high", "30"},  // unknown subcommand
        {"cutlist", "--low", "14", "--high", "30", "--element-dia", "12.7yd"},
        {"cutlist", "--low", "14", "--high", "30", "--frequency", "3"},  // unknown option
        {"analyse", "--low", "14", "--high", "30", "--jobs", "0"},
        {"nec", "--low", "14", "--high", "30", "--stub", "open"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const std::string& a : args) shown += a + " ";
        const test::Result r = run_model(args);
        EXPECT_EQ(r.status, 2) << shown << r.err;
        EXPECT_EQ(r.err.rfind("lpda-model: ", 0), 0u) << shown << r.err;
        EXPECT_EQ(lines_in(r.err), 1) << shown << r.err;
        EXPECT_NE(r.err.find("--help"), std::string::npos) << shown << r.err;
        EXPECT_EQ(r.out, "") << shown;
    }
}

TEST(ModelErrors, help_at_each_level_and_the_version) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"cutlist", "--help"}, {"nec", "--help"}, {"analyse", "--help"}, {"analyze", "--help"}}) {
        const test::Result r = run_model(args);
        EXPECT_EQ(r.status, 0) << args[0];
        EXPECT_NE(r.out.find("--"), std::string::npos) << args[0];
    }
    EXPECT_NE(run_model({"analyse", "--help"}).out.find("--jobs"), std::string::npos);
    EXPECT_NE(run_model({"cutlist", "--help"}).out.find("--feeder-spacing"), std::string::npos);
    const test::Result v = run_model({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out, "lpda-model " LPDA_VERSION "\n");
}

TEST(ModelErrors, a_design_fault_is_reported_by_name_with_what_was_asked) {
    for (const char* sub : {"cutlist", "nec", "analyse"}) {
        const test::Result r = run_model({sub, "--low", "14", "--high", "30", "--tau", "1"});
        EXPECT_EQ(r.status, 1) << sub;
        EXPECT_NE(r.err.find("Division by zero"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--tau 1"), std::string::npos) << r.err;
        EXPECT_EQ(lines_in(r.err), 1) << r.err;
    }
    // A feeder spacing far below the wire diameter gives a negative Z0 and
    // a negative root in the feeder match.
    const test::Result feeder = run_model({"cutlist", "--low", "14", "--high", "30", "--feeder-spacing", "0.001"});
    EXPECT_EQ(feeder.status, 1);
    EXPECT_NE(feeder.err.find("Illegal function call in the feeder match"), std::string::npos) << feeder.err;
}

TEST(ModelErrors, the_engine_missing_says_how_to_install_it) {
    Folder tmp, out;
    const std::string csv = out.path + "/table.csv";
    test::write_file(csv, "keep\n");
    const test::Result r = run_model({"analyse", "--low", "14", "--high", "30", "--csv", csv},
                                     {"LPDA_NEC2C=/nonexistent/nec2c", "TMPDIR=" + tmp.path});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("/nonexistent/nec2c"), std::string::npos) << r.err;
    EXPECT_EQ(test::read_file(csv), "keep\n") << "an existing output stays as it was";
    EXPECT_EQ(out.entries(), std::vector<std::string>{"table.csv"}) << "no temporary output left";
    EXPECT_TRUE(tmp.entries().empty());
    // The same through PATH, the way a user meets it.
    const test::Result path = run_model({"analyse", "--low", "14", "--high", "30"}, {"PATH=/nonexistent"});
    EXPECT_EQ(path.status, 1);
    EXPECT_NE(path.err.find("apt-get install nec2c"), std::string::npos) << path.err;
}

TEST(ModelErrors, the_engine_failing_shows_its_own_error_text) {
    // The real engine, given the deck with its source moved to a tag that
    // does not exist.
    Folder tmp, bin;
    const std::string engine = bin.path + "/nec2c";
    test::write_file(engine,
                     "#!/bin/sh\nsed -i 's/^EX 0 [0-9]*/EX 0 99/' \"$2\"\nexec " LPDA_NEC2C_PROGRAM " \"$@\"\n");
    chmod(engine.c_str(), 0755);
    // One process: the wrapper's own sed is not one of the engine processes
    // that a failure ends, and could outlive a wrapper ended beside it.
    const test::Result r = run_model({"analyse", "--low", "14", "--high", "30", "--points", "4", "--jobs", "1"},
                                     {"LPDA_NEC2C=" + engine, "TMPDIR=" + tmp.path});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("NO SEGMENT HAS AN ITAG OF 99"), std::string::npos) << r.err;
    EXPECT_EQ(lines_in(r.err), 1) << r.err;
    EXPECT_TRUE(tmp.entries().empty()) << "the temporary folder is removed";
}

TEST(ModelErrors, ctrl_c_ends_the_engine_processes_and_removes_the_temporary_folder) {
    Folder tmp;
    const pid_t pid =
        test::start_model({"analyse", "--low", "3.5", "--high", "30", "--jobs", "2"}, {"TMPDIR=" + tmp.path});
    ASSERT_GT(pid, 0);
    // Wait until the engine runs on the decks in the temporary folder.
    bool engine_started = false;
    for (int i = 0; i < 200 && !engine_started; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        engine_started = test::process_running_with(tmp.path + "/lpda-model.");
    }
    EXPECT_TRUE(engine_started);
    const auto signalled = std::chrono::steady_clock::now();
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    // The engine processes are ended, not waited for: the sweep would take
    // far longer than this.
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(3));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_FALSE(test::process_running_with(tmp.path + "/lpda-model.")) << "an engine process is left running";
    EXPECT_TRUE(tmp.entries().empty()) << "the temporary folder is removed";
}

TEST(ModelErrors, an_output_that_cannot_be_written_is_an_error_and_leaves_no_file) {
    Folder out;
    const std::vector<std::vector<std::string>> cases = {
        {"nec", "--low", "14", "--high", "30", "-o", out.path + "/no/such/folder/a.nec"},
        {"nec", "--low", "14", "--high", "30", "-o", out.path},  // a folder, not a file
        {"analyse", "--low", "14", "--high", "30", "--svg", out.path + "/no/such/folder/a.svg"},
        {"analyse", "--low", "14", "--high", "30", "--csv", out.path + "/no/such/folder/a.csv"},
    };
    for (const auto& args : cases) {
        const test::Result r = run_model(args);
        EXPECT_EQ(r.status, 1) << args.back();
        EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << "found before the engine runs";
    }
    EXPECT_TRUE(out.entries().empty());
    // A write that fails says why.
    const test::Result full = run_model({"nec", "--low", "14", "--high", "30", "-o", "/dev/full"});
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("cannot write /dev/full: No space left on device"), std::string::npos) << full.err;
}

TEST(ModelErrors, a_written_output_replaces_the_old_file_whole) {
    Folder out;
    const std::string deck = out.path + "/a.nec";
    test::write_file(deck, "old\n");
    const test::Result r = run_model({"nec", "--low", "14", "--high", "30", "-o", deck});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string text = test::read_file(deck);
    EXPECT_EQ(text.rfind("CM LPDA by lpda-model", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 3), "EN\n");
    EXPECT_EQ(out.entries(), std::vector<std::string>{"a.nec"});
    EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace lpda::model
