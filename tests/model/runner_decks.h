// Test support for the runners: a batch of real decks (the 14-30 MHz worked
// example, one frequency each), the figures of their outputs compared with
// the local runner's, the private test services, and an environment
// variable set for one test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "model/engine/engine_run.h"
#include "model/engine/runner.h"
#include "model/nec/nec_output.h"
#include "model_run.h"

namespace lpda::model::test {

inline const std::vector<double> batch_mhz = {14, 22, 30};

// The worked example's deck asking for one frequency alone.
inline std::string deck_at(double mhz) {
    const std::string deck = read_file(std::string(LPDA_ENGINE_OUTPUTS) + "/worked_example.nec");
    const std::size_t fr = deck.find("\nFR ");
    const std::size_t end = deck.find('\n', fr + 1);
    char card[64];
    std::snprintf(card, sizeof card, "\nFR 0 1 0 0 %g 0", mhz);
    return deck.substr(0, fr) + card + deck.substr(end);
}

inline std::vector<EngineTask> worked_example_batch() {
    std::vector<EngineTask> batch;
    for (double mhz : batch_mhz) batch.push_back({deck_at(mhz), 1});
    return batch;
}

// Each output is a whole engine output of its deck's frequency, and its
// figures (feed impedance, pattern) are those of the local runner's.
inline void expect_same_as_local(const std::vector<std::string>& outputs) {
    const std::vector<std::string> local = local_runner(3, false)(worked_example_batch());
    ASSERT_EQ(outputs.size(), local.size());
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        SCOPED_TRACE("deck " + std::to_string(k) + " at " + std::to_string(batch_mhz[k]) + " MHz");
        const std::vector<FrequencyBlock> got = parse_nec_output(outputs[k]);
        const std::vector<FrequencyBlock> want = parse_nec_output(local[k]);
        EXPECT_NO_THROW(check_engine_output(got, {batch_mhz[k]}));
        ASSERT_EQ(got.size(), 1u);
        ASSERT_EQ(want.size(), 1u);
        EXPECT_EQ(got[0].mhz, want[0].mhz);
        EXPECT_EQ(got[0].r, want[0].r);
        EXPECT_EQ(got[0].x, want[0].x);
        ASSERT_EQ(got[0].pattern.size(), want[0].pattern.size());
        for (std::size_t p = 0; p < got[0].pattern.size(); ++p)
            EXPECT_EQ(got[0].pattern[p].total_dbi, want[0].pattern[p].total_dbi) << "pattern point " << p;
    }
}

#ifdef LPDA_SERVICE_POINTER
// The folder of the service that the ctest fixture started, or "" with the
// test skipped when it could not start here (not root).
inline std::string service_folder() {
    const std::string pointer = read_file(LPDA_SERVICE_POINTER);
    return pointer.substr(0, pointer.find('\n'));
}

#define LPDA_SERVICE_OR_SKIP(folder)                                                            \
    const std::string folder = ::lpda::model::test::service_folder();                           \
    if (folder.empty()) FAIL() << "the test service was not started (run these through ctest)"; \
    if (folder.rfind("skip:", 0) == 0) GTEST_SKIP() << folder.substr(6)
#endif

// An environment variable set for one scope, put back at its end.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// How the fake engine fails.
enum class Fault {
    exits,     // exit status 3, its complaint on standard error
    truncates  // a whole run, then its output cut short, and exit status 0
};

// A fake nec2c in `folder`/bin that fails the first `failures` times it
// runs, however many run at once (each failure takes a folder failed-N by
// mkdir, which only one can make), then runs the real engine. Called as
// the runners call it: nec2c -i DECK -o OUTPUT.
inline std::string failing_engine(const std::string& folder, int failures, Fault fault = Fault::exits) {
    const std::string bin = folder + "/bin";
    std::filesystem::create_directories(bin);
    const std::string fail = fault == Fault::exits ? "    echo 'fake engine: this worker fails' >&2\n"
                                                     "    exit 3\n"
                                                   : "    " LPDA_NEC2C_PROGRAM
                                                     " \"$@\" || exit\n"
                                                     "    head -c 3000 \"$4\" >\"$4.cut\" && mv \"$4.cut\" \"$4\"\n"
                                                     "    exit 0\n";
    write_file(bin + "/nec2c",
               "#!/bin/sh\n"
               "i=1\n"
               "while [ $i -le " +
                   std::to_string(failures) +
                   " ]; do\n"
                   "  if mkdir " +
                   folder + "/failed-$i 2>/dev/null; then\n" + fail +
                   "  fi\n"
                   "  i=$((i + 1))\n"
                   "done\n"
                   "exec " LPDA_NEC2C_PROGRAM " \"$@\"\n");
    std::filesystem::permissions(bin + "/nec2c", std::filesystem::perms::owner_all);
    return bin;
}

// How many times the fake engine failed.
inline int failures_seen(const std::string& folder) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("failed-", 0) == 0) ++count;
    return count;
}

// A fake nec2c in `folder`/bin that sleeps for `seconds` (a figure no
// other program here sleeps for, so that its processes can be found).
inline std::string sleeping_engine(const std::string& folder, const std::string& seconds) {
    const std::string bin = folder + "/bin";
    std::filesystem::create_directories(bin);
    write_file(bin + "/nec2c", "#!/bin/sh\nexec sleep " + seconds + "\n");
    std::filesystem::permissions(bin + "/nec2c", std::filesystem::perms::owner_all);
    return bin;
}

// How many processes run `sleep SECONDS`.
inline int sleepers(const std::string& seconds) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string cmdline = read_file(entry.path().string() + "/cmdline");
        if (cmdline == "sleep" + std::string(1, '\0') + seconds + std::string(1, '\0')) ++count;
    }
    return count;
}

// Runs the batch and sends this process SIGINT (Ctrl-C) `after` seconds
// into it; true when the runner ended with Interrupted for it.
inline bool interrupted(const Runner& runner, double after) {
    std::thread signaller([after] {
        std::this_thread::sleep_for(std::chrono::duration<double>(after));
        kill(getpid(), SIGINT);
    });
    bool stopped = false;
    try {
        runner(worked_example_batch());
    } catch (const Interrupted& stop) {
        stopped = stop.signal_number == SIGINT;
    }
    signaller.join();
    return stopped;
}

// Waits up to `seconds` for `done` to hold.
template <typename Condition>
bool within(double seconds, Condition done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

}  // namespace lpda::model::test
