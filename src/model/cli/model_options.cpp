/*
 * Registers the options for the model and turns them into ModelOptions, then into a NecModel.
 * model_options refuses contradictions between options, engine_run_options adds what a run of the
 * engine needs, and checked_model refuses a feeder impedance that is not positive before it
 * builds. A usage error therefore shows before any design is computed, as the callers convert the
 * options first.
 */
#include "model/cli/model_options.h"

#include <cstdio>
#include <stdexcept>

#include "model/cli/command.h"
#include "model/engine/engine_run.h"
#include "model/report/output_file.h"

namespace lpda::model::cli {

void add_model_options(CLI::App* app, ModelCommandOptions& o) {
    // The range check applies to a typed value, so the initial 0 can't be typed and still means
    // that no count was given.
    app->add_option("--points", o.points,
                    "frequencies in the sweep, --low to --high (default: a step of about 0.25 MHz at 30 MHz, scaled "
                    "with frequency)")
        ->type_name("N")
        ->check(decimal_digits)
        ->check(CLI::Range(2, 100000))
        ->group("Model");
    app->add_option("--stub", o.stub, "termination behind the longest element (default shorted)")
        ->type_name("shorted|none")
        ->check(CLI::IsMember({"shorted", "none"}))
        ->group("Model");
    add_length(app, "--stub-length", o.stub_length, "length of the shorted stub (default: the design's stub length)")
        ->type_name("LEN")
        ->group("Model");
    add_height(app, "--height", o.height,
               "height over average ground, metres or with a unit: 15m, 50ft (default: free space)")
        ->type_name("HEIGHT")
        ->group("Model");
    app->add_flag("--uncrossed-feeder", o.uncrossed,
                  "model the feeder NOT transposed, to see the fault that the checks catch")
        ->group("Model");
    app->add_option("--segments-per-wavelength", o.segments_per_wavelength,
                    "segments per wavelength at the highest frequency (default " +
                        std::to_string(default_segments_per_wavelength) + ")")
        ->type_name("N")
        ->check(CLI::Range(5, 200))
        ->group("Model");
    add_number(app, "--sweep-low", o.sweep_low, "lowest frequency of the sweep, MHz (default --low)")
        ->type_name("MHZ")
        ->group("Model")
        ->check(above_zero("MHz"));
    add_number(app, "--sweep-high", o.sweep_high, "highest frequency of the sweep, MHz (default --high)")
        ->type_name("MHZ")
        ->group("Model");
}

ModelOptions model_options(const ModelCommandOptions& c) {
    ModelOptions o;
    o.points = c.points;
    // Whatever is not "shorted" counts as no stub; the parser's check leaves "none" as the one
    // other word.
    o.stub = c.stub == "shorted";
    if (c.stub_length.given()) {
        if (!o.stub) throw UsageError("--stub-length: not with --stub none, which models no stub");
        o.stub_inches = c.stub_length.value;
    }
    if (c.height.given()) o.height_m = c.height.value;
    o.crossed = !c.uncrossed;
    o.segments_per_wavelength = c.segments_per_wavelength;
    if (c.sweep_low.given()) o.sweep_low = c.sweep_low.value;
    if (c.sweep_high.given()) o.sweep_high = c.sweep_high.value;
    // Compared when both are given. Equal limits are refused too: 14 and 14 make no sweep, 14 and
    // 14.5 do.
    if (o.sweep_low && o.sweep_high && !(*o.sweep_high > *o.sweep_low))
        throw UsageError("--sweep-high: must be above --sweep-low");
    return o;
}

NecModel checked_model(const ModelDesign& design, const FeederOptions& feeder, const ModelOptions& options) {
    // Written as "not above 0" so that a NaN impedance is refused along with zero and negative
    // ones.
    if (!(design.state.z0_actual > 0)) {
        // A spacing that was given sets the impedance, so it is the one to check. Without it the
        // required spacing is used, and R0 is named instead.
        const std::string given =
            feeder.feeder_spacing.given() ? "--feeder-spacing " + feeder.feeder_spacing.text : "--r0 " + feeder.r0.text;
        char z0[32];
        std::snprintf(z0, sizeof z0, "%g", static_cast<double>(design.state.z0_actual));
        throw std::runtime_error("the feeder's Z0 is " + std::string(z0) + " ohm, which cannot be modelled; check " +
                                 given);
    }
    return build_nec_model(design, options, LPDA_VERSION);
}

ModelOptions engine_run_options(const ModelCommandOptions& options, const Given<float>& engine_timeout,
                                const std::string& csv_file, const std::string& svg_file) {
    // Converted first, so that contradictory options throw before the timeout below is changed.
    const ModelOptions o = model_options(options);
    // The timeout is not part of the returned options. It is set here, apart from them, so this
    // function has to be called before the engine runs.
    if (engine_timeout.given()) set_engine_timeout(engine_timeout.value);
    if (const std::string twice = same_file_named_twice({{"--csv", csv_file}, {"--svg", svg_file}}); !twice.empty())
        throw UsageError(twice);
    return o;
}

}  // namespace lpda::model::cli
