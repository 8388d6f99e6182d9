// The runner's options on the command line.
#include "model/cli/runner_command_options.h"

#include <unistd.h>

#include "model/engine/parallel_runner.h"

namespace lpda::model::cli {

void add_runner_options(CLI::App* app, RunnerOptions& o) {
    const char* where = "Engine";
    app->add_option("--runner", o.runner, "where the engine runs: local (default), parallel, slurm")
        ->type_name("local|parallel|slurm")
        ->check(CLI::IsMember({"local", "parallel", "slurm"}))
        ->group(where);
    // The range starts at 1, so a job count of 0 or less is left to mean that the option was not
    // given.
    app->add_option("--jobs", o.jobs, "engine processes at once on this machine (default: the cores)")
        ->type_name("N")
        ->check(CLI::Range(1, 1024))
        ->group(where);
    app->add_option("--hosts", o.hosts, "GNU parallel's --sshloginfile (--runner parallel)")
        ->type_name("FILE")
        ->group(where);
    app->add_option("--workdir", o.workdir, "a folder every Slurm node sees (--runner slurm)")
        ->type_name("DIR")
        ->group(where);
    app->add_option("--slurm-args", o.slurm_args, "further sbatch options (--runner slurm)")
        ->type_name("\"...\"")
        ->group(where);
}

// A count given on the command line wins; otherwise the cores now online are counted. Where the
// system cannot tell, sysconf returns -1 and the answer is 1, so it is never below 1.
int local_jobs(const RunnerOptions& o) {
    if (o.jobs > 0) return o.jobs;
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

int runner_slots(const RunnerOptions& o) {
    if (o.runner == "parallel") {
        ParallelRunnerOptions p;
        p.hosts_file = o.hosts;
        p.jobs = o.jobs;
        // With the count cleared, local_jobs returns the cores, not --jobs. With --jobs 4 on 16
        // cores, parallel_slots gets 4 in p.jobs and 16 as its second argument.
        RunnerOptions here = o;
        here.jobs = 0;
        return parallel_slots(p, local_jobs(here));
    }
    return local_jobs(o);
}

// This machine's processes (--jobs of them, the cores by default), GNU
// parallel over the hosts file, or a Slurm job array.
Runner chosen_runner(const RunnerOptions& o) {
    RunnerOptions r = o;
    // Only the local runner gets the core count filled in; the others receive the count as it was
    // typed.
    if (r.runner == "local") r.jobs = local_jobs(o);
    return make_runner(r);
}

}  // namespace lpda::model::cli
