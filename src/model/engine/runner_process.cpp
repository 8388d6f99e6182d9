// The helper programs run with posix_spawn from an argument vector, in a
// process group of their own, and watched with waitpid, so that Ctrl-C can
// end them and everything they started here before the folder is removed.
#include "model/engine/runner_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "model/engine/engine_run.h"

// Starts a helper program in its own process group, polls it until it ends, and supplies the
// folder, file and text helpers used around such a run. run_program sends the output to files,
// then loops over the watch callback, the clean-up time limit, a stop signal and the program's
// exit, in that order. The group is killed before its leader is reaped, because the unreaped
// leader keeps the group's id from being reused. A PrivateFolder that holds the output files must
// outlive both the run and the reading of them.
extern char** environ;

namespace lpda::model::runner_detail {

namespace {

void pause_ms(long ms) {
    const timespec pause{0, ms * 1000 * 1000};
    nanosleep(&pause, nullptr);
}

// Ends the group: SIGTERM, the grace period for it to go, SIGKILL for what
// is left, then reaps the leader.
void end_group(pid_t pid) {
    // A negative pid addresses the whole group, so children of the program get the signal too.
    kill(-pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(engine_grace_seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        siginfo_t info{};
        // WNOWAIT leaves an ended leader unreaped, so the group's id stays valid for the SIGKILL
        // below. With WNOHANG waitid also returns 0 when nothing has ended; si_pid, zeroed each
        // round, tells the two apart.
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) break;
        pause_ms(10);
    }
    // Sent even when the leader ended in time, since its children may have outlived it.
    kill(-pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
}

}  // namespace

PrivateFolder::PrivateFolder(const std::string& parent, const std::string& prefix) {
    std::string pattern = parent + "/" + prefix + "XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer with a closing
    // null.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data()))
        throw std::runtime_error("cannot make a folder in " + parent + ": " + std::strerror(errno));
    path = name.data();
}

PrivateFolder::~PrivateFolder() {
    // The error_code form does not throw on a failed removal; an exception leaving a destructor
    // would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string temporary_base() {
    const char* base = std::getenv("TMPDIR");
    return base && *base ? base : "/tmp";
}

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_text(const std::string& path, const std::string& text, unsigned mode) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
    bool ok = fd >= 0;
    std::size_t done = 0;
    while (ok && done < text.size()) {
        // write may take only part of the text; the loop goes on from `done`, and an interrupted
        // call is repeated.
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    // Kept before close, which may change errno.
    const int error = errno;
    if (fd >= 0 && close(fd) != 0) ok = false;
    if (!ok) throw std::runtime_error("cannot write " + path + ": " + std::strerror(error));
}

int run_program(const ProgramRun& run, const std::function<void()>& on_stop, long* started_pid,
                const std::function<void()>& watch, double watch_seconds) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries out the actions in the order they were added, so relative output paths are
    // resolved inside run.folder.
    if (!run.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, run.folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, run.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // One file for both: one open file, so that neither writes over the other.
    if (run.stderr_path == run.stdout_path) posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else posix_spawn_file_actions_addopen(&actions, 2, run.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // A group of its own: Ctrl-C at the terminal reaches only this program,
    // which ends the group, and with it every ssh or sbatch it started.
    posix_spawnattr_t attributes;
    own_group_attributes(attributes, {SIGINT, SIGTERM, SIGHUP, SIGPIPE});
    // posix_spawn wants non-const pointers, so argv points into this copy, which must not change
    // before the spawn.
    std::vector<std::string> args = run.argv;
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // args[0] must be a path, as posix_spawn does not search PATH. It returns the error number
    // itself, which is why strerror gets `spawned` and not errno.
    const int spawned = posix_spawn(&pid, args.at(0).c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(spawned));
    if (started_pid) *started_pid = static_cast<long>(pid);
    const auto started = std::chrono::steady_clock::now();
    auto next_watch = started + std::chrono::duration<double>(watch_seconds);
    for (;;) {
        if (watch && std::chrono::steady_clock::now() >= next_watch) {
            try {
                watch();
            } catch (...) {
                end_group(pid);
                throw;
            }
            // Counted from the end of the call, so a slow watch is not called again at once.
            next_watch = std::chrono::steady_clock::now() + std::chrono::duration<double>(watch_seconds);
        }
        if (run.cleanup_seconds > 0 &&
            std::chrono::steady_clock::now() - started > std::chrono::duration<double>(run.cleanup_seconds)) {
            end_group(pid);
            return -1;
        }
        // A clean-up run skips this test: it is started after a stop, and a signal still reported
        // would end it at once. Otherwise on_stop comes first, while the program is still running.
        if (const int sig = StopSignalScope::arrived(); sig != 0 && run.cleanup_seconds <= 0) {
            if (on_stop) on_stop();
            end_group(pid);
            throw Interrupted(sig);
        }
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) {
            // Whatever it left behind in its group goes with it, while the
            // unreaped leader still holds the group's id.
            kill(-pid, SIGKILL);
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
            return status;
        }
        pause_ms(20);
    }
}

std::string last_line(const std::string& text) {
    const std::size_t end = text.find_last_not_of(" \t\r\n");
    if (end == std::string::npos) return "";
    // Searching back from the last visible character skips trailing blank lines: "a\n b \n\n"
    // gives "b".
    const std::size_t after = text.rfind('\n', end);
    const std::size_t begin = after == std::string::npos ? 0 : after + 1;
    const std::string line = text.substr(begin, end + 1 - begin);
    return line.substr(line.find_first_not_of(" \t"));
}

// rfind from position 0 tests only the start of the line. An empty or unreadable file gives "" and
// so counts as not whole.
bool engine_output_complete(const std::string& output) { return last_line(output).rfind("TOTAL RUN TIME", 0) == 0; }

std::string status_text(int status) {
    // The wait status is encoded, not the exit code itself: on Linux 256 reads as "exit status 1",
    // and 9 as killed by signal 9.
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "killed by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    return "ended abnormally";
}

}  // namespace lpda::model::runner_detail
