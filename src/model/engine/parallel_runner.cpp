// One GNU parallel run a round: the decks of the round in a private folder
// here, each sent to a private folder on its worker (--workdir ... makes one
// under the worker's ~/.parallel/tmp, which --cleanup removes with the deck
// and the output, so that a worker that is this machine keeps nothing in the
// home folder), its output returned beside it. The job log says which deck
// ended how on which login; a deck that failed or came back incomplete goes
// into the next round, up to the retries.
#include "model/engine/parallel_runner.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include <sys/wait.h>
#include <unistd.h>

#include "model/engine/runner_process.h"

namespace lpda::model {

namespace {

using namespace runner_detail;

std::string deck_name(std::size_t k) { return "part" + std::to_string(k) + ".nec"; }
std::string output_name(std::size_t k) { return "part" + std::to_string(k) + ".out"; }

struct JobEnd {
    bool seen = false;
    int exit_value = 0;
    int signal = 0;
    std::string login;     // the login's destination, the last word of its line
    std::string sshlogin;  // the login as GNU parallel names it: its line without "N/"
};

// The job log's rows by their sequence number (1 on, the order of the list).
std::vector<JobEnd> read_job_log(const std::string& path, std::size_t count) {
    std::vector<JobEnd> ends(count);
    std::istringstream in(read_text(path));
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        if (fields.size() < 9) continue;
        char* end = nullptr;
        const unsigned long seq = std::strtoul(fields[0].c_str(), &end, 10);
        if (*end != '\0' || seq < 1 || seq > count) continue;
        JobEnd& job = ends[seq - 1];
        job.seen = true;
        job.exit_value = std::atoi(fields[6].c_str());
        job.signal = std::atoi(fields[7].c_str());
        const std::string& host = fields[1];
        job.sshlogin = host;
        const std::size_t space = host.find_last_of(' ');
        job.login = space == std::string::npos ? host : host.substr(space + 1);
    }
    return ends;
}

// What a job wrote, by the tag (its deck's name) that --tag puts before each
// piece; GNU parallel does not always end a piece with a new line.
std::vector<std::string> messages_of(const std::string& log, const std::string& tag) {
    std::vector<std::string> pieces;
    const std::string marker = tag + "\t";
    std::size_t at = 0;
    while ((at = log.find(marker, at)) != std::string::npos) {
        const std::size_t begin = at + marker.size();
        std::size_t end = log.find('\n', begin);
        const std::size_t next = log.find(marker, begin);
        if (next != std::string::npos && (end == std::string::npos || next < end)) end = next;
        std::string piece = log.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\r')) piece.pop_back();
        if (!piece.empty()) pieces.push_back(piece);
        at = end == std::string::npos ? log.size() : end;
    }
    return pieces;
}

bool is_ssh_failure(const std::string& piece) {
    return piece.rfind("ssh: ", 0) == 0 || piece.find("Permission denied (") != std::string::npos ||
           piece.find("Host key verification failed") != std::string::npos;
}

// The piece that says why the job failed: the engine's or the shell's
// complaint rather than rsync's about the output that then was missing.
std::string reason_of(const std::vector<std::string>& pieces) {
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
        if (it->rfind("rsync", 0) != 0) return *it;
    return pieces.empty() ? "" : pieces.back();
}

// The login lines of a hosts file (neither blank nor a comment), the login
// each names as GNU parallel's job log does (without its "N/"), and its N
// (0 where the line gives none).
struct LoginLine {
    std::string line;
    std::string sshlogin;
    int slots = 0;
};

std::vector<LoginLine> login_lines(const std::string& hosts) {
    std::vector<LoginLine> logins;
    std::istringstream in(read_text(hosts));
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        const std::size_t last = line.find_last_not_of(" \t\r");
        std::string login = line.substr(first, last + 1 - first);
        const std::size_t slash = login.find('/');
        int slots = 0;
        if (slash != std::string::npos && slash > 0 && login.find_first_not_of("0123456789") == slash) {
            slots = slash <= 6 ? std::stoi(login.substr(0, slash)) : 999999;
            login = login.substr(login.find_first_not_of(" \t", slash + 1));
        }
        logins.push_back({line, login, slots});
    }
    return logins;
}

}  // namespace

int parallel_slots(const ParallelRunnerOptions& options, int cores_here) {
    int slots = 0;
    for (const LoginLine& l : login_lines(options.hosts_file))
        slots += l.slots > 0 ? l.slots : options.jobs > 0 ? options.jobs : cores_here;
    return std::max(1, std::min(slots, 999999));
}

namespace {

struct Failure {
    std::size_t deck = 0;
    std::string login;
    std::string why;
    bool unreachable = false;
    bool engine_missing = false;
};

std::vector<std::string> parallel_command(const std::string& parallel, const ParallelRunnerOptions& options,
                                          const std::string& hosts, const std::string& list, const std::string& job_log,
                                          double timeout) {
    std::vector<std::string> argv = {parallel, "--will-cite", "--sshloginfile", hosts};
    if (options.jobs > 0) argv.insert(argv.end(), {"--jobs", std::to_string(options.jobs)});
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.0f", timeout);
    argv.insert(argv.end(), {"--workdir", "...", "--transferfile", "{}", "--return", "{.}.out", "--cleanup", "--tag",
                             "--joblog", job_log, "--timeout", seconds, "--arg-file", list,
                             // The command GNU parallel runs on the worker,
                             // the deck's name quoted by it.
                             "nec2c", "-i", "{}", "-o", "{.}.out"});
    return argv;
}

// After Ctrl-C ended GNU parallel (process `pid`) before its --cleanup, its
// work folders are left on the workers: .parallel/tmp/HOST-PID-N, named
// after this machine and that process. One more GNU parallel run removes
// them from every login, within a time limit.
void remove_worker_folders(const std::string& parallel, const std::string& hosts, const std::string& folder, long pid) {
    char host[256] = {};
    if (pid <= 0 || gethostname(host, sizeof host - 1) != 0) return;
    const std::string name = host;
    // The name goes into the worker's shell: only a plain host name.
    if (name.empty() ||
        name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.-") != std::string::npos)
        return;
    ProgramRun run{{parallel, "--will-cite", "--nonall", "--sshloginfile", hosts, "--timeout", "20", "rm", "-rf", "--",
                    ".parallel/tmp/" + name + "-" + std::to_string(pid) + "-[0-9]*"},
                   folder,
                   "/dev/null",
                   "/dev/null",
                   30};
    try {
        run_program(run);
    } catch (const std::exception&) {
        // It could not start: the folders stay on the workers.
    }
}

std::string absolute_path(const std::string& path) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    return error ? path : full.string();
}

// "1 try", "3 tries": a first run and the retries.
std::string tries_text(int retries) {
    const int tries = std::max(0, retries) + 1;
    return std::to_string(tries) + (tries == 1 ? " try" : " tries");
}

}  // namespace

Runner parallel_runner(const ParallelRunnerOptions& options) {
    return [options](const std::vector<EngineTask>& batch) {
        std::vector<std::string> outputs(batch.size());
        if (batch.empty()) return outputs;
        const std::string parallel = find_on_path("parallel");
        if (parallel.empty())
            throw EngineMissing("GNU parallel is not installed (install it with: apt-get install parallel)");
        const std::string hosts = absolute_path(options.hosts_file);
        if (access(hosts.c_str(), R_OK) != 0)
            throw std::runtime_error("cannot read the hosts file " + options.hosts_file);

        const StopSignalScope signals;
        PrivateFolder folder(temporary_base(), "lpda-model-parallel.");
        double timeout = 0;
        for (std::size_t k = 0; k < batch.size(); ++k) {
            write_text(folder.path + "/" + deck_name(k), batch[k].deck);
            timeout = std::max(timeout, engine_limits(batch[k].deck).timeout_seconds);
        }
        // The transfers and the logins take their time besides the engine's.
        timeout += 60;

        std::vector<std::size_t> pending(batch.size());
        for (std::size_t k = 0; k < pending.size(); ++k) pending[k] = k;
        std::vector<Failure> failures;
        // A login that could not be reached is left out of the rounds after
        // (GNU parallel would give it decks again).
        const std::vector<LoginLine> logins = login_lines(hosts);
        std::vector<std::string> unreachable;
        std::string round_hosts = hosts;
        for (int round = 0; round <= std::max(0, options.retries) && !pending.empty(); ++round) {
            const std::string tag = folder.path + "/round" + std::to_string(round);
            if (!unreachable.empty()) {
                std::string kept;
                for (const LoginLine& l : logins)
                    if (std::find(unreachable.begin(), unreachable.end(), l.sshlogin) == unreachable.end())
                        kept += l.line + "\n";
                if (kept.empty())
                    throw std::runtime_error("cannot reach the worker " + failures.front().login + ": " +
                                             failures.front().why);
                round_hosts = tag + ".hosts";
                write_text(round_hosts, kept);
            }
            std::string list;
            for (std::size_t k : pending) list += deck_name(k) + "\n";
            write_text(tag + ".list", list);
            const ProgramRun run{
                parallel_command(parallel, options, round_hosts, tag + ".list", tag + ".joblog", timeout), folder.path,
                tag + ".log", tag + ".log"};
            long parallel_pid = 0;
            int status = 0;
            try {
                status = run_program(run, {}, &parallel_pid);
            } catch (const Interrupted&) {
                remove_worker_folders(parallel, round_hosts, folder.path, parallel_pid);
                throw;
            }
            const std::vector<JobEnd> ends = read_job_log(tag + ".joblog", pending.size());
            const std::string log = read_text(tag + ".log");
            if (std::none_of(ends.begin(), ends.end(), [](const JobEnd& e) { return e.seen; })) {
                // GNU parallel ran nothing: it refused the hosts file or
                // its options.
                const std::string why = last_line(log);
                throw std::runtime_error("GNU parallel ran no deck (" + status_text(status) + ")" +
                                         (why.empty() ? std::string() : ": " + why));
            }
            std::vector<std::size_t> still;
            failures.clear();
            for (std::size_t i = 0; i < pending.size(); ++i) {
                const std::size_t k = pending[i];
                const std::string out_path = folder.path + "/" + output_name(k);
                std::string output = read_text(out_path);
                std::error_code ignored;
                std::filesystem::remove(out_path, ignored);
                const JobEnd& end = ends[i];
                if (end.seen && end.exit_value == 0 && end.signal == 0 && engine_output_complete(output)) {
                    outputs[k] = std::move(output);
                    continue;
                }
                const std::vector<std::string> pieces = messages_of(log, deck_name(k));
                Failure f;
                f.deck = k;
                f.login = end.login;
                for (const std::string& p : pieces)
                    if (is_ssh_failure(p)) {
                        f.unreachable = true;
                        f.why = p;
                        if (std::find(unreachable.begin(), unreachable.end(), end.sshlogin) == unreachable.end())
                            unreachable.push_back(end.sshlogin);
                        break;
                    }
                if (!f.unreachable) {
                    f.why = reason_of(pieces);
                    // The worker's shell says so, with exit status 127
                    // ("nec2c: command not found", "nec2c: not found").
                    f.engine_missing =
                        end.seen && end.exit_value == 127 &&
                        std::any_of(pieces.begin(), pieces.end(), [](const std::string& p) {
                            return p.find("nec2c: ") != std::string::npos && p.find("not found") != std::string::npos;
                        });
                    if (!end.seen) f.why = "it was not run";
                    else if (end.signal != 0)
                        f.why = "the engine was killed by signal " + std::to_string(end.signal) +
                                (f.why.empty() ? "" : ": " + f.why);
                    else if (end.exit_value != 0)
                        f.why = "exit status " + std::to_string(end.exit_value) + (f.why.empty() ? "" : ": " + f.why);
                    else f.why = output.empty() ? "its output did not come back" : "its output came back incomplete";
                }
                failures.push_back(f);
                still.push_back(k);
            }
            for (const Failure& f : failures)
                if (f.engine_missing)
                    throw EngineMissing("the NEC-2 engine nec2c is not installed on the worker " + f.login +
                                        " (install it there with: apt-get install nec2c)");
            // No login answered: retrying will not bring one up.
            if (!failures.empty() && failures.size() == pending.size() &&
                std::all_of(failures.begin(), failures.end(), [](const Failure& f) { return f.unreachable; }))
                throw std::runtime_error("cannot reach the worker " + failures.front().login + ": " +
                                         failures.front().why);
            pending = still;
        }
        if (!pending.empty()) {
            const Failure& f = failures.front();
            throw EngineFailed("the engine failed for deck " + std::to_string(f.deck + 1) + " of " +
                               std::to_string(batch.size()) + " on the worker " + f.login + " after " +
                               tries_text(options.retries) + ": " + f.why);
        }
        return outputs;
    };
}

}  // namespace lpda::model
