/*
 * Registers the design and feeder options and turns the parsed values into a computed design.
 * checked_design fills a DesignRequest, runs the calculations on it and reports both ways of
 * failing as CommandFailed. Each option keeps its text beside its value, and the text goes into
 * the fault's message.
 */
#include "model/cli/design_options.h"

#include <optional>

#include "model/cli/command.h"

namespace lpda::model::cli {

void add_design_options(CLI::App* app, DesignOptions& o) {
    add_number(app, "--low", o.low, "lowest frequency, MHz")->required()->type_name("MHZ")->group("Design");
    add_number(app, "--high", o.high, "highest frequency, MHz")->required()->type_name("MHZ")->group("Design");
    add_number(app, "--tau", o.tau, "scale factor TAU (default 0.9)")->type_name("TAU")->group("Design");
    auto* sigma =
        add_number(app, "--sigma", o.sigma, "spacing factor SIGMA (default 0.05)")->type_name("SIGMA")->group("Design");
    auto* alpha = add_number(app, "--alpha", o.alpha, "half apex angle instead of SIGMA, degrees")
                      ->type_name("DEG")
                      ->group("Design");
    // The parser refuses a command line with both, so design_request gets at most one of them.
    sigma->excludes(alpha);
    alpha->excludes(sigma);
}

void add_feeder_options(CLI::App* app, FeederOptions& o) {
    add_number(app, "--r0", o.r0, "desired input resistance R0 (default 200)")->type_name("OHMS")->group("Feeder");
    add_length(app, "--element-dia", o.element_dia, "element diameter (default 0.125 in)")
        ->type_name("LEN")
        ->group("Feeder");
    add_length(app, "--feeder-dia", o.feeder_dia, "feeder wire diameter (default 0.125 in)")
        ->type_name("LEN")
        ->group("Feeder");
    add_length(app, "--feeder-spacing", o.feeder_spacing, "feeder wire spacing (default: the required spacing)")
        ->type_name("LEN")
        ->group("Feeder");
    add_number(app, "--feeder-vf", o.feeder_vf, "the feeder line's velocity factor (default 1, air)")
        ->type_name("V")
        ->group("Feeder")
        ->check(velocity_factor);
    // Sets the footer. A subcommand with more to say reads it back through get_footer and appends,
    // so it must do that after this call.
    app->footer("A LEN is in inches, or carries a unit: 12.7mm, 1.27cm, 0.0127m, 0.5in, 1ft.");
}

std::string asked(const DesignOptions& d, const FeederOptions& f) {
    std::string a = "--low " + d.low.text + " --high " + d.high.text + " --tau " + d.tau.text;
    // The angle replaces SIGMA here as it does in the request. SIGMA has no default in
    // DesignOptions, so the 0.05 written out below has to stay equal to DesignRequest's own
    // default.
    if (d.alpha.given()) a += " --alpha " + d.alpha.text;
    else a += " --sigma " + (d.sigma.given() ? d.sigma.text : std::string("0.05"));
    a += " --r0 " + f.r0.text + " --element-dia " + f.element_dia.text + " --feeder-dia " + f.feeder_dia.text;
    if (f.feeder_spacing.given()) a += " --feeder-spacing " + f.feeder_spacing.text;
    return a;
}

namespace {

DesignRequest design_request(const DesignOptions& d, const FeederOptions& f) {
    DesignRequest r;
    r.f_low = d.low.value;
    r.f_high = d.high.value;
    r.tau = d.tau.value;
    // What is not given keeps DesignRequest's default: SIGMA 0.05, velocity factor 1, and an empty
    // feeder spacing, which means the required one.
    if (d.sigma.given()) r.sigma = d.sigma.value;
    if (d.alpha.given()) r.alpha_degrees = d.alpha.value;
    r.r0 = f.r0.value;
    r.element_dia = f.element_dia.value;
    r.feeder_dia = f.feeder_dia.value;
    if (f.feeder_spacing.given()) r.feeder_spacing = f.feeder_spacing.value;
    if (f.feeder_vf.given()) r.feeder_vf = f.feeder_vf.value;
    return r;
}

}  // namespace

ModelDesign checked_design(const DesignOptions& design, const FeederOptions& feeder) {
    ModelDesign d;
    try {
        d = compute_model_design(design_request(design, feeder));
    } catch (const DesignFault& fault) {
        // The fault's text gains the options as typed, so the user sees which values led to it.
        throw CommandFailed(1, std::string(fault.what()) + ", for " + asked(design, feeder));
    }
    // Asked after the calculations, since the reason may be the number of elements they gave. A
    // band of 30 to 14 MHz ends here with status 2.
    if (const std::optional<std::string> why = no_array_reason(d)) throw CommandFailed(2, *why);
    return d;
}

}  // namespace lpda::model::cli
