// The design search end to end, on the real engine with a small budget on
// 50-54 MHz (a few elements, quick): the same seed gives the same report
// and CSV whatever the jobs; a second run with the same state folder does no
// engine work; a run killed part way resumes to the uninterrupted result;
// bad input is one line and status 2 with nothing written; a design that
// FAILs a check is never reported as the best.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "model_run.h"

namespace lpda::model {
namespace {

std::vector<std::string> search_args(const std::vector<std::string>& more, const std::string& evaluations = "24") {
    std::vector<std::string> a = {"optimise",      "--low",     "50",     "--high", "54",
                                  "--evaluations", evaluations, "--seed", "7"};
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

// The real engine behind a script that counts its runs in `count`.
std::string counting_engine(const test::Folder& f) {
    const std::string path = f.path + "/nec2c";
    test::write_file(path, "#!/bin/sh\necho run >> " + f.path + "/count\nexec " LPDA_NEC2C_PROGRAM " \"$@\"\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

std::size_t lines_in(const std::string& path) {
    const std::string text = test::read_file(path);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::size_t files_in(const std::string& folder) {
    std::error_code ec;
    std::size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        ++n;
    return n;
}

TEST(Search, the_same_seed_gives_the_same_report_and_csv_whatever_the_jobs) {
    test::Folder f;
    const test::Result a = test::run_model(search_args({"--jobs", "2", "--csv", f.path + "/a.csv"}));
    const test::Result b = test::run_model(search_args({"--jobs", "5", "--csv", f.path + "/b.csv"}));
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(test::read_file(f.path + "/a.csv"), test::read_file(f.path + "/b.csv"));
    // Every evaluation is a row, the budget spent, and the report names the
    // analyse line that reproduces the best.
    EXPECT_EQ(lines_in(f.path + "/a.csv"), 25u);
    EXPECT_NE(a.out.find("Reproduce: lpda-model analyse --low "), std::string::npos) << a.out;
    // Another seed searches elsewhere.
    const test::Result c = test::run_model(search_args({"--jobs", "5", "--seed", "8", "--csv", f.path + "/c.csv"}));
    EXPECT_NE(test::read_file(f.path + "/a.csv"), test::read_file(f.path + "/c.csv"));
}

TEST(Search, a_second_run_with_the_same_state_does_no_engine_work) {
    test::Folder f;
    const std::string engine = counting_engine(f);
    const std::vector<std::string> args = search_args({"--jobs", "4", "--state", f.path + "/state"});
    const test::Result first = test::run_model(args, {"LPDA_NEC2C=" + engine});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::size_t runs = lines_in(f.path + "/count");
    EXPECT_GT(runs, 10u);
    EXPECT_GE(files_in(f.path + "/state/evaluations"), 8u);
    const test::Result second = test::run_model(args, {"LPDA_NEC2C=" + engine});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(lines_in(f.path + "/count"), runs) << "the second run ran the engine";
    EXPECT_EQ(first.out, second.out);
}

TEST(Search, a_run_killed_part_way_resumes_to_the_uninterrupted_result) {
    test::Folder f;
    const test::Result whole = test::run_model(search_args({"--jobs", "4", "--csv", f.path + "/whole.csv"}),
                                               {"LPDA_NEC2C=" + counting_engine(f)});
    ASSERT_EQ(whole.status, 0) << whole.err;

    const std::string state = f.path + "/state";
    std::vector<std::string> argv_text = {LPDA_MODEL_BINARY};
    for (const std::string& a : search_args({"--jobs", "4", "--state", state, "--csv", f.path + "/resumed.csv"}))
        argv_text.push_back(a);
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ASSERT_EQ(posix_spawn(&pid, LPDA_MODEL_BINARY, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Killed once the first generation is kept, before the search ends.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (files_in(state + "/evaluations") < 8 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the search ended before it was killed";
    EXPECT_FALSE(std::filesystem::exists(f.path + "/resumed.csv"));

    // The resumed run runs the engine only for what the killed one had not kept.
    test::Folder counted;
    const test::Result resumed =
        test::run_model(search_args({"--jobs", "4", "--state", state, "--csv", f.path + "/resumed.csv"}),
                        {"LPDA_NEC2C=" + counting_engine(counted)});
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_LT(lines_in(counted.path + "/count"), lines_in(f.path + "/count"))
        << "the resumed run did the killed run's work again";
    EXPECT_EQ(resumed.out, whole.out);
    EXPECT_EQ(test::read_file(f.path + "/resumed.csv"), test::read_file(f.path + "/whole.csv"));
}

TEST(Search, bad_input_is_one_line_and_status_2_with_nothing_written) {
    test::Folder f;
    const std::string other = f.path + "/other";
    std::filesystem::create_directory(other);
    test::write_file(other + "/options", "lpda-model optimise of another search\n");
    const std::string csv = f.path + "/out.csv", state = f.path + "/state";
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--max-boom", "0.05"}, "--max-boom: no design in the ranges is that short"},
        {{"--max-elements", "2", "--vary", "tau,sigma", "--tau-range", "0.95:0.97"}, "--max-elements: no design"},
        {{"--tau-range", "0.9:0.85"}, "--tau-range: the range 0.9:0.85 is empty"},
        {{"--r0-range", "200:200"}, "--r0-range: the range 200:200 is empty"},
        {{"--max-swr", "0.9"}, "--max-swr: 0.9 is below 1"},
        {{"--vary", "band,color"}, "--vary: 'color' is not one of"},
        {{"--state", other}, "holds a search made by other options"},
    };
    for (const auto& [more, message] : cases) {
        std::vector<std::string> extra = more;
        extra.insert(extra.end(), {"--csv", csv});
        if (std::find(more.begin(), more.end(), "--state") == more.end()) extra.insert(extra.end(), {"--state", state});
        const test::Result r = test::run_model(search_args(extra), {"TMPDIR=" + f.path});
        EXPECT_EQ(r.status, 2) << message << "\n" << r.err;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
        // Nothing written: no CSV, no state folder, the other one untouched.
        EXPECT_EQ(files_in(f.path), 1u) << message;
        EXPECT_EQ(files_in(other), 1u) << message;
        EXPECT_EQ(test::read_file(other + "/options"), "lpda-model optimise of another search\n");
    }
}

// With the feeder uncrossed every design FAILs its checks: none is the
// best, the closest is shown, and the status is 3.
TEST(Search, a_design_that_fails_a_check_is_never_the_best) {
    const test::Result r = test::run_model(search_args({"--jobs", "4", "--uncrossed-feeder"}, "16"));
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.out.find("No design meets the limits; the closest"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Best design"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("FAIL"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace lpda::model
