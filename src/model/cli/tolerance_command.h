// lpda-model tolerance: the designed array built with the builder's random
// cutting and drilling errors, many times over, each trial analysed in the
// engine; the spread of its worst SWR, least gain and least F/B.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <string>

#include "model/cli/design_options.h"
#include "model/cli/error_options.h"
#include "model/cli/model_options.h"
#include "model/engine/runner_options.h"

namespace lpda::model::cli {

struct ToleranceOptions {
    DesignOptions design;
    FeederOptions feeder;
    ModelCommandOptions model;
    RunnerOptions runner;
    ErrorOptions errors;
    int trials = 100;
    std::uint64_t seed = 1;
    int source_trials = 20;
    Given<float> swr_ref;
    std::string csv_file, svg_file, state_dir;
    Given<float> engine_timeout;
};

CLI::App* add_tolerance_command(CLI::App& app, ToleranceOptions& options);
int run_tolerance_command(const ToleranceOptions& options);

}  // namespace lpda::model::cli
