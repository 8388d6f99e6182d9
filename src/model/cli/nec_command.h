// lpda-model nec: the NEC-2 deck of the designed array.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "model/cli/design_options.h"
#include "model/cli/model_options.h"

namespace lpda::model::cli {

struct NecOptions {
    DesignOptions design;
    FeederOptions feeder;
    ModelCommandOptions model;
    std::string output;
};

CLI::App* add_nec_command(CLI::App& app, NecOptions& options);
int run_nec(const NecOptions& options);

}  // namespace lpda::model::cli
