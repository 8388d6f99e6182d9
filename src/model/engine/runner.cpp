// The runner of this machine: run_engine's processes.
#include "model/engine/runner.h"

#include <algorithm>

namespace lpda::model {

Runner local_runner(int jobs, bool progress) {
    return [jobs, progress](const std::vector<EngineTask>& batch) {
        if (batch.empty()) return std::vector<std::string>{};
        return run_engine(batch, std::max(1, std::min(jobs, static_cast<int>(batch.size()))), progress);
    };
}

}  // namespace lpda::model
