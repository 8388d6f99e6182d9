// lpda-model cutlist: the workshop cut list of the designed array.
#pragma once

#include <CLI/CLI.hpp>

#include "model/cli/design_options.h"

namespace lpda::model::cli {

struct CutlistOptions {
    DesignOptions design;
    FeederOptions feeder;
    bool csv = false;
};

CLI::App* add_cutlist_command(CLI::App& app, CutlistOptions& options);
int run_cutlist(const CutlistOptions& options);

}  // namespace lpda::model::cli
