// The runner over GNU parallel and ssh, against the private test sshd on
// 127.0.0.1 (a ctest fixture starts it): the outputs of a batch of real
// decks, a worker that fails and is retried, a worker that cannot be
// reached. Nothing may be left behind, here or in the worker's home.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "model/engine/parallel_runner.h"
#include "model/engine/runner_options.h"
#include "model/engine/runner_process.h"
#include "runner_decks.h"

namespace lpda::model::test {
namespace {

using ::lpda::model::find_on_path;

// What GNU parallel left under a worker's home: every file and folder but
// its own .parallel/tmp, where the work folders are made.
std::vector<std::string> left_under(const std::string& home) {
    std::vector<std::string> left;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home, error)) {
        const std::string path = entry.path().string();
        if (path != home + "/.parallel" && path != home + "/.parallel/tmp") left.push_back(path);
    }
    return left;
}

std::string service_env(const std::string& folder, const std::string& name) {
    const std::string env = read_file(folder + "/env");
    const std::size_t at = env.find(name + "=");
    std::string value = env.substr(at + name.size() + 1, env.find('\n', at) - at - name.size() - 1);
    if (value.size() >= 2 && value.front() == '\'') value = value.substr(1, value.size() - 2);
    return value;
}

// A login line to the test sshd whose logins start in a home of the
// test's own (so that what GNU parallel leaves in the worker's home is the
// test's alone, whatever runs beside it), with `bin` first on their PATH:
// an ssh wrapper that puts the settings before the remote command, which
// follows the destination (after "--" when GNU parallel runs a job; the
// transfers' rsync has none).
std::string private_login(const std::string& service, const std::string& home, const std::string& bin,
                          bool bin_alone = false, int slots = 2) {
    std::filesystem::create_directories(home);
    const std::string wrapper = home + "-ssh";
    const std::string login = service_env(service, "SSHD_LOGIN");
    const std::string settings =
        "cd " + home + " || exit 1; export HOME=" + home + " PATH=" + bin + (bin_alone ? ";" : ":$PATH;");
    std::string script = "#!/bin/bash\n";
    script += "out=()\n";
    script += "while [ $# -gt 0 ]; do\n";
    script += "  out+=(\"$1\")\n";
    script += "  shift\n";
    script += "  if [ \"${out[-1]}\" = " + login + " ] || [ \"${out[-1]}\" = 127.0.0.1 ]; then\n";
    script += "    if [ \"${1:-}\" = -- ]; then out+=(--); shift; fi\n";
    script += "    out+=('" + settings + "')\n";
    script += "    out+=(\"$@\")\n";
    script += "    break\n";
    script += "  fi\n";
    script += "done\n";
    script += "exec " + service_env(service, "SSHD_SSH") + " \"${out[@]}\"\n";
    write_file(wrapper, script);
    std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
    return std::to_string(slots) + "/" + wrapper + " " + login + "\n";
}

struct ParallelRun : ::testing::Test {
    Folder work;  // the test's own files; the worker's home in work/home
    Folder tmp;   // TMPDIR for the runner: empty again at the end
    ScopedEnv tmpdir{"TMPDIR", tmp.path};
    std::string worker_home = work.path + "/home";

    void TearDown() override {
        EXPECT_TRUE(tmp.entries().empty()) << "a file was left in TMPDIR";
        for (const std::string& file : left_under(worker_home)) ADD_FAILURE() << "left on the worker: " << file;
    }
};

TEST_F(ParallelRun, OutputsOfABatchAreTheLocalRunnersInItsOrder) {
    LPDA_SERVICE_OR_SKIP(service);
    RunnerOptions options;
    options.runner = "parallel";
    options.hosts = service + "/sshloginfile";
    expect_same_as_local(make_runner(options)(worked_example_batch()));
}

// The fake engine on the worker fails the first time it runs, by its exit
// status or by an output cut short; the deck it failed is sent again, and
// the batch comes back whole. Without a retry the failure is the error,
// with the worker and the engine's complaint.
TEST_F(ParallelRun, AFailedDeckIsSentAgainUpToTheRetries) {
    LPDA_SERVICE_OR_SKIP(service);
    const std::string hosts = work.path + "/hosts";
    for (Fault fault : {Fault::exits, Fault::truncates}) {
        SCOPED_TRACE(fault == Fault::exits ? "an engine that exits with an error" : "an output cut short");
        std::filesystem::remove_all(work.path + "/failed-1");
        write_file(hosts, "# the test worker, with an engine that fails once\n" +
                              private_login(service, worker_home, failing_engine(work.path, 1, fault)));
        expect_same_as_local(parallel_runner({hosts, 0, 2})(worked_example_batch()));
        EXPECT_EQ(failures_seen(work.path), 1);
    }

    std::filesystem::remove_all(work.path + "/failed-1");
    failing_engine(work.path, 1, Fault::exits);
    try {
        parallel_runner({hosts, 0, 0})(worked_example_batch());
        FAIL() << "a failed deck with no retries left was not reported";
    } catch (const EngineFailed& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("on the worker " + service_env(service, "SSHD_LOGIN")), std::string::npos) << what;
        EXPECT_NE(what.find("exit status 3: fake engine: this worker fails"), std::string::npos) << what;
        EXPECT_NE(what.find("after 1 try"), std::string::npos) << what;
    }
}

// A worker without nec2c (its PATH has only what GNU parallel's own
// commands and the transfers need): the error names the worker and the
// package, and is not retried.
TEST_F(ParallelRun, AWorkerWithoutTheEngineIsNamedWithItsPackage) {
    LPDA_SERVICE_OR_SKIP(service);
    const std::string bin = work.path + "/bin";
    std::filesystem::create_directories(bin);
    for (const char* tool : {"perl", "rsync", "sh", "bash", "mkdir", "rm", "rmdir"})
        std::filesystem::create_symlink(find_on_path(tool), bin + "/" + tool);
    const std::string hosts = work.path + "/hosts";
    write_file(hosts, private_login(service, worker_home, bin, true));
    try {
        parallel_runner({hosts, 0, 2})(worked_example_batch());
        FAIL() << "a worker without the engine was not reported";
    } catch (const EngineMissing& e) {
        EXPECT_EQ(std::string(e.what()), "the NEC-2 engine nec2c is not installed on the worker " +
                                             service_env(service, "SSHD_LOGIN") +
                                             " (install it there with: apt-get install nec2c)");
    }
}

// A worker that fails every time is given up after the retries.
TEST_F(ParallelRun, AWorkerThatAlwaysFailsIsReportedAfterItsRetries) {
    LPDA_SERVICE_OR_SKIP(service);
    const std::string hosts = work.path + "/hosts";
    write_file(hosts, private_login(service, worker_home, failing_engine(work.path, 1000)));
    EXPECT_THROW(parallel_runner({hosts, 0, 1})(worked_example_batch()), EngineFailed);
    // Every deck twice: the first round and one retry, and no more.
    EXPECT_EQ(failures_seen(work.path), 2 * static_cast<int>(batch_mhz.size()));
}

// The test sshd's own ssh command on a port where nothing listens (port 1
// needs root to listen on, and no test server uses it).
std::string unreachable_login(const std::string& service, int slots = 1) {
    std::string ssh = service_env(service, "SSHD_SSH");
    const std::string port = "-p " + service_env(service, "SSHD_PORT");
    ssh.replace(ssh.find(port), port.size(), "-p 1");
    return std::to_string(slots) + "/" + ssh + " " + service_env(service, "SSHD_LOGIN") + "\n";
}

// No sshd on the port: one line that names the worker and what ssh said,
// without the retries (which cannot bring it up).
TEST_F(ParallelRun, AnUnreachableWorkerIsOneLine) {
    LPDA_SERVICE_OR_SKIP(service);
    const std::string hosts = work.path + "/hosts";
    write_file(hosts, unreachable_login(service));
    try {
        parallel_runner({hosts, 0, 2})(worked_example_batch());
        FAIL() << "an unreachable worker was not reported";
    } catch (const EngineFailed& e) {
        FAIL() << "an unreachable worker was reported as a failed engine: " << e.what();
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.find('\n'), std::string::npos) << what;
        EXPECT_NE(what.find("cannot reach the worker " + service_env(service, "SSHD_LOGIN") + ": ssh: "),
                  std::string::npos)
            << what;
        EXPECT_NE(what.find("Connection refused"), std::string::npos) << what;
    }
}

// One worker down and one up: the decks that went to the one that is down
// are sent again to the other alone, and the batch comes back whole.
TEST_F(ParallelRun, TheDecksOfAnUnreachableWorkerGoToTheOthers) {
    LPDA_SERVICE_OR_SKIP(service);
    const std::string hosts = work.path + "/hosts";
    // The one that is up takes one deck at a time, so that the one that is
    // down, failing at once, takes the others in every round it is in.
    write_file(hosts, "# one down, one up\n" + unreachable_login(service, 2) +
                          private_login(service, worker_home, work.path + "/bin", false, 1));
    // One retry: enough only if the second round leaves the unreachable
    // worker out.
    expect_same_as_local(parallel_runner({hosts, 0, 1})(worked_example_batch()));
}

// Ctrl-C while the engines run on the worker: the runner ends GNU parallel
// and its ssh processes, and with them the engines on the worker.
TEST_F(ParallelRun, CtrlCEndsTheRunHereAndOnTheWorker) {
    LPDA_SERVICE_OR_SKIP(service);
    const std::string hosts = work.path + "/hosts";
    const std::string seconds = "97.25";
    write_file(hosts, private_login(service, worker_home, sleeping_engine(work.path, seconds)));
    const StopSignalScope signals;  // the test's own Ctrl-C, as the program's main has it
    EXPECT_TRUE(interrupted(parallel_runner({hosts, 0, 2}), 4));
    EXPECT_TRUE(within(10, [&] { return sleepers(seconds) == 0; })) << "an engine still runs on the worker";
}

}  // namespace
}  // namespace lpda::model::test
