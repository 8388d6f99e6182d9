// lpda-model optimise: the design search, its options and its run.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

#include "model/array/model_design.h"
#include "model/cli/design_options.h"
#include "model/cli/error_options.h"
#include "model/cli/model_options.h"
#include "model/engine/runner_options.h"
#include "model/nec/nec_model.h"
#include "model/search/search.h"

namespace lpda::model {

// The options as typed; the design, feeder and model options are the other
// subcommands' own, and come in already read.
struct OptimiseOptions {
    std::string vary = "band,tau,sigma,r0";
    std::string design_low_range, design_high_range;
    std::string tau_range = "0.8:0.98", sigma_range = "0.03:0.2", r0_range = "100:400", stub_range;
    std::string max_boom, max_elements, min_gain, min_fb, max_swr;
    std::string swr_ref = "200";
    std::string goal = "swr";
    std::string pareto_file, csv_file, svg_file, state_dir;
    int evaluations = SearchSettings{}.evaluations;
    unsigned seed = 1;
    RunnerOptions runner;
    std::optional<double> robust;  // --robust P
    int robust_trials = 20;
    cli::ErrorOptions errors;  // what --robust draws
};

void add_optimise_options(CLI::App* app, OptimiseOptions& o);

// Runs the search on the design the other options describe; the exit
// status: 0 a design meets the limits, 3 none does (the closest shown), 2 a
// usage error, 1 the engine missing or failing or an output not written.
int run_optimise(const OptimiseOptions& o, const DesignRequest& base, const ModelOptions& model,
                 const std::string& version);

namespace cli {

// The subcommand as the others are: the design, feeder and model options
// they share, and the search's own.
struct OptimiseCommandOptions {
    DesignOptions design;
    FeederOptions feeder;
    ModelCommandOptions model;
    OptimiseOptions search;
};

CLI::App* add_optimise_command(CLI::App& app, OptimiseCommandOptions& options);
int run_optimise_command(const OptimiseCommandOptions& options);

}  // namespace cli

}  // namespace lpda::model
