// The engine processes: one deck and one output file each in a folder made
// by mkdtemp, started with posix_spawn, watched with waitpid. The signals
// that end a run only set a flag here, so that the loop can end the
// processes, and the folder's destructor removes every file, before the
// program exits with the usual status for the signal.
#include "model/engine_run.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this variable for the program to declare. It goes to posix_spawn, so that the
// engine inherits this program's environment.
extern char** environ;

namespace lpda::model {

namespace {

// The private folder and everything in it, removed on every way out.
struct TemporaryFolder {
    std::string path;
    // An unset or empty TMPDIR means /tmp. mkdtemp writes the final name over the X's, so it gets
    // a writable copy with its own ending null. The folder it makes is open to its owner alone.
    TemporaryFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/lpda-model.XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!mkdtemp(name.data()))
            throw std::runtime_error("cannot make a temporary folder in " + pattern.substr(0, pattern.rfind('/')) +
                                     ": " + std::strerror(errno));
        path = name.data();
    }
    // Only the files directly in the folder are unlinked, which is enough as run_engine makes no
    // subfolders. rmdir takes an empty folder only, so it comes last.
    ~TemporaryFolder() {
        if (DIR* dir = opendir(path.c_str())) {
            while (const dirent* entry = readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") unlink((path + "/" + name).c_str());
            }
            closedir(dir);
        }
        rmdir(path.c_str());
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
};

// A file that cannot be opened gives an empty string. run_engine relies on this when an engine
// ends before it has made its output.
std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_whole(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Closing flushes the buffer, so a full disk shows in the stream's state only after this.
    // Checked earlier, a cut-off deck could pass as written.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

struct Running {
    // A record joins the running list only once its spawn has succeeded: kill with a pid of -1
    // would signal every process the user may signal.
    pid_t pid = -1;
    std::size_t task = 0;
    std::string output;
    // The path of the file that takes the engine's standard output and error, not their text.
    std::string messages;
    long scanned = 0;  // bytes of the output counted for progress so far
    int done_units = 0;
};

// Frequencies finished in a growing output file: one pattern table each.
void count_progress(Running& r) {
    std::ifstream in(r.output, std::ios::binary);
    if (!in) return;
    in.seekg(r.scanned);
    std::string fresh((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Keep a marker that straddles the end of what was read for the next scan.
    static const std::string marker = "RADIATION PATTERNS";
    std::size_t at = 0, last_end = 0;
    while ((at = fresh.find(marker, at)) != std::string::npos) {
        ++r.done_units;
        at += marker.size();
        last_end = at;
    }
    // The marker has 18 characters, so at most 17 are kept, and none from before the end of the
    // last marker counted. With 100 fresh bytes and a marker ending at 95, 5 are kept and
    // `scanned` moves on by 95.
    const std::size_t keep = std::min(fresh.size() - last_end, marker.size() - 1);
    r.scanned += static_cast<long>(fresh.size() - keep);
}

void draw_bar(int done, int total) {
    const int width = 40;
    // Whole-number division rounds down: 5 of 30 gives 200 / 30 = 6 marks and 34 dots. A total of
    // 0 draws a full bar instead of dividing by it.
    const int filled = total > 0 ? std::min(width, done * width / total) : width;
    std::fprintf(stderr, "\ranalysing [%s%s] %d/%d frequencies", std::string(filled, '#').c_str(),
                 std::string(width - filled, '.').c_str(), std::min(done, total), total);
    std::fflush(stderr);
}

// All are signalled before the first wait, so that they wind down side by side. The wait leaves no
// process writing into the folder when it is removed, and it starts again when a signal breaks it
// off. Clearing the list makes a second call, from RunningSet's destructor, do nothing, so a pid
// that the system has since reused is not signalled.
void end_all(std::vector<Running>& running) {
    for (const Running& r : running) kill(r.pid, SIGTERM);
    for (const Running& r : running) {
        int status = 0;
        while (waitpid(r.pid, &status, 0) < 0 && errno == EINTR) {}
    }
    running.clear();
}

// The running processes, ended on every way out of run_engine (an exception
// included) before the folder they write into is removed.
struct RunningSet {
    std::vector<Running> list;
    RunningSet() = default;
    ~RunningSet() { end_all(list); }
    RunningSet(const RunningSet&) = delete;
    RunningSet& operator=(const RunningSet&) = delete;
};

// The type that a signal handler may write while the main program reads it; volatile makes the
// loop in run_engine read it afresh.
volatile std::sig_atomic_t stop_signal = 0;

void on_stop_signal(int sig) { stop_signal = sig; }

}  // namespace

StopSignalScope::StopSignalScope() {
    // Cleared before the handlers go in: a signal left from an earlier run does not stop this one,
    // and one that comes right after sigaction is not wiped out.
    stop_signal = 0;
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a sleep ends when a signal comes
    sigaction(SIGINT, &sa, &old_int_);
    sigaction(SIGTERM, &sa, &old_term_);
    sigaction(SIGHUP, &sa, &old_hup_);
}

StopSignalScope::~StopSignalScope() {
    sigaction(SIGINT, &old_int_, nullptr);
    sigaction(SIGTERM, &old_term_, nullptr);
    sigaction(SIGHUP, &old_hup_, nullptr);
}

int StopSignalScope::arrived() { return stop_signal; }

std::string engine_name() {
    const char* override_path = std::getenv("LPDA_NEC2C");
    return override_path && *override_path ? override_path : "nec2c";
}

std::string find_engine() {
    const std::string name = engine_name();
    // A name with a slash is taken as a path and not looked for on the PATH, as a shell does.
    if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // The test is <= so that an empty entry after a last colon counts too. "/bin:" gives "/bin",
    // then start = 5 = size and an empty entry, which stands for the current folder.
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
        const std::string candidate = dir + "/" + name;
        struct stat st {};
        // Folders can pass the X_OK test as well, so the candidate must also be a regular file.
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return "";
}

std::string engine_error_text(const std::string& output) {
    // The engine writes its complaint as the last line of the file, after the
    // card it could not use.
    std::size_t end = output.find_last_not_of(" \t\r\n");
    // From here `end` is the last character that is not blank, so the search back for a newline
    // skips empty lines at the end: "card 3\n  bad data\r\n" gives "bad data".
    if (end == std::string::npos) return "";
    const std::size_t begin = output.rfind('\n', end);
    std::string line = output.substr(begin == std::string::npos ? 0 : begin + 1,
                                     end + 1 - (begin == std::string::npos ? 0 : begin + 1));
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos ? "" : line.substr(first);
}

std::vector<std::string> run_engine(const std::vector<EngineTask>& tasks, int jobs, bool progress) {
    const std::string engine = find_engine();
    if (engine.empty())
        throw EngineMissing("the NEC-2 engine " + engine_name() +
                            " is not installed (install it with: apt-get install nec2c)");
    // The order of these locals matters, as they are destroyed in reverse: running_set ends the
    // processes, then the folder is removed, and only then do the old signal handlers return. In
    // another order a signal could end the program with files left behind.
    const StopSignalScope signals;
    TemporaryFolder folder;
    int total_units = 0;
    for (const EngineTask& t : tasks) total_units += t.units;

    std::vector<std::string> results(tasks.size());
    RunningSet running_set;
    std::vector<Running>& running = running_set.list;
    std::vector<int> finished_units(tasks.size(), 0);
    std::size_t next = 0;
    std::string failure;
    int shown = 0;  // the count the bar shows; redrawn only when it changes
    if (progress) draw_bar(0, total_units);

    while ((next < tasks.size() || !running.empty())) {
        if (StopSignalScope::arrived() != 0) {
            end_all(running);
            if (progress) std::fputs("\n", stderr);
            throw Interrupted(StopSignalScope::arrived());
        }
        while (failure.empty() && next < tasks.size() && static_cast<int>(running.size()) < jobs) {
            Running r;
            r.task = next;
            const std::string base = folder.path + "/part" + std::to_string(next);
            write_whole(base + ".nec", tasks[next].deck);
            r.output = base + ".out";
            r.messages = base + ".err";
            const std::string input = base + ".nec";
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            // The child carries these out in the order added. Reading /dev/null, the engine cannot
            // wait on the terminal, and standard error must be joined to standard output after
            // that has been opened on the messages file.
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 1, r.messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
            std::vector<std::string> args = {engine, "-i", input, "-o", r.output};
            std::vector<char*> argv;
            // argv points into the strings of `args`, which must therefore stay unchanged until
            // posix_spawn returns.
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            const int spawned = posix_spawn(&r.pid, engine.c_str(), &actions, nullptr, argv.data(), environ);
            posix_spawn_file_actions_destroy(&actions);
            // posix_spawn returns the error number itself, so it is this value and not errno that
            // is compared and printed.
            if (spawned != 0) {
                end_all(running);
                if (spawned == ENOENT)
                    throw EngineMissing("the NEC-2 engine " + engine +
                                        " cannot be started (install it with: apt-get install nec2c)");
                throw std::runtime_error("cannot start " + engine + ": " + std::strerror(spawned));
            }
            running.push_back(r);
            ++next;
        }
        if (running.empty()) break;

        bool reaped = false;
        for (std::size_t k = 0; k < running.size();) {
            int status = 0;
            const pid_t got = waitpid(running[k].pid, &status, WNOHANG);
            if (got == 0) {
                ++k;
                continue;
            }
            reaped = true;
            // Copied before the erase, which moves the next process into place k; that is why k
            // does not advance here.
            Running r = running[k];
            running.erase(running.begin() + static_cast<long>(k));
            const std::string output = read_whole(r.output);
            // An engine killed by a signal counts as failed, like one with a nonzero exit status.
            // Only the first failure is kept, its text taken from the output file, else from the
            // messages file.
            if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0) && failure.empty()) {
                std::string text = engine_error_text(output);
                if (text.empty()) text = engine_error_text(read_whole(r.messages));
                if (text.empty()) text = "no output";
                failure = engine + " failed: " + text;
            }
            // Stored by task number, so the results keep the order of the tasks whichever process
            // ends first.
            results[r.task] = output;
            // The full count is credited here, as a finished process is no longer scanned and its
            // last tables may not have been counted.
            finished_units[r.task] = tasks[r.task].units;
        }
        if (!failure.empty()) {
            end_all(running);
            if (progress) std::fputs("\n", stderr);
            throw EngineFailed(failure);
        }
        if (progress) {
            int done = 0;
            for (int u : finished_units) done += u;
            for (Running& r : running) {
                count_progress(r);
                // Capped so that extra markers in one output cannot count towards other tasks.
                done += std::min(r.done_units, tasks[r.task].units);
            }
            if (done != shown) draw_bar(done, total_units);
            shown = done;
        }
        // The 20 ms pause is skipped when a process has ended, so that its place is filled at
        // once.
        if (!reaped) {
            const timespec pause{0, 20 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
    }
    // Returns to the start of the line and erases the bar.
    if (progress) std::fputs("\r\033[K", stderr);
    return results;
}

}  // namespace lpda::model
