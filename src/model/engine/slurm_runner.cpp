// A round is one `sbatch --wait --array=...` of the decks still to run: task
// k runs deck k, so a retry is the same job script over a shorter index
// list. sbatch --parsable prints the array's job id as soon as Slurm takes
// it, which is what Ctrl-C cancels.
#include "model/engine/slurm_runner.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "model/engine/runner_process.h"

namespace lpda::model {

namespace {

using namespace runner_detail;

// The job script: nothing of it comes from the user. The deck's number is
// Slurm's task index; the output is written under another name and renamed
// when whole, so that a task that is lost leaves no output that looks done.
const char* const job_script = R"script(#!/bin/sh
# One engine run of lpda-model's job array: deck part$SLURM_ARRAY_TASK_ID.nec.
set -u
k=$SLURM_ARRAY_TASK_ID
if ! command -v nec2c >/dev/null 2>&1; then
    echo "lpda-model: nec2c is not installed on the node $(hostname)" >&2
    exit 127
fi
nec2c -i "part$k.nec" -o "part$k.partial" || exit $?
mv "part$k.partial" "part$k.out"
)script";

std::string index_list(const std::vector<std::size_t>& decks) {
    std::string list;
    if (decks.size() > 1 && decks.back() - decks.front() + 1 == decks.size())
        return std::to_string(decks.front()) + "-" + std::to_string(decks.back());
    for (std::size_t k : decks) list += (list.empty() ? "" : ",") + std::to_string(k);
    return list;
}

// The job id sbatch --parsable printed ("ID" or "ID;cluster"), or "".
std::string job_id(const std::string& printed) {
    const std::size_t begin = printed.find_first_of("0123456789");
    if (begin == std::string::npos) return "";
    const std::size_t end = printed.find_first_not_of("0123456789", begin);
    return printed.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// Cancels the arrays of this batch by their job name, which is the batch's
// own (sbatch prints the job id only when it ends, its output being a
// file).
void cancel(const std::string& folder, const std::string& name) {
    const std::string scancel = find_on_path("scancel");
    if (scancel.empty()) return;
    try {
        run_program({{scancel, "--name=" + name}, folder, "/dev/null", "/dev/null", 30});
    } catch (const std::exception&) {
        // scancel could not start: the array ends at its time limit.
    }
}

// One line of a program's standard output per element, or nothing when it
// fails: squeue and sinfo, asked by the batch's watch.
std::vector<std::string> output_lines(const std::string& program, const std::vector<std::string>& args,
                                      const std::string& folder) {
    const std::string path = find_on_path(program);
    if (path.empty()) return {};
    std::vector<std::string> argv = {path};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string out = folder + "/" + program + ".out";
    int status = -1;
    try {
        status = run_program({argv, folder, out, "/dev/null", 20});
    } catch (const std::exception&) {
        return {};
    }
    std::vector<std::string> lines;
    if (status != 0) return lines;
    std::istringstream in(read_text(out));
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// Whether a node in sinfo's short state (idle, mix, alloc, ...) can take a
// task now or once it is powered up; not a node that is down, drained,
// draining, failing or not responding ("*").
bool usable_node_state(std::string state) {
    while (!state.empty() && (state.back() == '~' || state.back() == '#' || state.back() == '-')) state.pop_back();
    for (const char* usable : {"idle", "mix", "alloc", "comp", "plnd", "resv", "mixed", "allocated", "completing"})
        if (state == usable) return true;
    return false;
}

// While the array waits: when no partition it is queued in has a node that
// is up and usable, two looks in a row, it can never start (sbatch --wait
// would wait for good): the array is cancelled and the run ends with
// Slurm's reason and the nodes' states.
class NodeWatch {
  public:
    NodeWatch(std::string folder, std::string name) : folder_(std::move(folder)), name_(std::move(name)) {}
    void operator()() {
        const std::vector<std::string> queued =
            output_lines("squeue", {"--noheader", "--name=" + name_, "--format=%T|%P|%r"}, folder_);
        std::string reason, states;
        bool can_run = queued.empty();
        for (const std::string& job : queued) {
            const std::size_t bar1 = job.find('|'), bar2 = job.find('|', bar1 + 1);
            if (job.substr(0, bar1) != "PENDING" || bar2 == std::string::npos) {
                can_run = true;
                break;
            }
            reason = job.substr(bar2 + 1);
            std::istringstream partitions(job.substr(bar1 + 1, bar2 - bar1 - 1));
            std::string partition;
            while (std::getline(partitions, partition, ',')) {
                for (const std::string& node :
                     output_lines("sinfo", {"--noheader", "--partition=" + partition, "--format=%a|%t"}, folder_)) {
                    const std::size_t bar = node.find('|');
                    const std::string state = node.substr(bar + 1);
                    if (node.substr(0, bar) == "up" && usable_node_state(state)) can_run = true;
                    states += (states.empty() ? "" : ", ") + partition + " " + node.substr(0, bar) + " " + state;
                }
            }
        }
        strikes_ = can_run ? 0 : strikes_ + 1;
        if (strikes_ < 2) return;
        cancel(folder_, name_);
        throw std::runtime_error("Slurm has no node to run the job array on (" +
                                 (states.empty() ? std::string("no nodes") : "partition " + states) + "): " + reason);
    }

  private:
    std::string folder_, name_;
    int strikes_ = 0;
};

std::string absolute_folder(const std::string& path) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path.empty() ? "." : path, error);
    if (error || !std::filesystem::is_directory(full, error))
        throw std::runtime_error("the Slurm work folder " + (path.empty() ? std::string(".") : path) +
                                 " is not a folder");
    return full.lexically_normal().string();
}

// "1 try", "3 tries": a first run and the retries.
std::string tries_text(int retries) {
    const int tries = std::max(0, retries) + 1;
    return std::to_string(tries) + (tries == 1 ? " try" : " tries");
}

}  // namespace

Runner slurm_runner(const SlurmRunnerOptions& options) {
    return [options](const std::vector<EngineTask>& batch) {
        std::vector<std::string> outputs(batch.size());
        if (batch.empty()) return outputs;
        const std::string sbatch = find_on_path("sbatch");
        if (sbatch.empty())
            throw EngineMissing("Slurm's sbatch is not installed (install it with: apt-get install slurm-client)");
        const std::string base = absolute_folder(options.workdir);

        const StopSignalScope signals;
        PrivateFolder folder(base, ".lpda-model-slurm.");
        double timeout = 0;
        for (std::size_t k = 0; k < batch.size(); ++k) {
            write_text(folder.path + "/part" + std::to_string(k) + ".nec", batch[k].deck);
            timeout = std::max(timeout, engine_limits(batch[k].deck).timeout_seconds);
        }
        const std::string script = folder.path + "/job.sh";
        // The batch's job name: its folder's, unique on the cluster's shared
        // folder.
        const std::string name = folder.path.substr(folder.path.rfind('/') + 2);
        write_text(script, job_script, 0700);
        // Slurm's time limit per task, in whole minutes: the engine's own.
        const std::string minutes = std::to_string(static_cast<long>(std::ceil(timeout / 60.0)) + 1);

        std::vector<std::size_t> pending(batch.size());
        for (std::size_t k = 0; k < pending.size(); ++k) pending[k] = k;
        std::size_t failed_deck = 0;
        std::string failed_why;
        for (int round = 0; round <= std::max(0, options.retries) && !pending.empty(); ++round) {
            const std::string tag = folder.path + "/round" + std::to_string(round);
            std::string array = "--array=" + index_list(pending);
            if (options.jobs > 0) array += "%" + std::to_string(options.jobs);
            std::vector<std::string> argv = {sbatch,
                                             "--wait",
                                             "--parsable",
                                             array,
                                             "--chdir=" + folder.path,
                                             "--output=" + folder.path + "/part%a.log",
                                             "--time=" + minutes};
            argv.insert(argv.end(), options.sbatch_args.begin(), options.sbatch_args.end());
            // Last, so that it stands: Ctrl-C cancels the array by it.
            argv.push_back("--job-name=" + name);
            argv.push_back(script);
            const ProgramRun run{argv, folder.path, tag + ".id", tag + ".err"};
            int status = 0;
            try {
                status = run_program(run, {}, nullptr, NodeWatch(folder.path, name), 5);
            } catch (const Interrupted&) {
                cancel(folder.path, name);
                throw;
            }
            if (job_id(read_text(tag + ".id")).empty()) {
                const std::string why = last_line(read_text(tag + ".err"));
                throw std::runtime_error("Slurm did not take the job array (sbatch: " + status_text(status) + ")" +
                                         (why.empty() ? std::string() : ": " + why));
            }
            std::vector<std::size_t> still;
            for (std::size_t k : pending) {
                const std::string stem = folder.path + "/part" + std::to_string(k);
                std::string output = read_text(stem + ".out");
                if (engine_output_complete(output)) {
                    outputs[k] = std::move(output);
                    continue;
                }
                const std::string log = read_text(stem + ".log");
                if (log.find("lpda-model: nec2c is not installed") != std::string::npos)
                    throw EngineMissing("the NEC-2 engine " + last_line(log).substr(12) +
                                        " (install it there with: apt-get install nec2c)");
                std::error_code ignored;
                std::filesystem::remove(stem + ".out", ignored);
                std::filesystem::remove(stem + ".log", ignored);
                const std::string why = last_line(log);
                if (still.empty()) {
                    failed_deck = k;
                    failed_why = why.empty() ? std::string("its task was lost (no output, no log)") : why;
                }
                still.push_back(k);
            }
            pending = still;
        }
        if (!pending.empty())
            throw EngineFailed("the engine failed for deck " + std::to_string(failed_deck + 1) + " of " +
                               std::to_string(batch.size()) + " in the Slurm job array after " +
                               tries_text(options.retries) + ": " + failed_why);
        return outputs;
    };
}

}  // namespace lpda::model
