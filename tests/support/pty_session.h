// Test support: runs a program on a new pseudo-terminal whose output goes
// into an emulator screen of the same size, so that tests see what a user
// at a real terminal would see. Every wait is bounded in time, and a
// session that is dropped kills whatever it started.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/vterm_screen.h"

namespace lpda {

// One change to the environment the program starts with. A value of
// std::nullopt removes the variable.
struct EnvSetting {
    std::string name;
    std::optional<std::string> value;
};

// A file descriptor that closes itself.
struct OwnedFd {
    int fd = -1;
    OwnedFd() = default;
    explicit OwnedFd(int f) : fd(f) {}
    OwnedFd(OwnedFd&& other) noexcept;
    OwnedFd& operator=(OwnedFd&& other) noexcept;
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    ~OwnedFd();
};

// A child process that is killed (with its process group) and reaped when
// dropped unless it has been reaped already.
struct OwnedChild {
    pid_t pid = -1;
    OwnedChild() = default;
    explicit OwnedChild(pid_t p) : pid(p) {}
    OwnedChild(OwnedChild&& other) noexcept;
    OwnedChild& operator=(OwnedChild&& other) noexcept;
    OwnedChild(const OwnedChild&) = delete;
    OwnedChild& operator=(const OwnedChild&) = delete;
    ~OwnedChild();
};

struct PtySession {
    OwnedFd master;            // non-blocking
    OwnedChild child;          // declared after `master`: killed before it closes
    std::string slave_name;    // e.g. /dev/pts/3
    termios found_settings{};  // the slave's settings before the program ran
    VtermScreen screen;
    std::string received;       // every byte the program wrote, unchanged
    std::size_t answered = 0;   // how much of the terminal's answers went back
    bool output_ended = false;  // the terminal side read EOF/EIO
    std::optional<int> exit_status;
};

// Starts `path` (no PATH search) with arguments `args` (argv[0] is `path`)
// on a rows x cols terminal, size set before the program starts. Its
// environment is the test's own with TERM=xterm-256color and LINES/COLUMNS
// removed, then `env` applied. Throws std::runtime_error when the terminal
// or the process cannot be made; a program that cannot be executed ends
// with status 127.
PtySession start_session(const std::string& path, const std::vector<std::string>& args, int rows, int cols,
                         const std::vector<EnvSetting>& env = {});

// Types bytes at the terminal. Output that arrives meanwhile is taken in, so
// a program that writes while the test types cannot block the test. False
// when the bytes could not all be written within timeout_ms.
bool send(PtySession& session, std::string_view bytes, int timeout_ms = 2000);

// Takes in output until `done` holds for the screen (checked before
// reading and after every chunk). False on timeout or when the program's
// output ended without it holding.
bool read_until(PtySession& session, const std::function<bool(const VtermScreen&)>& done, int timeout_ms = 5000);
// The same, waiting for `text` to appear within one row of the screen.
bool read_until(PtySession& session, std::string_view text, int timeout_ms = 5000);

// Takes in whatever output arrives during `ms` milliseconds.
void read_for(PtySession& session, int ms);

// Takes in the rest of the output until the program ends, then reaps it.
// Returns its exit code, or 128 + signal number when a signal ended it;
// std::nullopt when it did not end within timeout_ms (it keeps running
// until the session is dropped).
std::optional<int> read_until_exit(PtySession& session, int timeout_ms = 5000);

// False when the program has been reaped already or the signal fails.
bool send_signal(PtySession& session, int sig);

// Changes the terminal size: the kernel sends SIGWINCH to the program, and
// the emulator screen takes the new size.
void resize(PtySession& session, int rows, int cols);

const std::string& received_bytes(const PtySession& session);

// The terminal settings before the program ran, and as they are now (also
// after the program has ended: what it left behind).
termios found_terminal_settings(const PtySession& session);
termios terminal_settings(const PtySession& session);

}  // namespace lpda
