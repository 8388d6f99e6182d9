// A runner: where the engine runs. It takes a batch of decks (normally one
// per candidate design, all its frequencies in one engine process) and gives
// back their engine outputs in the batch's order, whatever order they finish
// in, so that what is computed from them never depends on where or how fast
// the engine ran. The search and the tolerance runs know runners only by this
// seam: this machine's processes (local_runner), GNU parallel over ssh, or a
// Slurm job array.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/engine/engine_run.h"

namespace lpda::model {

// Throws EngineMissing, EngineFailed, Interrupted or std::runtime_error, as
// run_engine does; a runner that retries says so in its error text.
using Runner = std::function<std::vector<std::string>(const std::vector<EngineTask>& batch)>;

// Engine processes on this machine, at most `jobs` at once.
Runner local_runner(int jobs, bool progress);

// The same runner, handed each batch with its costliest decks first (by
// engine_seconds_estimate, ties in the batch's order), so that the last
// decks to start are short ones and no engine is left running alone at the
// end of a batch; the outputs still come back in the batch's order.
Runner costliest_first(Runner inner);

}  // namespace lpda::model
