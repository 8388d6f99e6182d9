// The builder's errors on the command line (--length-error,
// --position-error, --diameter-error, --spacing-error): the tolerance run's,
// and the search's with --robust.
#pragma once

#include <CLI/CLI.hpp>

#include "model/cli/validators.h"
#include "model/tolerance/tolerance.h"

namespace lpda::model::cli {

struct ErrorOptions {
    Given<float> length_error, position_error, diameter_error, spacing_error;  // inches as read
};

// Adds the four options to the subcommand, in their own group.
void add_error_options(CLI::App* app, ErrorOptions& o);

// The half-widths in metres, 0 for an error not given.
ToleranceErrors errors_of(const ErrorOptions& o);

}  // namespace lpda::model::cli
