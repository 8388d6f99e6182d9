#include "model/cli/analyse_command.h"

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "model/analysis/analysis.h"
#include "model/analysis/checks.h"
#include "model/cli/command.h"
#include "model/engine/engine_run.h"
#include "model/report/output_file.h"
#include "model/report/svg_report.h"

namespace lpda::model::cli {

namespace {

int default_jobs() {
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    return cores > 0 ? static_cast<int>(cores) : 1;
}

}  // namespace

CLI::App* add_analyse_command(CLI::App& app, AnalyseOptions& o) {
    CLI::App* sub = app.add_subcommand("analyse", "run the model in nec2c across the band and check it");
    sub->alias("analyze");
    add_design_options(sub, o.design);
    add_feeder_options(sub, o.feeder);
    add_model_options(sub, o.model);
    sub->add_option("--jobs", o.jobs, "engine processes at once (default: the cores)")
        ->type_name("N")
        ->check(decimal_digits)
        ->check(CLI::Range(1, 1024));
    add_number(sub, "--swr-ref", o.swr_ref, "SWR reference resistance (default: --r0)")
        ->type_name("OHMS")
        ->check(above_zero("ohms"));
    sub->add_option("--csv", o.csv_file, "write the table as CSV to FILE (- for standard output)")->type_name("FILE");
    sub->add_option("--svg", o.svg_file,
                    "draw the checks, the plots, the patterns and the array to FILE (- for standard output)")
        ->type_name("FILE");
    sub->add_flag("--no-refine", o.no_refine, "the plain sweep only, not refined where the curves turn");
    sub->add_flag("--no-convergence", o.no_convergence, "skip the run with twice the segments at the band's centre");
    add_number(sub, "--engine-timeout", o.engine_timeout,
               "seconds one engine process may run before it is stopped (default: scaled with the "
               "segments and frequencies of its deck)")
        ->type_name("S")
        ->check(above_zero("seconds"));
    sub->footer(
        sub->get_footer() +
        "\n\nExit status: 0 when no check fails (WARN and note lines included), 3 when a check FAILs (the analysis "
        "ran; the design fails), 2 for a usage error or a design that describes no array, 1 for a design fault, the "
        "engine missing or failing, or an output that cannot be written.");
    return sub;
}

int run_analyse(const AnalyseOptions& o) {
    const ModelOptions options = engine_run_options(o.model, o.engine_timeout, o.csv_file, o.svg_file);
    const ModelDesign design = checked_design(o.design, o.feeder);
    const NecModel model = checked_model(design, o.feeder, options);
    // The outputs are opened first, so that one that cannot be written is
    // found before the engine runs; from here a Ctrl-C ends the run through
    // Interrupted, which removes their temporary files.
    const StopSignalScope stop_signals;
    std::optional<OutputFile> csv_out, svg_out;
    if (!o.csv_file.empty()) csv_out.emplace(o.csv_file);
    if (!o.svg_file.empty()) svg_out.emplace(o.svg_file);
    // With a file on standard output the report goes to standard error.
    const bool report_to_stderr =
        (csv_out && csv_out->is_standard_output()) || (svg_out && svg_out->is_standard_output());
    print_warnings(model.warnings);
    const int jobs = o.jobs > 0 ? o.jobs : default_jobs();
    AnalysisOptions analysis_options;
    analysis_options.refine = !o.no_refine;
    analysis_options.convergence = !o.no_convergence;
    const double swr_ref = o.swr_ref.given() ? static_cast<double>(o.swr_ref.value) : design.state.r0;
    const Analysis a = run_analysis(model, jobs, swr_ref, isatty(2) != 0, analysis_options);
    // A Ctrl-C after the last engine run still ends the program, before
    // any output is written.
    if (StopSignalScope::arrived() != 0) throw Interrupted(StopSignalScope::arrived());
    // The files first: a standard output that goes away (| head) does not
    // cost them.
    if (csv_out) csv_out->commit(analysis_csv(a));
    if (svg_out) svg_out->commit(analysis_svg(model, a));
    const std::string report = analysis_table(a) + "\n" + analysis_summary(model, a);
    if (report_to_stderr) std::fputs(report.c_str(), stderr);
    else write_out("", report);
    return checks_exit_status(a.checks);
}

}  // namespace lpda::model::cli
