// The engine on other machines through GNU parallel over ssh: each deck is
// sent to a worker, run there in nec2c, and its output brought back. The
// workers need nothing but nec2c and rsync (which the transfers use).
#pragma once

#include <string>

#include "model/engine/runner.h"

namespace lpda::model {

struct ParallelRunnerOptions {
    // The workers, in GNU parallel's --sshloginfile format: a login a line,
    // "4/user@host" or with the ssh command "2/ssh -p 2222 user@host".
    std::string hosts_file;
    // How many decks a login runs at once where its line gives no number
    // (0: GNU parallel's own default, one per core of the worker).
    int jobs = 0;
    // How many more times a deck whose worker failed, or whose output did
    // not come back whole, is sent again (that deck alone).
    int retries = 2;
};

// Throws EngineMissing when GNU parallel is missing here or nec2c on a
// worker, EngineFailed when a deck still fails after its retries (naming the
// worker and its error), std::runtime_error when no worker can be reached,
// Interrupted on Ctrl-C (GNU parallel, its ssh processes and the jobs they
// run are ended, the local folder removed).
Runner parallel_runner(const ParallelRunnerOptions& options);

// How many decks the workers run at once: each login's "N/", else
// `options.jobs`, else `cores_here` (GNU parallel's own default is the
// worker's cores, which are not known here); at least one.
int parallel_slots(const ParallelRunnerOptions& options, int cores_here);

}  // namespace lpda::model
