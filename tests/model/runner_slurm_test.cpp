// The runner over a Slurm job array, against the private one-node test
// cluster (a ctest fixture starts it): the outputs of a batch of real
// decks, a task that fails and is run again, a cluster that refuses the
// array. Each batch's folder in --workdir is removed at its end.
#include <gtest/gtest.h>

#include <string>

#include <unistd.h>
#include <vector>

#include "model/engine/runner_options.h"
#include "model/engine/slurm_runner.h"
#include "runner_decks.h"

namespace lpda::model::test {
namespace {

struct SlurmRun : ::testing::Test {
    Folder work;    // the test's own files
    Folder shared;  // the --workdir: empty again at the end
    std::optional<ScopedEnv> conf;

    // The cluster's client settings, for sbatch and scancel.
    void use_cluster(const std::string& service) {
        const std::string env = read_file(service + "/env");
        const std::string key = "SLURM_CONF=";
        conf.emplace("SLURM_CONF", env.substr(key.size(), env.find('\n') - key.size()));
        chmod(shared.path.c_str(), 0755);
    }
    void TearDown() override { EXPECT_TRUE(shared.entries().empty()) << "a file was left in the work folder"; }
};

TEST_F(SlurmRun, OutputsOfABatchAreTheLocalRunnersInItsOrder) {
    LPDA_SERVICE_OR_SKIP(service);
    use_cluster(service);
    RunnerOptions options;
    options.runner = "slurm";
    options.workdir = shared.path;
    options.slurm_args = "--partition=test --job-name 'lpda model test'";
    expect_same_as_local(make_runner(options)(worked_example_batch()));
}

// The fake engine (first on the PATH that the tasks inherit) fails the
// first time, by its exit status or by an output cut short: that deck alone
// runs again. Without a retry its task's error
// is the error.
TEST_F(SlurmRun, AFailedTaskIsRunAgainUpToTheRetries) {
    LPDA_SERVICE_OR_SKIP(service);
    use_cluster(service);
    const ScopedEnv path("PATH", work.path + "/bin:" + std::getenv("PATH"));
    for (Fault fault : {Fault::exits, Fault::truncates}) {
        SCOPED_TRACE(fault == Fault::exits ? "an engine that exits with an error" : "an output cut short");
        std::filesystem::remove_all(work.path + "/failed-1");
        failing_engine(work.path, 1, fault);
        expect_same_as_local(slurm_runner({shared.path, {}, 0, 2})(worked_example_batch()));
        EXPECT_EQ(failures_seen(work.path), 1);
    }

    std::filesystem::remove_all(work.path + "/failed-1");
    failing_engine(work.path, 1, Fault::exits);
    try {
        slurm_runner({shared.path, {}, 0, 0})(worked_example_batch());
        FAIL() << "a failed task with no retries left was not reported";
    } catch (const EngineFailed& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("in the Slurm job array after 1 try: fake engine: this worker fails"), std::string::npos)
            << what;
    }
}

// A node without nec2c: the tasks' PATH (sbatch --export) has no engine
// on it. The error names the node and the package, and is not retried.
TEST_F(SlurmRun, ANodeWithoutTheEngineIsNamedWithItsPackage) {
    LPDA_SERVICE_OR_SKIP(service);
    use_cluster(service);
    const std::string bin = work.path + "/bin";
    std::filesystem::create_directories(bin);
    std::filesystem::create_symlink("/usr/bin/hostname", bin + "/hostname");
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    try {
        slurm_runner({shared.path, {"--export=ALL,PATH=" + bin}, 0, 2})(worked_example_batch());
        FAIL() << "a node without the engine was not reported";
    } catch (const EngineMissing& e) {
        EXPECT_EQ(std::string(e.what()), "the NEC-2 engine nec2c is not installed on the node " + std::string(host) +
                                             " (install it there with: apt-get install nec2c)");
    }
}

// A partition with no nodes: Slurm refuses the array, which is one line,
// and nothing is retried.
TEST_F(SlurmRun, AnArrayThatSlurmRefusesIsOneLine) {
    LPDA_SERVICE_OR_SKIP(service);
    use_cluster(service);
    try {
        slurm_runner({shared.path, {"--partition=nowhere"}, 0, 2})(worked_example_batch());
        FAIL() << "a refused array was not reported";
    } catch (const EngineFailed& e) {
        FAIL() << "a refused array was reported as a failed engine: " << e.what();
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.find('\n'), std::string::npos) << what;
        EXPECT_NE(what.find("Slurm did not take the job array"), std::string::npos) << what;
        EXPECT_NE(what.find("Invalid partition name specified"), std::string::npos) << what;
    }
}

// Ctrl-C while the array runs: the runner cancels it, ends sbatch, and
// removes its folder; no task of it is left running.
TEST_F(SlurmRun, CtrlCCancelsTheArray) {
    LPDA_SERVICE_OR_SKIP(service);
    use_cluster(service);
    const std::string seconds = "98.25";
    const ScopedEnv path("PATH", sleeping_engine(work.path, seconds) + ":" + std::getenv("PATH"));
    const StopSignalScope signals;  // the test's own Ctrl-C, as the program's main has it
    EXPECT_TRUE(interrupted(slurm_runner({shared.path, {}, 0, 2}), 4));
    EXPECT_TRUE(within(20, [&] { return sleepers(seconds) == 0; })) << "a task of the array still runs";
}

// The cluster's one node drained for one scope (no task can start on it),
// resumed at its end. The Slurm tests hold a ctest lock on the node, so
// that none runs beside this one.
struct DrainedNode {
    std::string node;
    DrainedNode() {
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        node = host;
        node = node.substr(0, node.find('.'));
        const Result r =
            run("/usr/bin/scontrol", {"update", "nodename=" + node, "state=drain", "reason=lpda-model test"});
        EXPECT_EQ(r.status, 0) << r.err;
    }
    ~DrainedNode() { run("/usr/bin/scontrol", {"update", "nodename=" + node, "state=resume"}); }
    DrainedNode(const DrainedNode&) = delete;
    DrainedNode& operator=(const DrainedNode&) = delete;
};

// A cluster whose nodes are all drained takes the array but can never run
// it: the runner says so in one line and cancels it, rather than wait for
// good.
TEST_F(SlurmRun, AnArrayNoNodeCanRunIsOneLineAndCancelled) {
    LPDA_SERVICE_OR_SKIP(service);
    use_cluster(service);
    const DrainedNode drained;
    try {
        slurm_runner({shared.path, {}, 0, 2})(worked_example_batch());
        FAIL() << "an array that cannot start was not reported";
    } catch (const EngineFailed& e) {
        FAIL() << "an array that cannot start was reported as a failed engine: " << e.what();
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.find('\n'), std::string::npos) << what;
        EXPECT_NE(what.find("Slurm has no node to run the job array on (partition test up drain): "), std::string::npos)
            << what;
    }
    const Result queue = run("/usr/bin/squeue", {"--noheader", "--user=" + std::to_string(getuid())});
    EXPECT_EQ(queue.out, "") << "the array was not cancelled";
}

}  // namespace
}  // namespace lpda::model::test
