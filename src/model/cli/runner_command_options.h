// The options that choose where the engine runs (--runner, --jobs, --hosts,
// --workdir, --slurm-args), shared by the subcommands that run many decks.
#pragma once

#include <CLI/CLI.hpp>

#include "model/engine/runner_options.h"

namespace lpda::model::cli {

// Adds the options to the subcommand, in their own group.
void add_runner_options(CLI::App* app, RunnerOptions& o);

// The processes at once on this machine: --jobs, or the cores.
int local_jobs(const RunnerOptions& o);

// The decks the runner runs at once, for spreading a sweep over decks: the
// local jobs, the hosts file's slots (GNU parallel), or --jobs or this
// machine's cores (Slurm, whose nodes are not known here).
int runner_slots(const RunnerOptions& o);

// The runner the options name; throws RunnerUsageError (a usage error).
Runner chosen_runner(const RunnerOptions& o);

}  // namespace lpda::model::cli
