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
#include "runner_decks.h"

namespace lpda::model::test {
namespace {

// The worker's folder for GNU parallel's --workdir ... folders: this
// machine's home.
std::string worker_folders() {
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.parallel/tmp";
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    return names;
}

// Entries of a folder that are not in `before`.
std::vector<std::string> new_entries(const std::string& folder, const std::vector<std::string>& before) {
    std::vector<std::string> fresh;
    for (const std::string& name : names_in(folder))
        if (std::find(before.begin(), before.end(), name) == before.end()) fresh.push_back(name);
    return fresh;
}

std::string service_env(const std::string& folder, const std::string& name) {
    const std::string env = read_file(folder + "/env");
    const std::size_t at = env.find(name + "=");
    std::string value = env.substr(at + name.size() + 1, env.find('\n', at) - at - name.size() - 1);
    if (value.size() >= 2 && value.front() == '\'') value = value.substr(1, value.size() - 2);
    return value;
}

// A login line whose ssh command puts `bin` first on the remote PATH: a
// wrapper that adds the setting before the remote command (GNU parallel
// passes it after "--").
std::string login_with_path(const std::string& service, const std::string& folder, const std::string& bin) {
    const std::string wrapper = folder + "/ssh-with-path";
    write_file(wrapper,
               "#!/bin/bash\n"
               "out=()\n"
               "while [ $# -gt 0 ]; do\n"
               "  out+=(\"$1\")\n"
               "  if [ \"$1\" = -- ]; then out+=('PATH=" +
                   bin +
                   ":$PATH; export PATH;'); fi\n"
                   "  shift\n"
                   "done\n"
                   "exec " +
                   service_env(service, "SSHD_SSH") + " \"${out[@]}\"\n");
    std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
    return "2/" + wrapper + " " + service_env(service, "SSHD_LOGIN") + "\n";
}

struct ParallelRun : ::testing::Test {
    Folder work;  // the test's own files
    Folder tmp;   // TMPDIR for the runner: empty again at the end
    ScopedEnv tmpdir{"TMPDIR", tmp.path};
    std::vector<std::string> worker_before = names_in(worker_folders());

    void TearDown() override {
        EXPECT_TRUE(tmp.entries().empty()) << "a file was left in TMPDIR";
        EXPECT_TRUE(new_entries(worker_folders(), worker_before).empty())
            << "a work folder was left in the worker's " << worker_folders();
    }
};

TEST_F(ParallelRun, OutputsOfABatchAreTheLocalRunnersInItsOrder) {
    LPDA_SERVICE_OR_SKIP(service);
    RunnerOptions options;
    options.runner = "parallel";
    options.hosts = service + "/sshloginfile";
    expect_same_as_local(make_runner(options)(worked_example_batch()));
}

// The fake engine on the worker fails the first time it runs; the deck it
// failed is sent again, and the batch comes back whole. Without a retry the
// failure is the error, with the worker and the engine's complaint.
TEST_F(ParallelRun, AFailedDeckIsSentAgainUpToTheRetries) {
    LPDA_SERVICE_OR_SKIP(service);
    const std::string hosts = work.path + "/hosts";
    write_file(hosts, "# the test worker, with an engine that fails once\n" +
                          login_with_path(service, work.path, failing_engine(work.path, 1)));
    expect_same_as_local(parallel_runner({hosts, 0, 2})(worked_example_batch()));
    EXPECT_EQ(failures_seen(work.path), 1);

    std::filesystem::remove_all(work.path + "/failed-1");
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

// A worker that fails every time is given up after the retries.
TEST_F(ParallelRun, AWorkerThatAlwaysFailsIsReportedAfterItsRetries) {
    LPDA_SERVICE_OR_SKIP(service);
    const std::string hosts = work.path + "/hosts";
    write_file(hosts, login_with_path(service, work.path, failing_engine(work.path, 1000)));
    EXPECT_THROW(parallel_runner({hosts, 0, 1})(worked_example_batch()), EngineFailed);
    // Every deck twice: the first round and one retry, and no more.
    EXPECT_EQ(failures_seen(work.path), 2 * static_cast<int>(batch_mhz.size()));
}

// No sshd on the port: one line that names the worker and what ssh said,
// without the retries (which cannot bring it up).
TEST_F(ParallelRun, AnUnreachableWorkerIsOneLine) {
    LPDA_SERVICE_OR_SKIP(service);
    const std::string hosts = work.path + "/hosts";
    // The test sshd's own options, on a port where nothing listens (port 1
    // needs root to listen on, and no test server uses it).
    std::string ssh = service_env(service, "SSHD_SSH");
    const std::string port = "-p " + service_env(service, "SSHD_PORT");
    ssh.replace(ssh.find(port), port.size(), "-p 1");
    write_file(hosts, "1/" + ssh + " " + service_env(service, "SSHD_LOGIN") + "\n");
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

}  // namespace
}  // namespace lpda::model::test
