// The engine processes: one deck and one output file each in a folder made
// by mkdtemp, started with posix_spawn, watched with waitpid. The signals
// that end a run only set a flag here, so that the loop can end the
// processes, and the folder's destructor removes every file, before the
// program exits with the usual status for the signal.
#include "model/engine/engine_run.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lpda::model {

namespace {

// The private folder and everything in it, removed on every way out.
struct TemporaryFolder {
    std::string path;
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

std::string errno_text(int error) { return std::strerror(error); }

// At most `limit` bytes of a file from `offset`; "" when it cannot be read.
std::string read_part(const std::string& path, std::uint64_t offset, std::uint64_t limit) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "";
    std::string text;
    char buffer[65536];
    while (text.size() < limit) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, limit - text.size()));
        const ssize_t n = pread(fd, buffer, want, static_cast<off_t>(offset + text.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return text;
}

std::uint64_t file_size(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

void write_whole(const std::string& path, const std::string& text) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot write the engine's deck " + path + ": " + errno_text(errno));
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            close(fd);
            throw std::runtime_error("cannot write the engine's deck " + path + ": " + errno_text(error));
        }
        done += static_cast<std::size_t>(n);
    }
    if (close(fd) != 0) throw std::runtime_error("cannot write the engine's deck " + path + ": " + errno_text(errno));
}

using steady = std::chrono::steady_clock;

struct Running {
    pid_t pid = -1;  // also the process group's id
    std::size_t task = 0;
    std::string input;
    std::string output;
    std::string messages;
    EngineLimits limits;
    steady::time_point started;
    std::uint64_t scanned = 0;  // bytes of the output counted for progress so far
    int units = 0;
    int done_units = 0;
};

// Frequencies finished in a growing output file: one pattern table each.
// Reads at most a few KiB per look, so that a runaway output costs no more
// than a well-behaved one.
void count_progress(Running& r) {
    static const std::string marker = "RADIATION PATTERNS";
    const std::string fresh = read_part(r.output, r.scanned, 4096);
    std::size_t at = 0, last_end = 0;
    while ((at = fresh.find(marker, at)) != std::string::npos) {
        ++r.done_units;
        at += marker.size();
        last_end = at;
    }
    // Keep a marker that straddles the end of what was read for the next look.
    const std::size_t keep = std::min(fresh.size() - last_end, marker.size() - 1);
    r.scanned += fresh.size() - keep;
}

void draw_bar(int done, int total) {
    const int width = 40;
    const int filled = total > 0 ? std::min(width, done * width / total) : width;
    std::fprintf(stderr, "\ranalysing [%s%s] %d/%d frequencies", std::string(filled, '#').c_str(),
                 std::string(width - filled, '.').c_str(), std::min(done, total), total);
    std::fflush(stderr);
}

void pause_ms(long ms) {
    const timespec pause{0, ms * 1000 * 1000};
    nanosleep(&pause, nullptr);
}

// Whether the process has ended; it stays a zombie (its pid and group id
// taken) until it is reaped.
bool has_ended(pid_t pid) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno != EINTR;
    return info.si_pid == pid;
}

// Kills what is left of the process's group (children it left behind)
// while the process itself is still unreaped, so the group's id cannot
// have been given to another, then reaps it.
int reap(pid_t pid) {
    kill(-pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return status;
}

volatile std::sig_atomic_t stop_signal = 0;
volatile std::sig_atomic_t stop_count = 0;
int scope_depth = 0;
double timeout_override = 0;

// Ends every process group: SIGTERM, up to the grace period (cut short by a
// further stop signal) for the engines to go, SIGKILL for what is left.
void end_all(std::vector<Running>& running) {
    for (const Running& r : running) kill(-r.pid, SIGTERM);
    const auto deadline = steady::now() + std::chrono::duration<double>(engine_grace_seconds);
    const int signals_before = stop_count;
    for (;;) {
        bool all_ended = true;
        for (const Running& r : running) all_ended = all_ended && has_ended(r.pid);
        if (all_ended || steady::now() >= deadline || stop_count != signals_before) break;
        pause_ms(10);
    }
    for (const Running& r : running) reap(r.pid);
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

// The last line of a text with anything on it, trimmed.
std::string last_line(const std::string& text) {
    const std::size_t end = text.find_last_not_of(" \t\r\n");
    if (end == std::string::npos) return "";
    const std::size_t begin = text.rfind('\n', end);
    std::string line =
        text.substr(begin == std::string::npos ? 0 : begin + 1, end + 1 - (begin == std::string::npos ? 0 : begin + 1));
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos ? "" : line.substr(first);
}

std::string mib(std::uint64_t bytes) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return buffer;
}

// What went wrong with an engine process that ended, or "" if nothing did.
std::string failure_of(const std::string& engine, const Running& r, int status) {
    // Its standard error first, then the complaint it writes as the last
    // line of its output file.
    const std::uint64_t err_size = file_size(r.messages);
    std::string text = last_line(read_part(r.messages, err_size > 4096 ? err_size - 4096 : 0, 4096));
    if (text.empty()) {
        const std::uint64_t out_size = file_size(r.output);
        text = last_line(read_part(r.output, out_size > 4096 ? out_size - 4096 : 0, 4096));
    }
    const std::string detail = text.empty() ? std::string() : ": " + text;
    if (file_size(r.output) > r.limits.output_bytes || (WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ))
        return engine + " wrote more than " + mib(r.limits.output_bytes) +
               " of output, far more than this deck needs; it was stopped";
    if (WIFSIGNALED(status))
        return engine + " was killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")" + detail;
    if (!WIFEXITED(status)) return engine + " ended abnormally" + detail;
    if (WEXITSTATUS(status) != 0)
        return engine + " failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")" +
               (text.empty() ? std::string(": no error text") : detail);
    return "";
}

void on_stop_signal(int sig) {
    stop_signal = sig;
    stop_count = stop_count + 1;
}

// The figures of a deck that its cost grows with.
struct DeckSize {
    double segments = 0;
    double frequencies = 0;
    double pattern_points = 0;  // summed over the deck's RP cards
};

DeckSize deck_size(const std::string& deck) {
    DeckSize size;
    std::istringstream in(deck);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string card;
        double a = 0, b = 0, c = 0;
        fields >> card >> a >> b >> c;
        if (!fields) continue;
        if (card == "GW") size.segments += std::max(0.0, b);
        if (card == "FR") size.frequencies += std::max(1.0, b);
        if (card == "RP") size.pattern_points += std::max(0.0, b) * std::max(0.0, c);
    }
    size.frequencies = std::max(1.0, size.frequencies);
    return size;
}

}  // namespace

double engine_seconds_estimate(const std::string& deck) {
    const DeckSize d = deck_size(deck);
    const double n = d.segments;
    // nec2c on one core takes about 0.7 s per frequency for 850 segments,
    // its matrix solution growing with the cube of the segments; a pattern
    // point costs a pass over every segment.
    return d.frequencies * (1.2e-9 * n * n * n + 1e-7 * n * n) + 1e-6 * n * d.pattern_points;
}

EngineLimits engine_limits(const std::string& deck) {
    const DeckSize d = deck_size(deck);
    const double n = d.segments;
    // Ten times the estimate, and half a minute for a loaded or slow machine.
    const double seconds = engine_seconds_estimate(deck);
    EngineLimits limits;
    limits.timeout_seconds = timeout_override > 0 ? timeout_override : 30 + 10 * seconds;
    // The output echoes the segments once and prints per frequency the
    // currents, the network and the pattern, about 130 bytes a row; eight
    // times that.
    const double bytes = 8192 + 130 * n + d.frequencies * (4096 + 260 * n) + 130 * d.pattern_points;
    limits.output_bytes = static_cast<std::uint64_t>(8 * bytes) + (1u << 20);
    return limits;
}

void set_engine_timeout(double seconds) { timeout_override = seconds; }

StopSignalScope::StopSignalScope() {
    if (scope_depth++ == 0) {
        stop_signal = 0;
        stop_count = 0;
    }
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
    --scope_depth;
}

int StopSignalScope::arrived() { return stop_signal; }

std::string engine_name() {
    const char* override_path = std::getenv("LPDA_NEC2C");
    return override_path && *override_path ? override_path : "nec2c";
}

void own_group_attributes(posix_spawnattr_t& attributes, std::initializer_list<int> default_signals) {
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int sig : default_signals) sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
}

std::string find_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
        const std::string candidate = dir + "/" + name;
        struct stat st {};
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return "";
}

std::string find_engine() {
    const std::string name = engine_name();
    if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
    return find_on_path(name);
}

std::string engine_error_text(const std::string& output) { return last_line(output); }

namespace {

// Why the engine cannot be found, said the way the user named it.
std::string missing_text(const std::string& why) {
    const char* given = std::getenv("LPDA_NEC2C");
    if (given && *given) {
        const std::string name = given;
        if (name.find('/') == std::string::npos)
            return "the NEC-2 engine that LPDA_NEC2C names, " + name + ", is not on the PATH";
        return "the NEC-2 engine that LPDA_NEC2C names, " + name + ", cannot be run: " + why;
    }
    return "the NEC-2 engine nec2c is not installed (install it with: apt-get install nec2c)";
}

pid_t spawn_engine(const std::string& engine, const Running& r) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, r.messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attributes;
    own_group_attributes(attributes, {SIGINT, SIGTERM, SIGHUP, SIGXFSZ, SIGPIPE});
    std::vector<std::string> args = {engine, "-i", r.input, "-o", r.output};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The child inherits the file size limit: the cap on its output, past
    // which its writes fail (SIGXFSZ).
    rlimit old_limit{};
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit limit = old_limit;
    const rlim_t cap = static_cast<rlim_t>(r.limits.output_bytes + 1);
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > cap) limit.rlim_cur = cap;
    setrlimit(RLIMIT_FSIZE, &limit);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, engine.c_str(), &actions, &attributes, argv.data(), environ);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned == ENOENT || spawned == EACCES || spawned == ENOEXEC)
        throw EngineMissing(missing_text(errno_text(spawned)));
    if (spawned != 0) throw std::runtime_error("cannot start " + engine + ": " + errno_text(spawned));
    return pid;
}

std::string seconds_text(double s) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", s);
    return buffer;
}

}  // namespace

namespace {

// The engine's path, or EngineMissing saying why it cannot be found.
std::string engine_path() {
    const std::string engine = find_engine();
    if (!engine.empty()) return engine;
    const std::string name = engine_name();
    errno = 0;
    const int error = name.find('/') != std::string::npos && access(name.c_str(), X_OK) != 0 ? errno : ENOENT;
    throw EngineMissing(missing_text(errno_text(error)));
}

// One run of run_engine: the tasks, the processes now running and the bar.
// The folder outlives the processes that write into it.
struct EngineRun {
    std::string engine;
    std::size_t count = 0;
    int total_units = 0;
    const std::function<EngineTask(std::size_t)>& make;
    const std::function<void(std::size_t, std::string&&)>& take;
    int jobs = 1;
    bool progress = false;
    TemporaryFolder folder;
    RunningSet running;
    std::size_t next = 0;  // the next task to start
    int finished_units = 0;
    int shown = -1;  // the count the bar shows; redrawn only when it changes
};

// Ends the bar's line, so that what is said next starts on a line of its own.
void end_bar_line(const EngineRun& run) {
    if (run.progress) std::fputs("\n", stderr);
}

// A stop signal ends every process and the run.
void stop_if_signalled(EngineRun& run) {
    if (StopSignalScope::arrived() == 0) return;
    end_all(run.running.list);
    end_bar_line(run);
    throw Interrupted(StopSignalScope::arrived());
}

// Task k's deck written to the folder and its engine process started.
Running start_task(EngineRun& run, std::size_t k) {
    Running r;
    r.task = k;
    const std::string base = run.folder.path + "/part" + std::to_string(k);
    r.input = base + ".nec";
    r.output = base + ".out";
    r.messages = base + ".err";
    {
        EngineTask task = run.make(k);
        r.units = task.units;
        r.limits = engine_limits(task.deck);
        write_whole(r.input, task.deck);
    }
    r.started = steady::now();
    r.pid = spawn_engine(run.engine, r);
    return r;
}

// As many processes as the jobs allow.
void start_due(EngineRun& run) {
    while (run.next < run.count && static_cast<int>(run.running.list.size()) < run.jobs) {
        run.running.list.push_back(start_task(run, run.next));
        ++run.next;
    }
}

// A process still running that is over its limits ends the run. The file
// size limit stops a runaway output; the check of the size is for a limit
// that could not be set.
void check_limits(const EngineRun& run, const Running& r) {
    if (file_size(r.output) > r.limits.output_bytes) {
        end_bar_line(run);
        throw EngineFailed(run.engine + " wrote more than " + mib(r.limits.output_bytes) +
                           " of output, far more than this deck needs; it was stopped");
    }
    const double elapsed = std::chrono::duration<double>(steady::now() - r.started).count();
    if (elapsed > r.limits.timeout_seconds) {
        end_bar_line(run);
        throw EngineFailed(run.engine + " did not finish within " + seconds_text(r.limits.timeout_seconds) +
                           " s and was stopped (--engine-timeout sets the time allowed)");
    }
}

// The output of a process that has ended, handed to `take` with its files
// removed; or EngineFailed saying how it went wrong.
void collect_output(EngineRun& run, const Running& done, int status) {
    const std::string failure = failure_of(run.engine, done, status);
    if (!failure.empty()) {
        end_bar_line(run);
        throw EngineFailed(failure);
    }
    std::string output = read_part(done.output, 0, done.limits.output_bytes);
    unlink(done.input.c_str());
    unlink(done.output.c_str());
    unlink(done.messages.c_str());
    run.finished_units += done.units;
    run.take(done.task, std::move(output));
}

// Reaps and collects every process that has ended, checks the others'
// limits; whether any had ended.
bool collect_ended(EngineRun& run) {
    std::vector<Running>& running = run.running.list;
    bool reaped = false;
    for (std::size_t k = 0; k < running.size();) {
        if (!has_ended(running[k].pid)) {
            check_limits(run, running[k]);
            ++k;
            continue;
        }
        reaped = true;
        const int status = reap(running[k].pid);
        const Running done = running[k];
        running.erase(running.begin() + static_cast<long>(k));
        collect_output(run, done, status);
    }
    return reaped;
}

// The bar: the frequencies of the tasks done, and those the running
// processes have finished so far.
void show_progress(EngineRun& run) {
    if (!run.progress) return;
    int done = run.finished_units;
    for (Running& r : run.running.list) {
        count_progress(r);
        done += std::min(r.done_units, r.units);
    }
    if (done != run.shown) draw_bar(done, run.total_units);
    run.shown = done;
}

}  // namespace

void run_engine(std::size_t count, int total_units, const std::function<EngineTask(std::size_t)>& make,
                const std::function<void(std::size_t, std::string&&)>& take, int jobs, bool progress) {
    const std::string engine = engine_path();
    const StopSignalScope signals;
    EngineRun run{engine, count, total_units, make, take, std::max(1, jobs), progress, {}, {}};
    while (run.next < count || !run.running.list.empty()) {
        stop_if_signalled(run);
        start_due(run);
        if (run.running.list.empty()) break;
        const bool reaped = collect_ended(run);
        show_progress(run);
        if (!reaped) pause_ms(20);
    }
    if (progress) std::fputs("\r\033[K", stderr);
}

std::vector<std::string> run_engine(const std::vector<EngineTask>& tasks, int jobs, bool progress) {
    int total_units = 0;
    for (const EngineTask& t : tasks) total_units += t.units;
    std::vector<std::string> results(tasks.size());
    run_engine(
        tasks.size(), total_units, [&](std::size_t k) { return tasks[k]; },
        [&](std::size_t k, std::string&& output) { results[k] = std::move(output); }, jobs, progress);
    return results;
}

}  // namespace lpda::model
