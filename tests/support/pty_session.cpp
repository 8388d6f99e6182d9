// Test support: the pseudo-terminal sessions of pty_session.h.
#include "support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace lpda {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

int ms_left(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

Clock::time_point deadline_after(int ms) { return Clock::now() + std::chrono::milliseconds(ms); }

void set_cloexec(int fd) { fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC); }

std::string env_name(const char* entry) {
    const char* eq = std::strchr(entry, '=');
    return eq ? std::string(entry, static_cast<std::size_t>(eq - entry)) : std::string(entry);
}

std::vector<std::string> child_environment(const std::vector<EnvSetting>& env) {
    // LINES and COLUMNS from the test's own terminal would override the
    // window size for programs that look at them first.
    std::vector<EnvSetting> changes = {{"LINES", std::nullopt}, {"COLUMNS", std::nullopt}, {"TERM", "xterm-256color"}};
    changes.insert(changes.end(), env.begin(), env.end());
    std::vector<std::string> out;
    for (char** e = environ; e && *e; ++e) {
        const std::string name = env_name(*e);
        const bool changed =
            std::any_of(changes.begin(), changes.end(), [&](const EnvSetting& c) { return c.name == name; });
        if (!changed) out.emplace_back(*e);
    }
    // The last change of a name wins.
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        const bool overridden =
            std::any_of(it + 1, changes.end(), [&](const EnvSetting& c) { return c.name == it->name; });
        if (!overridden && it->value) out.push_back(it->name + "=" + *it->value);
    }
    return out;
}

std::vector<char*> c_strings(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Runs in the child between fork and exec: only system calls from here on.
[[noreturn]] void exec_on_slave(int master, int slave, const char* path, char** argv, char** envp) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (slave > 2) close(slave);
    close(master);
    // A test runner may block or ignore signals; the program must start
    // with the defaults a shell would give it.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);
    execve(path, argv, envp);
    const char msg[] = "pty_session: cannot execute the program\r\n";
    ssize_t ignored = write(2, msg, sizeof msg - 1);
    (void)ignored;
    _exit(127);
}

int decode_status(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

void write_answers(PtySession& session) {
    const std::string& answers = terminal_answers(session.screen);
    const auto deadline = deadline_after(1000);
    while (session.answered < answers.size() && ms_left(deadline) > 0) {
        const ssize_t n =
            write(session.master.fd, answers.data() + session.answered, answers.size() - session.answered);
        if (n > 0) {
            session.answered += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{session.master.fd, POLLOUT, 0};
            poll(&p, 1, ms_left(deadline));
        } else {
            break;
        }
    }
    // Answers that cannot be delivered (the program has gone) are dropped.
    session.answered = answers.size();
}

enum class Chunk { data, quiet, ended };

// Waits up to wait_ms for output and takes in one chunk of it. Like a real
// terminal, the session sends the emulator's answers back to the program.
Chunk read_chunk(PtySession& session, int wait_ms) {
    if (session.output_ended) return Chunk::ended;
    pollfd p{session.master.fd, POLLIN, 0};
    const int ready = poll(&p, 1, wait_ms);
    if (ready < 0 && errno != EINTR) fail("poll on the terminal");
    if (ready <= 0) return Chunk::quiet;
    char buf[4096];
    const ssize_t n = read(session.master.fd, buf, sizeof buf);
    if (n > 0) {
        const std::string_view bytes(buf, static_cast<std::size_t>(n));
        session.received.append(bytes);
        feed(session.screen, bytes);
        write_answers(session);
        return Chunk::data;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return Chunk::quiet;
    // EOF, or EIO: every slave descriptor has been closed.
    session.output_ended = true;
    return Chunk::ended;
}

// True once the program has ended; it stays a zombie until reap().
bool child_has_ended(const PtySession& session) {
    if (session.exit_status) return true;
    if (session.child.pid <= 0) return false;
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(session.child.pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        return false;
    }
    return info.si_pid != 0;
}

void reap(PtySession& session) {
    const pid_t pid = session.child.pid;
    // Whatever the program left running in its process group goes with it.
    // While the program is an unreaped zombie its group id cannot be reused.
    kill(-pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    session.child.pid = -1;
    session.exit_status = decode_status(status);
}

}  // namespace

OwnedFd::OwnedFd(OwnedFd&& other) noexcept : fd(other.fd) { other.fd = -1; }

OwnedFd& OwnedFd::operator=(OwnedFd&& other) noexcept {
    if (this != &other) {
        if (fd >= 0) close(fd);
        fd = other.fd;
        other.fd = -1;
    }
    return *this;
}

OwnedFd::~OwnedFd() {
    if (fd >= 0) close(fd);
}

namespace {
void kill_and_reap(pid_t pid) {
    if (pid <= 0) return;
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
}
}  // namespace

OwnedChild::OwnedChild(OwnedChild&& other) noexcept : pid(other.pid) { other.pid = -1; }

OwnedChild& OwnedChild::operator=(OwnedChild&& other) noexcept {
    if (this != &other) {
        kill_and_reap(pid);
        pid = other.pid;
        other.pid = -1;
    }
    return *this;
}

OwnedChild::~OwnedChild() { kill_and_reap(pid); }

PtySession start_session(const std::string& path, const std::vector<std::string>& args, int rows, int cols,
                         const std::vector<EnvSetting>& env) {
    PtySession session;
    session.screen = create_vterm_screen(rows, cols);

    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    int master_fd = -1;
    int slave_fd = -1;
    if (openpty(&master_fd, &slave_fd, nullptr, nullptr, &ws) != 0) fail("openpty");
    session.master = OwnedFd(master_fd);
    const OwnedFd slave(slave_fd);
    set_cloexec(master_fd);
    set_cloexec(slave_fd);

    char name[256];
    if (ptsname_r(master_fd, name, sizeof name) != 0) fail("ptsname_r");
    session.slave_name = name;
    if (tcgetattr(slave_fd, &session.found_settings) != 0) fail("tcgetattr");

    // Everything the child needs is built before fork.
    std::vector<std::string> argv_strings = {path};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<std::string> env_strings = child_environment(env);
    std::vector<char*> argv = c_strings(argv_strings);
    std::vector<char*> envp = c_strings(env_strings);

    const pid_t pid = fork();
    if (pid < 0) fail("fork");
    if (pid == 0) exec_on_slave(master_fd, slave_fd, path.c_str(), argv.data(), envp.data());
    session.child = OwnedChild(pid);

    fcntl(master_fd, F_SETFL, fcntl(master_fd, F_GETFL) | O_NONBLOCK);
    return session;  // the parent's slave descriptor closes here
}

bool send(PtySession& session, std::string_view bytes, int timeout_ms) {
    const auto deadline = deadline_after(timeout_ms);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const int left = ms_left(deadline);
        if (left <= 0) return false;
        pollfd p{session.master.fd, POLLOUT | POLLIN, 0};
        if (poll(&p, 1, left) < 0 && errno != EINTR) fail("poll on the terminal");
        if (p.revents & POLLIN) read_chunk(session, 0);
        if (p.revents & POLLOUT) {
            const ssize_t n = write(session.master.fd, bytes.data() + sent, bytes.size() - sent);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                return false;
            }
        } else if (session.output_ended) {
            return false;
        }
    }
    return true;
}

bool read_until(PtySession& session, const std::function<bool(const VtermScreen&)>& done, int timeout_ms) {
    const auto deadline = deadline_after(timeout_ms);
    for (;;) {
        if (done(session.screen)) return true;
        const int left = ms_left(deadline);
        if (left <= 0) return false;
        if (read_chunk(session, left) == Chunk::ended) return done(session.screen);
    }
}

bool read_until(PtySession& session, std::string_view text, int timeout_ms) {
    const std::string wanted(text);
    return read_until(
        session, [&](const VtermScreen& screen) { return screen_dump(screen).find(wanted) != std::string::npos; },
        timeout_ms);
}

void read_for(PtySession& session, int ms) {
    const auto deadline = deadline_after(ms);
    for (int left = ms_left(deadline); left > 0; left = ms_left(deadline)) {
        if (read_chunk(session, left) == Chunk::ended) return;
    }
}

std::optional<int> read_until_exit(PtySession& session, int timeout_ms) {
    const auto deadline = deadline_after(timeout_ms);
    // Read until the terminal side reports EIO. Should something the program
    // started keep the terminal open, its end is noticed between reads, and
    // what it wrote before ending is all in the buffer already.
    while (!session.output_ended) {
        const int left = ms_left(deadline);
        if (left <= 0) break;
        if (read_chunk(session, std::min(left, 20)) == Chunk::quiet && child_has_ended(session)) {
            while (read_chunk(session, 0) == Chunk::data) {}
            break;
        }
    }
    while (!session.exit_status) {
        if (child_has_ended(session)) {
            reap(session);
            break;
        }
        if (ms_left(deadline) <= 0) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return session.exit_status;
}

bool send_signal(PtySession& session, int sig) {
    if (session.child.pid <= 0) return false;
    return kill(session.child.pid, sig) == 0;
}

void resize(PtySession& session, int rows, int cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    resize(session.screen, rows, cols);
    if (ioctl(session.master.fd, TIOCSWINSZ, &ws) != 0) fail("TIOCSWINSZ");
}

const std::string& received_bytes(const PtySession& session) { return session.received; }

termios found_terminal_settings(const PtySession& session) { return session.found_settings; }

termios terminal_settings(const PtySession& session) {
    // The slave is opened only for the moment of the query: a descriptor
    // kept open here would stop the terminal side from seeing the
    // program's end.
    termios t{};
    const int fd = open(session.slave_name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        const int r = tcgetattr(fd, &t);
        close(fd);
        if (r == 0) return t;
    }
    // Linux passes termios requests on the master through to the slave.
    if (tcgetattr(session.master.fd, &t) == 0) return t;
    fail("tcgetattr on " + session.slave_name);
}

}  // namespace lpda
