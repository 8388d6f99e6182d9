// Test support: a stand-in for a shell with job control. It runs a program
// as the terminal's foreground job in a process group of its own, as a shell
// does, so that a stop signal really stops it (a session leader's own group
// is orphaned and ignores stop signals). When the job stops, the keeper
// continues it after 300 ms, as a user typing `fg` would; it ends with the
// job's status.
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::signal(SIGTTOU, SIG_IGN);  // the keeper hands the terminal over
    const pid_t job = fork();
    if (job < 0) return 2;
    if (job == 0) {
        setpgid(0, 0);
        tcsetpgrp(0, getpgrp());
        std::signal(SIGTTOU, SIG_DFL);
        execv(argv[1], argv + 1);
        _exit(127);
    }
    setpgid(job, job);
    tcsetpgrp(0, job);
    for (;;) {
        int status = 0;
        if (waitpid(job, &status, WUNTRACED) < 0) return 2;
        if (WIFSTOPPED(status)) {
            usleep(300 * 1000);
            tcsetpgrp(0, job);
            kill(-job, SIGCONT);
            continue;
        }
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    }
}
