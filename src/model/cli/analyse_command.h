// lpda-model analyse: the designed array run in the engine across the band
// and checked; the report, and the CSV and SVG files asked for.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "model/cli/design_options.h"
#include "model/cli/model_options.h"

namespace lpda::model::cli {

struct AnalyseOptions {
    DesignOptions design;
    FeederOptions feeder;
    ModelCommandOptions model;
    int jobs = 0;  // 0: the cores
    Given<float> swr_ref;
    std::string csv_file, svg_file;
    bool no_refine = false, no_convergence = false;
    Given<float> engine_timeout;
};

CLI::App* add_analyse_command(CLI::App& app, AnalyseOptions& options);
int run_analyse(const AnalyseOptions& options);

}  // namespace lpda::model::cli
