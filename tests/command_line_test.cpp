// The command line: --help and --version are answered as an installed
// program answers them, without the dialog and without a control sequence;
// any other argument starts the dialog as no argument does.
#include <gtest/gtest.h>

#include <string>

#include "support/pty_session.h"

namespace lpda {
namespace {

bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag;
}

TEST(CommandLine, help_and_version_are_answered_on_the_terminal_untouched) {
    struct Case {
        std::string option;
        std::string starts_with;
    };
    for (const Case& c : {Case{"--version", "lpda " LPDA_VERSION "\r\n"},
                          Case{"--help", "Usage: lpda\r\n       lpda --help | --version\r\n"}}) {
        SCOPED_TRACE(c.option);
        PtySession s = start_session(LPDA_BINARY, {c.option}, 25, 80);
        EXPECT_EQ(read_until_exit(s), 0);
        const std::string& out = received_bytes(s);
        EXPECT_EQ(out.substr(0, c.starts_with.size()), c.starts_with);
        EXPECT_EQ(out.find('\x1b'), std::string::npos) << "a control sequence was sent";
        EXPECT_TRUE(same_settings(terminal_settings(s), found_terminal_settings(s)));
    }
    PtySession version = start_session(LPDA_BINARY, {"--version"}, 25, 80);
    EXPECT_EQ(read_until_exit(version), 0);
    EXPECT_EQ(received_bytes(version), "lpda " LPDA_VERSION "\r\n");
}

TEST(CommandLine, other_arguments_start_the_dialog) {
    for (const std::string argument : {"--design", "14", "-h"}) {
        SCOPED_TRACE(argument);
        PtySession s = start_session(LPDA_BINARY, {argument}, 25, 80);
        EXPECT_TRUE(read_until(s, "Enter lowest frequency"));
    }
}

}  // namespace
}  // namespace lpda
