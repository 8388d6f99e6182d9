// Output that cannot be written: a reader that has gone ends the run at once,
// as a closed pipe ends a filter; any other failed write lets the run go on
// and is reported at its end, with its own exit status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/pty_session.h"

namespace lpda {
namespace {

// A file of the test's own, removed at the end.
struct InputFile {
    std::string path;
    explicit InputFile(const std::string& content) {
        char name[] = "/tmp/lpda_output_XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd >= 0) {
            (void)!::write(fd, content.data(), content.size());
            ::close(fd);
        }
        path = name;
    }
    ~InputFile() { ::unlink(path.c_str()); }
};

// The program with standard input from `input`, standard output to `out_fd`
// and standard error into a pipe, whose read end is given back.
pid_t start_program(const std::string& input, int out_fd, int& err_read) {
    int err[2];
    if (::pipe2(err, O_CLOEXEC) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open(input.c_str(), O_RDONLY);
        ::dup2(in, 0);
        ::dup2(out_fd, 1);
        ::dup2(err[1], 2);
        ::signal(SIGPIPE, SIG_DFL);
        ::execl(LPDA_BINARY, LPDA_BINARY, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(err[1]);
    err_read = err[0];
    return pid;
}

std::string read_all(int fd) {
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) != 0;) {
        if (n > 0) text.append(buf, static_cast<std::size_t>(n));
        else if (errno != EINTR) break;
    }
    return text;
}

// Waits at most `ms` for the program to end; kills it when it does not.
std::optional<int> wait_status(pid_t pid, int ms) {
    for (int waited = 0; waited < ms; waited += 5) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return std::nullopt;
}

TEST(OutputFailure, a_full_disk_lets_the_run_end_as_it_would_and_is_reported_with_status_1) {
    const InputFile input("14\n30\n\n\n\x03");
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    int err = -1;
    const pid_t pid = start_program(input.path, full, err);
    ::close(full);
    ASSERT_GT(pid, 0);
    const std::string errors = read_all(err);
    ::close(err);
    const std::optional<int> status = wait_status(pid, 5000);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << "status " << *status;
    EXPECT_EQ(errors, "lpda: standard output: No space left on device\n");
}

TEST(OutputFailure, a_reader_that_has_gone_ends_the_run_at_once_and_quietly_by_sigpipe) {
    // Far more schedules than the reader takes: the run would print them all
    // into the closed pipe.
    const InputFile input("14\n30\n\n\n" + std::string(200000, '\n'));
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);  // the program holds no read end
    int err = -1;
    const pid_t pid = start_program(input.path, out[1], err);
    ::close(out[1]);
    ASSERT_GT(pid, 0);
    char head[100];
    std::size_t got = 0;
    for (ssize_t n = 1; got < sizeof head && n > 0; got += n > 0 ? static_cast<std::size_t>(n) : 0)
        n = ::read(out[0], head + got, sizeof head - got);
    ASSERT_EQ(got, sizeof head);
    ::close(out[0]);  // the reader goes, as head -c 100 does
    const std::optional<int> status = wait_status(pid, 5000);
    const std::string errors = read_all(err);
    ::close(err);
    ASSERT_TRUE(status.has_value()) << "the run went on after its reader had gone";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGPIPE) << "status " << *status;
    EXPECT_EQ(errors, "");
}

bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag;
}

TEST(OutputFailure, a_reader_that_has_gone_while_keys_come_from_the_terminal_puts_the_terminal_back) {
    PtySession s = start_session(
        "/bin/bash", {"-c", "\"$0\" | head -c 100 >/dev/null; echo \"ended ${PIPESTATUS[0]}\"", LPDA_BINARY}, 25, 80);
    read_for(s, 100);
    ASSERT_TRUE(send(s, "14\r30\r\r\r"));
    for (int i = 0; i < 20 && !read_until(s, "ended", 100); ++i) ASSERT_TRUE(send(s, "\r"));
    EXPECT_TRUE(read_until(s, "ended 141"));
    EXPECT_TRUE(same_settings(terminal_settings(s), found_terminal_settings(s)));
}

}  // namespace
}  // namespace lpda
