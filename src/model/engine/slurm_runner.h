// The engine on a Slurm cluster: a job array per batch, one task a deck,
// the decks and outputs in a folder that every node sees.
#pragma once

#include <string>
#include <vector>

#include "model/engine/runner.h"

namespace lpda::model {

struct SlurmRunnerOptions {
    // The folder all nodes see, in which each batch gets a private folder
    // (removed at its end); "" for the current folder.
    std::string workdir;
    // Further sbatch options, one a word (a partition, an account, a time).
    std::vector<std::string> sbatch_args;
    // At most this many tasks of an array at once (0: as many as Slurm gives).
    int jobs = 0;
    // How many more times a deck whose task failed or was lost is run again
    // (those decks alone, in an array of their own).
    int retries = 2;
};

// Throws EngineMissing when sbatch is missing here or nec2c on a node,
// EngineFailed when a deck still fails after its retries (with its task's
// error), std::runtime_error when Slurm refuses the array (a cluster without
// nodes, a controller that does not answer), Interrupted on Ctrl-C (the
// array cancelled, sbatch ended, the folder removed).
Runner slurm_runner(const SlurmRunnerOptions& options);

}  // namespace lpda::model
