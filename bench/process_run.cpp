// One measured run of a child process, started with posix_spawn: the same
// start-up cost for every program measured.
#include "process_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace lpda {

namespace {

// The monotonic clock is not set back or forward when the system time is changed, so differences
// between two readings stay valid.
double now_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Uses the shell's convention: a program ended by signal 11 gives 139.
int decode_status(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Releases the actions on every way out of run_process, including its exceptions. Copying is
// disabled because two owners would destroy the same actions twice.
struct FileActions {
    posix_spawn_file_actions_t actions;
    FileActions() { posix_spawn_file_actions_init(&actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
};

}  // namespace

ProcessRun run_process(const std::vector<std::string>& args, const std::string& input_file, OutputTo to) {
    if (args.empty()) throw std::runtime_error("run_process: no program");
    const std::string& path = args[0];
    FileActions fa;
    posix_spawn_file_actions_addopen(&fa.actions, 0, input_file.c_str(), O_RDONLY, 0);
    int pipe_fds[2] = {-1, -1};
    if (to == OutputTo::pipe) {
        // Close-on-exec keeps the child from holding extra copies of the pipe ends; the dup2 onto
        // descriptor 1 does not carry the flag over, so its standard output stays open.
        if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
        posix_spawn_file_actions_adddup2(&fa.actions, pipe_fds[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&fa.actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&fa.actions, 2, "/dev/null", O_WRONLY, 0);

    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ProcessRun run;
    pid_t pid = -1;
    const double start = now_seconds();
    const int rc = posix_spawn(&pid, path.c_str(), &fa.actions, nullptr, argv.data(), environ);
    // posix_spawn returns the error number itself, so the message is made from rc and not from
    // errno.
    if (rc != 0) {
        if (pipe_fds[0] >= 0) {
            ::close(pipe_fds[0]);
            ::close(pipe_fds[1]);
        }
        throw std::runtime_error("cannot start " + path + ": " + std::strerror(rc));
    }
    // The parent's write end must be closed first, or read would never see the end. Reading comes
    // before waitpid because a child that fills the pipe blocks until someone reads.
    if (to == OutputTo::pipe) {
        ::close(pipe_fds[1]);
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(pipe_fds[0], buf, sizeof buf);
            if (n > 0) run.output.append(buf, static_cast<std::size_t>(n));
            else if (n < 0 && errno == EINTR) continue;
            else break;
        }
        ::close(pipe_fds[0]);
    }
    int status = 0;
    // Waits again when a signal interrupts the call; the clock is read only after the child is
    // reaped.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    run.seconds = now_seconds() - start;
    run.status = decode_status(status);
    return run;
}

}  // namespace lpda
