/*
 * Declares the options of the tolerance subcommand and carries out its run. The run goes from
 * cheap checks to costly work: the errors and the runner are settled first, then the design and
 * its model, then the state folder and the output files, and only then the trials. The settings
 * must be complete before the state folder is opened, because its identity is computed from them
 * and the model. Usage faults found on the way leave as UsageError, whichever module reported
 * them. The results go to the CSV and SVG files if asked for, then to a text report, and the
 * nominal design alone decides the returned status.
 */
#include "model/cli/tolerance_command.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>

#include "model/cli/command.h"
#include "model/cli/error_options.h"
#include "model/cli/runner_command_options.h"
#include "model/engine/engine_run.h"
#include "model/report/output_file.h"
#include "model/tolerance/tolerance.h"
#include "model/tolerance/tolerance_report.h"

namespace lpda::model::cli {

CLI::App* add_tolerance_command(CLI::App& app, ToleranceOptions& o) {
    CLI::App* sub = app.add_subcommand(
        "tolerance", "run the array as built with random cutting and drilling errors, many times, in nec2c");
    add_design_options(sub, o.design);
    add_feeder_options(sub, o.feeder);
    add_model_options(sub, o.model);
    add_error_options(sub, o.errors);
    const char* run = "Trials";
    sub->add_option("--trials", o.trials, "trials (default 100)")
        ->type_name("N")
        ->check(decimal_digits)
        ->check(CLI::Range(1, 100000))
        ->group(run);
    sub->add_option("--seed", o.seed, "the seed every error is drawn from (default 1)")
        ->type_name("N")
        ->check(decimal_digits)
        ->group(run);
    // Unlike --trials, this count may be 0, which turns the search for the dominant error off.
    sub->add_option("--source-trials", o.source_trials,
                    "with more than one error: each alone over the first N trials' draws, to find the one that "
                    "moves the worst SWR most (default 20; 0: not looked for)")
        ->type_name("N")
        ->check(decimal_digits)
        ->check(CLI::Range(0, 100000))
        ->group(run);
    add_number(sub, "--swr-ref", o.swr_ref, "SWR reference resistance (default: --r0)")
        ->type_name("OHMS")
        ->check(above_zero("ohms"))
        ->group(run);
    sub->add_option("--csv", o.csv_file, "one row per trial as CSV to FILE (- for standard output)")
        ->type_name("FILE")
        ->group(run);
    sub->add_option("--svg", o.svg_file, "the trials' SWR curves and the histograms to FILE (- for standard output)")
        ->type_name("FILE")
        ->group(run);
    sub->add_option("--state", o.state_dir, "keep every trial in DIR, and resume from it")
        ->type_name("DIR")
        ->group(run);
    add_number(sub, "--engine-timeout", o.engine_timeout,
               "seconds one engine process may run before it is stopped (default: scaled with its deck)")
        ->type_name("S")
        ->check(above_zero("seconds"))
        ->group(run);
    add_runner_options(sub, o.runner);
    // Appended to the footer already there, so that text set earlier is kept.
    sub->footer(sub->get_footer() +
                "\n\nExit status: 0 when the run is done and the nominal design passes its checks, 3 when the "
                "nominal design FAILs a check (the trials are still run and reported), 2 for a usage error (no "
                "error given, an error as large as the shortest element, a state folder made by other options), "
                "1 for a design fault, the engine missing or failing, or an output that cannot be written.");
    return sub;
}

int run_tolerance_command(const ToleranceOptions& o) {
    const ModelOptions options = engine_run_options(o.model, o.engine_timeout, o.csv_file, o.svg_file);
    ToleranceSettings s;
    s.errors = errors_of(o.errors);
    // Without an error every trial would equal the nominal design, so the run is refused before
    // any design work.
    if (!s.errors.any())
        throw UsageError(
            "no error given: name at least one of --length-error, --position-error, --diameter-error, "
            "--spacing-error");
    s.trials = o.trials;
    s.seed = o.seed;
    s.source_trials = o.source_trials;
    // Four decks for every deck the runner runs at once, so that a few big
    // trials still keep its processes busy (a Slurm cluster's slots are not
    // known here).
    if (o.runner.runner != "slurm") s.batching.min_tasks = 4 * runner_slots(o.runner);
    Runner runner;
    // A bad choice of runner is reported like any other usage error, and before the design is
    // worked out.
    try {
        runner = chosen_runner(o.runner);
    } catch (const RunnerUsageError& e) {
        throw UsageError(e.what());
    }
    const ModelDesign design = checked_design(o.design, o.feeder);
    const NecModel model = checked_model(design, o.feeder, options);
    // This check needs the finished model, since the errors are compared with its elements. An
    // empty text means that nothing is wrong.
    if (const std::string problem = errors_problem(model, s.errors); !problem.empty()) throw UsageError(problem);
    // Unless --swr-ref was given, the reference is the r0 of the checked design. It has to be set
    // before tolerance_identity reads the settings below.
    s.swr_ref = o.swr_ref.given() ? static_cast<double>(o.swr_ref.value) : design.state.r0;
    // The optional lets the folder be constructed inside the try block and still live until the
    // end of the run.
    std::optional<StateFolder> state;
    try {
        state.emplace(o.state_dir, tolerance_identity(model, s), "tolerance run", std::vector<std::string>{"trials"});
    } catch (const StateUsageError& e) {
        throw UsageError(e.what());
    }
    // The outputs are opened before the engine runs; from here a Ctrl-C
    // ends the run through Interrupted, which removes their temporary files.
    const StopSignalScope stop_signals;
    // Declared after the signal scope, so destroyed before it: the temporary files are cleaned up
    // while a stop signal still only sets a flag. An output not asked for stays empty.
    std::optional<OutputFile> csv_out, svg_out;
    if (!o.csv_file.empty()) csv_out.emplace(o.csv_file);
    if (!o.svg_file.empty()) svg_out.emplace(o.svg_file);
    // When the CSV or the SVG takes standard output, the report moves to standard error so that
    // the two do not mix.
    const bool report_to_stderr =
        (csv_out && csv_out->is_standard_output()) || (svg_out && svg_out->is_standard_output());
    print_warnings(model.warnings);
    const bool tty = isatty(2) != 0;
    const auto start = std::chrono::steady_clock::now();
    // The carriage return redraws one line in place, so progress is shown only when standard error
    // is a terminal; a log file gets none of it.
    const ToleranceResult r = run_tolerance(model, s, runner, *state, [tty](int done, int total) {
        if (tty) std::fprintf(stderr, "\rlpda-model: %d of %d analyses", done, total);
    });
    if (tty) std::fputc('\n', stderr);
    // A stop signal that was flagged but has not yet ended the run does so here, before either
    // output is committed.
    if (StopSignalScope::arrived() != 0) throw Interrupted(StopSignalScope::arrived());
    if (csv_out) csv_out->commit(tolerance_csv(r));
    if (svg_out) svg_out->commit(tolerance_svg(model, s, r));
    const std::string report = tolerance_report(model, s, r);
    if (report_to_stderr) std::fputs(report.c_str(), stderr);
    else write_out("", report);
    // Taken after the outputs and the report are written, so the time includes them as well as the
    // analyses.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "lpda-model: %zu trials and the nominal; %d analyses run, %d from the state; %.1f s\n",
                 r.trials.size(), r.counts.analysed, r.counts.from_state, seconds);
    // Failing trials do not change the status: if the nominal passes and 30 of 100 trials fail, it
    // is still 0.
    return r.nominal.passes ? 0 : 3;
}

}  // namespace lpda::model::cli
