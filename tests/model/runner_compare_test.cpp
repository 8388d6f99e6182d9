// One small search run through every runner: this machine's processes one
// at a time and four at once, GNU parallel over the private test sshd, and a
// Slurm job array on the private one-node cluster (ctest fixtures start
// both). The report and the CSV of every evaluation must be the local run's
// byte for byte: the evaluations are ordered by the search, never by where
// or how fast their decks ran.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model_run.h"

namespace lpda::model::test {
namespace {

// The folder of a service that its ctest fixture started (or "skip: WHY").
std::string service_at(const char* pointer) {
    const std::string text = read_file(pointer);
    return text.substr(0, text.find('\n'));
}

// A search small in time: an 8-point sweep of 50 to 54 MHz, a population of
// eight and four polish steps, each polish step a batch of its own. Eight
// points are two decks of four where the jobs are more than one, one deck
// with one job: the split differs between the runs as well.
std::vector<std::string> search_args(const std::string& csv, const std::vector<std::string>& runner) {
    std::vector<std::string> a = {"optimise", "--low",         "50", "--high", "54",          "--points",
                                  "8",        "--evaluations", "12", "--seed", "3",           "--csv",
                                  csv,        "--max-boom",    "2m", "--vary", "tau,sigma,r0"};
    a.insert(a.end(), runner.begin(), runner.end());
    return a;
}

struct RunnerRun {
    std::string name;
    std::vector<std::string> runner;
    std::vector<std::string> env;
};

TEST(RunnersCompared, EveryRunnerGivesTheLocalReportAndCsvByteForByte) {
    const std::string sshd = service_at(LPDA_SSHD_POINTER), slurm = service_at(LPDA_SLURM_POINTER);
    ASSERT_FALSE(sshd.empty() || slurm.empty()) << "the test services were not started (run this through ctest)";
    if (sshd.rfind("skip:", 0) == 0) GTEST_SKIP() << sshd.substr(6);
    if (slurm.rfind("skip:", 0) == 0) GTEST_SKIP() << slurm.substr(6);
    Folder work, shared;
    chmod(shared.path.c_str(), 0755);  // the cluster's tasks write there
    const std::string env = read_file(slurm + "/env");
    const std::string conf = env.substr(0, env.find('\n'));  // SLURM_CONF=...

    const std::vector<RunnerRun> runs = {
        {"local, one job", {"--jobs", "1"}, {}},
        {"local, four jobs", {"--jobs", "4"}, {}},
        {"GNU parallel over ssh", {"--runner", "parallel", "--hosts", sshd + "/sshloginfile"}, {}},
        {"a Slurm job array",
         {"--runner", "slurm", "--workdir", shared.path, "--slurm-args", "--partition=test"},
         {conf}},
    };
    std::string report, csv;
    for (const RunnerRun& r : runs) {
        SCOPED_TRACE(r.name);
        const std::string file = work.path + "/" + std::to_string(&r - runs.data()) + ".csv";
        const Result got = run_model(search_args(file, r.runner), r.env);
        ASSERT_EQ(got.status, 0) << got.err;
        ASSERT_NE(got.out.find("Reproduce: lpda-model analyse"), std::string::npos) << got.out;
        if (report.empty()) {
            report = got.out;
            csv = read_file(file);
            ASSERT_GT(std::count(csv.begin(), csv.end(), '\n'), 12) << csv;
            continue;
        }
        EXPECT_EQ(got.out, report);
        EXPECT_EQ(read_file(file), csv);
    }
    EXPECT_TRUE(shared.entries().empty()) << "a file was left in the Slurm work folder";
}

}  // namespace
}  // namespace lpda::model::test
