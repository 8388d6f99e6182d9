// The builder's errors as options.
#include "model/cli/error_options.h"

namespace lpda::model::cli {

namespace {

// An error of 0.125 inch gives 0.003175 m. One not given gives 0, the same as no error at all.
double metres(const Given<float>& inches) { return inches.given() ? static_cast<double>(inches.value) * 0.0254 : 0.0; }

}  // namespace

void add_error_options(CLI::App* app, ErrorOptions& o) {
    // The half-width counts to each side: a length error of 0.1 inch lets an element come out up
    // to 0.1 inch too long or too short.
    const char* errors = "Errors (each the half-width of a uniform error, drawn per element and trial)";
    add_length(app, "--length-error", o.length_error, "each element's length")->type_name("LEN")->group(errors);
    add_length(app, "--position-error", o.position_error, "each element's place along the boom")
        ->type_name("LEN")
        ->group(errors);
    add_length(app, "--diameter-error", o.diameter_error, "each element's diameter")->type_name("LEN")->group(errors);
    add_length(app, "--spacing-error", o.spacing_error, "the feeder wires' spacing, each line between elements")
        ->type_name("LEN")
        ->group(errors);
}

// The optimise command calls any() on this result to tell whether an error was asked for, so an
// option not given must stay at exactly 0.
ToleranceErrors errors_of(const ErrorOptions& o) {
    ToleranceErrors e;
    e.length_m = metres(o.length_error);
    e.position_m = metres(o.position_error);
    e.diameter_m = metres(o.diameter_error);
    e.spacing_m = metres(o.spacing_error);
    return e;
}

}  // namespace lpda::model::cli
