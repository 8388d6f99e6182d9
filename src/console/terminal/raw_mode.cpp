// termios: raw mode and the settings it replaced.
#include "console/terminal/raw_mode.h"

#include <termios.h>

namespace lpda {

namespace {

// Process-wide: a signal handler puts the saved settings back.
termios saved_settings{};
termios raw_settings{};
int raw_fd = -1;  // the terminal whose settings were changed

}  // namespace

bool enter_raw_mode(int fd) {
    if (tcgetattr(fd, &saved_settings) != 0) return false;
    termios raw = saved_settings;
    // Every key reaches the editor as its code: no signal keys, no flow
    // control, no line discipline, no CR/LF translation, no echo.
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // TCSANOW keeps the keys typed ahead.
    if (tcsetattr(fd, TCSANOW, &raw) != 0) return false;
    raw_settings = raw;
    raw_fd = fd;
    return true;
}

bool enter_key_mode(int fd) {
    if (raw_fd >= 0 || tcgetattr(fd, &saved_settings) != 0) return false;
    termios keys = saved_settings;
    keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &keys) != 0) return false;
    raw_settings = keys;
    raw_fd = fd;
    return true;
}

void leave_raw_mode() {
    if (raw_fd < 0) return;
    tcsetattr(raw_fd, TCSADRAIN, &saved_settings);
    raw_fd = -1;
}

void leave_raw_mode_signal_safe() {
    if (raw_fd >= 0) tcsetattr(raw_fd, TCSADRAIN, &saved_settings);
}

void enter_raw_mode_signal_safe() {
    if (raw_fd >= 0) tcsetattr(raw_fd, TCSANOW, &raw_settings);
}

}  // namespace lpda
