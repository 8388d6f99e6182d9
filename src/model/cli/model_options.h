// The options that say how the array is modelled (the sweep, the stub, the
// ground, the feeder's crossing, the segmentation), shared by the
// subcommands that write or run a deck, and the model they ask for.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "model/cli/design_options.h"
#include "model/cli/validators.h"
#include "model/nec/nec_model.h"

namespace lpda::model::cli {

struct ModelCommandOptions {
    int points = 0;
    std::string stub = "shorted";
    Given<float> stub_length;
    Given<float> height;
    bool uncrossed = false;
    int segments_per_wavelength = default_segments_per_wavelength;
    Given<float> sweep_low, sweep_high;
};

void add_model_options(CLI::App* app, ModelCommandOptions& options);

// The model's options; throws UsageError for options that contradict each
// other.
ModelOptions model_options(const ModelCommandOptions& options);

// What every subcommand that runs the engine begins with: the model's
// options, --engine-timeout set when given, and --csv and --svg checked not
// to name one file. Throws UsageError.
ModelOptions engine_run_options(const ModelCommandOptions& options, const Given<float>& engine_timeout,
                                const std::string& csv_file, const std::string& svg_file);

// The NEC-2 model of a design; a feeder the engine cannot model is said in
// terms of the option that gave it (std::runtime_error).
NecModel checked_model(const ModelDesign& design, const FeederOptions& feeder, const ModelOptions& options);

}  // namespace lpda::model::cli
