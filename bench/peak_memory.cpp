// Runs a program with this process's standard streams and reports its own
// peak resident memory: the high-water mark of the memory of the program
// image itself (VmHWM), read at its exit while it is held by ptrace. The
// rusage figures of a reaped child (wait4, RUSAGE_CHILDREN) also count the
// resident pages of the process it was forked or spawned from, which for
// a benchmark is the benchmark itself.
//   lpda_peak_memory REPORT_FILE PROGRAM [ARGS...]
// Writes the peak in KiB to REPORT_FILE ("-1" when it cannot be read) and
// exits with the program's status (128 + signal when a signal ended it).
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace lpda {
namespace {

long vm_hwm_kib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

int run(const char* report, char** program_argv) {
    const pid_t pid = fork();
    if (pid < 0) return 127;
    if (pid == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execv(program_argv[0], program_argv);
        _exit(127);
    }
    long peak = -1;
    int status = 0;
    bool options_set = false;
    for (;;) {
        if (waitpid(pid, &status, 0) < 0) return 127;
        if (WIFEXITED(status) || WIFSIGNALED(status)) break;
        int deliver = 0;
        if (WIFSTOPPED(status)) {
            const int sig = WSTOPSIG(status);
            if (!options_set && sig == SIGTRAP) {
                // The stop after the exec: from here on, stop once more at the exit.
                ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT));
                options_set = true;
            } else if (sig == SIGTRAP && (status >> 16) == PTRACE_EVENT_EXIT) {
                peak = vm_hwm_kib(pid);
            } else {
                deliver = sig;  // the program's own signals go through
            }
        }
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver)));
    }
    std::FILE* f = std::fopen(report, "w");
    if (f) {
        std::fprintf(f, "%ld\n", peak);
        std::fclose(f);
    }
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

}  // namespace
}  // namespace lpda

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: lpda_peak_memory REPORT_FILE PROGRAM [ARGS...]\n");
        return 2;
    }
    return lpda::run(argv[1], argv + 2);
}
