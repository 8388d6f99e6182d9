// The design search end to end, on the real engine with a small budget on
// 50-54 MHz (a few elements, quick): the same seed gives the same report
// and CSV whatever the jobs; a second run with the same state folder does no
// engine work; a run killed part way resumes to the uninterrupted result;
// bad input is one line and status 2 with nothing written; a design that
// FAILs a check is never reported as the best.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "model/search/robust.h"
#include "model_run.h"

namespace lpda::model {
namespace {

std::vector<std::string> search_args(const std::vector<std::string>& more, const std::string& evaluations = "24") {
    std::vector<std::string> a = {"optimise",      "--low",     "50",     "--high", "54",
                                  "--evaluations", evaluations, "--seed", "7"};
    a.insert(a.end(), more.begin(), more.end());
    return a;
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

// The rows of the search's CSV below its heading, each split at its commas.
std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
    std::vector<std::vector<std::string>> out;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ',')) fields.push_back(cell);
        out.push_back(fields);
    }
    return out;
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
    const std::string engine = test::counting_engine(f, LPDA_NEC2C_PROGRAM);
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
                                               {"LPDA_NEC2C=" + test::counting_engine(f, LPDA_NEC2C_PROGRAM)});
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
                        {"LPDA_NEC2C=" + test::counting_engine(counted, LPDA_NEC2C_PROGRAM)});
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
        {{"--length-error", "2mm"}, "--length-error and the other errors: only with --robust P"},
        {{"--robust", "95"}, "--robust: name at least one of --length-error"},
        {{"--robust", "0", "--length-error", "2mm"}, "--robust: 0 is no percentile"},
        {{"--robust", "95", "--length-error", "5m"}, "the length error of 5000.0 mm is not less than the shortest"},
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

// With --robust every design is judged over its own trials of the
// builder's errors: the same first generation (the seed decides it) shows a
// worst SWR at the 95th percentile never below the nominal array's, and
// above it for some; the report says how the designs were judged.
TEST(Search, robust_judges_every_design_over_its_own_trials) {
    test::Folder f;
    const std::string plain_csv = f.path + "/plain.csv", robust_csv = f.path + "/robust.csv";
    const test::Result plain = test::run_model(search_args({"--jobs", "4", "--csv", plain_csv}, "8"));
    const test::Result robust =
        test::run_model(search_args({"--jobs", "4", "--csv", robust_csv, "--robust", "95", "--robust-trials", "4",
                                     "--length-error", "15mm", "--position-error", "15mm"},
                                    "8"));
    ASSERT_NE(plain.status, 2) << plain.err;
    ASSERT_NE(robust.status, 2) << robust.err;
    EXPECT_NE(robust.out.find("Robust: every design judged over 4 trials of the builder's errors (length +-15.00 mm, "
                              "position +-15.00 mm): worst SWR at the 95th percentile"),
              std::string::npos)
        << robust.out;
    EXPECT_EQ(plain.out.find("Robust:"), std::string::npos);
    // The CSV's rows: candidate (fields 3 to 8) and worst SWR (field 11).
    const auto a = csv_rows(test::read_file(plain_csv)), b = csv_rows(test::read_file(robust_csv));
    ASSERT_FALSE(a.empty());
    int compared = 0, worse = 0;
    for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k) {
        if (a[k][1] != "0" || b[k][1] != "0" || a[k].size() < 11 || b[k].size() < 11) continue;
        if (a[k][10].empty() || b[k][10].empty()) continue;
        ASSERT_EQ(std::vector<std::string>(a[k].begin() + 2, a[k].begin() + 8),
                  std::vector<std::string>(b[k].begin() + 2, b[k].begin() + 8));
        ++compared;
        EXPECT_GE(std::stod(b[k][10]), std::stod(a[k][10])) << "evaluation " << a[k][0];
        worse += std::stod(b[k][10]) > std::stod(a[k][10]) ? 1 : 0;
    }
    EXPECT_GT(compared, 0);
    EXPECT_GT(worse, 0);
}

// After the population, a small swarm searches a box around its best: a
// fourteenth of each range (the defaults on 50-54 MHz) either side of it.
TEST(Search, the_zoom_searches_a_box_around_the_populations_best) {
    test::Folder f;
    const test::Result r = test::run_model(search_args({"--jobs", "4", "--csv", f.path + "/e.csv"}, "200"));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = csv_rows(test::read_file(f.path + "/e.csv"));
    // The population's best: modelled, no check FAILing, the least worst
    // SWR, the first of equals.
    const std::vector<std::string>* best = nullptr;
    std::size_t zoom = 0;
    for (const auto& row : rows) {
        ASSERT_GE(row.size(), 15u);
        if (row[1] == "zoom") ++zoom;
        if (row[1].find_first_not_of("0123456789") != std::string::npos) continue;
        if (row[14] != "yes" || row[13] == "FAIL") continue;
        if (!best || std::stod(row[10]) < std::stod((*best)[10])) best = &row;
    }
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(zoom, 40u);
    struct Range {
        std::size_t field;
        double low, high, step;
    };
    const Range ranges[] = {
        {2, 42.5, 50, 0.01}, {3, 54, 64.8, 0.01}, {4, 0.8, 0.98, 0.0001}, {5, 0.03, 0.2, 0.0001}, {6, 100, 400, 1}};
    bool moved = false;
    for (const auto& row : rows) {
        if (row[1] != "zoom") continue;
        for (const Range& g : ranges) {
            const double centre = std::stod((*best)[g.field]), v = std::stod(row[g.field]);
            const double half = (g.high - g.low) / 14 + g.step / 2 + 1e-9;
            EXPECT_LE(std::abs(v - centre), half) << "evaluation " << row[0] << " field " << g.field;
            moved = moved || v != centre;
        }
    }
    EXPECT_TRUE(moved);
}

// A design's robust figures: the bad side's percentile of its trials
// (linear between ranks), never better than the nominal array, and a FAIL
// once more trials fail than the percentile leaves out.
TEST(Search, robust_figures_take_the_bad_side_percentile_and_count_the_failures) {
    Figures nominal;
    nominal.modelled = true;
    nominal.worst_swr = 1.5;
    nominal.least_gain_dbi = 6;
    nominal.least_fb_db = 10;
    nominal.level = "ok";
    std::vector<Figures> trials(5, nominal);
    const double swr[] = {1.4, 1.6, 1.8, 2.0, 2.2}, gain[] = {5.5, 5.8, 6.1, 6.2, 6.3}, fb[] = {9, 10, 11, 12, 13};
    for (std::size_t k = 0; k < trials.size(); ++k) {
        trials[k].worst_swr = swr[k];
        trials[k].least_gain_dbi = gain[k];
        trials[k].least_fb_db = fb[k];
    }
    trials[4].fails = true;
    struct Case {
        double percentile, swr, gain, fb;
        bool fails;
    };
    for (const Case& c :
         {Case{75, 2.0, 5.8, 10, false}, Case{10, 1.5, 6, 10, false}, Case{90, 2.12, 5.62, 9.4, true}}) {
        RobustSettings r;
        r.percentile = c.percentile;
        r.trials = 5;
        const Figures f = robust_figures(r, nominal, trials);
        EXPECT_NEAR(f.worst_swr, c.swr, 1e-12) << c.percentile;
        EXPECT_NEAR(f.least_gain_dbi, c.gain, 1e-12) << c.percentile;
        EXPECT_NEAR(f.least_fb_db, c.fb, 1e-12) << c.percentile;
        EXPECT_EQ(f.fails, c.fails) << c.percentile;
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
