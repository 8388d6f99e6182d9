// The options that say the design (the band, TAU, SIGMA or the apex angle)
// and its feeder (R0, the diameters, the spacing, the line's velocity
// factor), shared by every subcommand, and the design they ask for.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "model/array/model_design.h"
#include "model/cli/validators.h"

namespace lpda::model::cli {

struct DesignOptions {
    Given<float> low, high;
    Given<float> tau = default_number("0.9");
    Given<float> sigma, alpha;
};

struct FeederOptions {
    Given<float> r0 = default_number("200");
    Given<float> element_dia = default_length("0.125");
    Given<float> feeder_dia = default_length("0.125");
    Given<float> feeder_spacing;
    Given<float> feeder_vf;
};

void add_design_options(CLI::App* app, DesignOptions& options);
void add_feeder_options(CLI::App* app, FeederOptions& options);

// The dialog's calculations run on the options; a design fault is
// CommandFailed (status 1) naming what was asked, a design that describes
// no array CommandFailed with status 2.
ModelDesign checked_design(const DesignOptions& design, const FeederOptions& feeder);

// The options as typed, for a message about the design they ask for.
std::string asked(const DesignOptions& design, const FeederOptions& feeder);

}  // namespace lpda::model::cli
