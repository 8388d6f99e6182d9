// lpda-model: the array that the lpda dialog designs, as a workshop cut
// list, as a NEC-2 model, and as the engine's simulation of it, from the
// dialog's own numbers. The command line is parsed with CLI11.
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "model/analysis/analysis.h"
#include "model/analysis/checks.h"
#include "model/array/cutlist.h"
#include "model/array/feeder_line.h"
#include "model/array/lengths.h"
#include "model/array/model_design.h"
#include "model/cli/optimise_command.h"
#include "model/engine/engine_run.h"
#include "model/nec/nec_model.h"
#include "model/report/output_file.h"
#include "model/report/svg_report.h"

namespace {

using namespace lpda::model;

// A usage error found after CLI11's own parsing (a malformed number).
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The options as typed; converted once parsing is done.
struct Typed {
    std::string low, high, tau = "0.9", sigma, alpha;
    std::string r0 = "200", element_dia = "0.125", feeder_dia = "0.125", feeder_spacing;
    std::string feeder_vf;
    bool csv = false;
    std::string output;
    int points = 0;
    std::string stub = "shorted", stub_length, height;
    bool uncrossed = false;
    int jobs = 0;
    std::string swr_ref, csv_file, svg_file, engine_timeout;
    bool no_refine = false, no_convergence = false;
    int segments_per_wavelength = default_segments_per_wavelength;
    std::string sweep_low, sweep_high;
};

// No option takes an empty value: one given empty is a mistake, never a
// way to ask for the default.
const CLI::Validator not_empty(
    [](std::string& text) { return text.empty() ? std::string("an empty value is not allowed") : std::string(); }, "",
    "NOT_EMPTY");

// A count in plain decimal digits (CLI11 would also read 0x10 and 0b101).
const CLI::Validator decimal_digits(
    [](std::string& text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos
                   ? std::string()
                   : "'" + text + "' is not a whole number in decimal digits";
    },
    "", "DECIMAL");

float number_option(const std::string& name, const std::string& text) {
    const auto v = parse_number(text);
    if (!v) throw UsageError(name + ": '" + text + "' is not a number of 0 or more");
    return *v;
}

float length_option(const std::string& name, const std::string& text) {
    const auto v = parse_inches(text);
    if (!v) throw UsageError(name + ": '" + text + "' is not a positive length (inches, or with mm, cm, m, in, ft)");
    return *v;
}

DesignRequest design_request(const Typed& t) {
    DesignRequest r;
    r.f_low = number_option("--low", t.low);
    r.f_high = number_option("--high", t.high);
    r.tau = number_option("--tau", t.tau);
    if (!t.sigma.empty()) r.sigma = number_option("--sigma", t.sigma);
    if (!t.alpha.empty()) r.alpha_degrees = number_option("--alpha", t.alpha);
    r.r0 = number_option("--r0", t.r0);
    r.element_dia = length_option("--element-dia", t.element_dia);
    r.feeder_dia = length_option("--feeder-dia", t.feeder_dia);
    if (!t.feeder_spacing.empty()) r.feeder_spacing = length_option("--feeder-spacing", t.feeder_spacing);
    if (!t.feeder_vf.empty()) {
        r.feeder_vf = number_option("--feeder-vf", t.feeder_vf);
        if (!(r.feeder_vf > 0 && r.feeder_vf <= 1)) throw UsageError("--feeder-vf: must be above 0 and at most 1");
    }
    return r;
}

std::string asked(const Typed& t) {
    std::string a = "--low " + t.low + " --high " + t.high + " --tau " + t.tau;
    if (!t.alpha.empty()) a += " --alpha " + t.alpha;
    else a += " --sigma " + (t.sigma.empty() ? std::string("0.05") : t.sigma);
    a += " --r0 " + t.r0 + " --element-dia " + t.element_dia + " --feeder-dia " + t.feeder_dia;
    if (!t.feeder_spacing.empty()) a += " --feeder-spacing " + t.feeder_spacing;
    return a;
}

ModelOptions model_options(const Typed& t) {
    ModelOptions o;
    o.points = t.points;
    o.stub = t.stub == "shorted";
    if (!t.stub_length.empty()) {
        if (!o.stub) throw UsageError("--stub-length: not with --stub none, which models no stub");
        o.stub_inches = length_option("--stub-length", t.stub_length);
    }
    if (!t.height.empty()) {
        const auto h = parse_metres(t.height);
        if (!h)
            throw UsageError("--height: '" + t.height +
                             "' is not a height above 0 (metres, or with mm, cm, m, in, ft)");
        o.height_m = *h;
    }
    o.crossed = !t.uncrossed;
    o.segments_per_wavelength = t.segments_per_wavelength;
    if (!t.sweep_low.empty()) o.sweep_low = number_option("--sweep-low", t.sweep_low);
    if (!t.sweep_high.empty()) o.sweep_high = number_option("--sweep-high", t.sweep_high);
    if (o.sweep_low && !(*o.sweep_low > 0)) throw UsageError("--sweep-low: must be above 0 MHz");
    if (o.sweep_low && o.sweep_high && !(*o.sweep_high > *o.sweep_low))
        throw UsageError("--sweep-high: must be above --sweep-low");
    return o;
}

void add_design_options(CLI::App* app, Typed& t) {
    app->add_option("--low", t.low, "lowest frequency, MHz")->required()->type_name("MHZ")->group("Design");
    app->add_option("--high", t.high, "highest frequency, MHz")->required()->type_name("MHZ")->group("Design");
    app->add_option("--tau", t.tau, "scale factor TAU (default 0.9)")->type_name("TAU")->group("Design");
    auto* sigma =
        app->add_option("--sigma", t.sigma, "spacing factor SIGMA (default 0.05)")->type_name("SIGMA")->group("Design");
    auto* alpha = app->add_option("--alpha", t.alpha, "half apex angle instead of SIGMA, degrees")
                      ->type_name("DEG")
                      ->group("Design");
    sigma->excludes(alpha);
    alpha->excludes(sigma);
    app->add_option("--r0", t.r0, "desired input resistance R0 (default 200)")->type_name("OHMS")->group("Feeder");
    app->add_option("--element-dia", t.element_dia, "element diameter (default 0.125 in)")
        ->type_name("LEN")
        ->group("Feeder");
    app->add_option("--feeder-dia", t.feeder_dia, "feeder wire diameter (default 0.125 in)")
        ->type_name("LEN")
        ->group("Feeder");
    app->add_option("--feeder-spacing", t.feeder_spacing, "feeder wire spacing (default: the required spacing)")
        ->type_name("LEN")
        ->group("Feeder");
    app->add_option("--feeder-vf", t.feeder_vf, "the feeder line's velocity factor (default 1, air)")
        ->type_name("V")
        ->group("Feeder");
    app->footer("A LEN is in inches, or carries a unit: 12.7mm, 1.27cm, 0.0127m, 0.5in, 1ft.");
}

void add_model_options(CLI::App* app, Typed& t) {
    app->add_option("--points", t.points,
                    "frequencies in the sweep, --low to --high (default: a step of about 0.25 MHz at 30 MHz, scaled "
                    "with frequency)")
        ->type_name("N")
        ->check(decimal_digits)
        ->check(CLI::Range(2, 100000))
        ->group("Model");
    app->add_option("--stub", t.stub, "termination behind the longest element (default shorted)")
        ->type_name("shorted|none")
        ->check(CLI::IsMember({"shorted", "none"}))
        ->group("Model");
    app->add_option("--stub-length", t.stub_length, "length of the shorted stub (default: the design's stub length)")
        ->type_name("LEN")
        ->group("Model");
    app->add_option("--height", t.height,
                    "height over average ground, metres or with a unit: 15m, 50ft (default: free space)")
        ->type_name("HEIGHT")
        ->group("Model");
    app->add_flag("--uncrossed-feeder", t.uncrossed,
                  "model the feeder NOT transposed, to see the fault that the checks catch")
        ->group("Model");
    app->add_option("--segments-per-wavelength", t.segments_per_wavelength,
                    "segments per wavelength at the highest frequency (default " +
                        std::to_string(default_segments_per_wavelength) + ")")
        ->type_name("N")
        ->check(CLI::Range(5, 200))
        ->group("Model");
    app->add_option("--sweep-low", t.sweep_low, "lowest frequency of the sweep, MHz (default --low)")
        ->type_name("MHZ")
        ->group("Model");
    app->add_option("--sweep-high", t.sweep_high, "highest frequency of the sweep, MHz (default --high)")
        ->type_name("MHZ")
        ->group("Model");
}

void write_out(const std::string& path, const std::string& text) {
    OutputFile file(path.empty() ? "-" : path);
    file.commit(text);
}

// Every option that takes a value refuses an empty one.
void refuse_empty_values(CLI::App& app) {
    for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; }))
        for (CLI::Option* o : sub->get_options([](CLI::Option* o) { return o->get_type_size() != 0; }))
            o->check(not_empty);
}

// The outputs named on the command line (option, path): two that are the
// same file are a usage error.
void refuse_same_outputs(const std::vector<std::pair<std::string, std::string>>& outputs) {
    for (std::size_t i = 0; i < outputs.size(); ++i)
        for (std::size_t k = i + 1; k < outputs.size(); ++k)
            if (!outputs[i].second.empty() && !outputs[k].second.empty() &&
                same_output(outputs[i].second, outputs[k].second))
                throw UsageError(outputs[k].first + ": '" + outputs[k].second + "' is the same file as " +
                                 outputs[i].first + "'s");
}

void print_warnings(const NecModel& m) {
    for (const std::string& w : m.warnings) std::fprintf(stderr, "lpda-model: warning: %s\n", w.c_str());
}

int default_jobs() {
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    return cores > 0 ? static_cast<int>(cores) : 1;
}

int run(int argc, char** argv) {
    CLI::App app{"lpda-model: the designed log-periodic dipole array as a cut list, a NEC-2 model and its simulation",
                 "lpda-model"};
    app.set_version_flag("--version", std::string("lpda-model ") + LPDA_VERSION);
    app.require_subcommand(1, 1);
    Typed t;
    CLI::App* cutlist = app.add_subcommand(
        "cutlist",
        "the workshop cut list: element lengths, half lengths, spacings and positions in millimetres and inches");
    add_design_options(cutlist, t);
    cutlist->add_flag("--csv", t.csv, "print CSV instead of the table");
    CLI::App* nec = app.add_subcommand("nec", "a NEC-2 deck of the array, to standard output or a file");
    add_design_options(nec, t);
    add_model_options(nec, t);
    nec->add_option("-o,--output", t.output, "write the deck to FILE")->type_name("FILE");
    CLI::App* analyse = app.add_subcommand("analyse", "run the model in nec2c across the band and check it");
    analyse->alias("analyze");
    add_design_options(analyse, t);
    add_model_options(analyse, t);
    analyse->add_option("--jobs", t.jobs, "engine processes at once (default: the cores)")
        ->type_name("N")
        ->check(decimal_digits)
        ->check(CLI::Range(1, 1024));
    analyse->add_option("--swr-ref", t.swr_ref, "SWR reference resistance (default: --r0)")->type_name("OHMS");
    analyse->add_option("--csv", t.csv_file, "write the table as CSV to FILE (- for standard output)")
        ->type_name("FILE");
    analyse
        ->add_option("--svg", t.svg_file,
                     "draw the checks, the plots, the patterns and the array to FILE (- for standard output)")
        ->type_name("FILE");
    analyse->add_flag("--no-refine", t.no_refine, "the plain sweep only, not refined where the curves turn");
    analyse->add_flag("--no-convergence", t.no_convergence,
                      "skip the run with twice the segments at the band's centre");
    analyse
        ->add_option("--engine-timeout", t.engine_timeout,
                     "seconds one engine process may run before it is stopped (default: scaled with the "
                     "segments and frequencies of its deck)")
        ->type_name("S");
    analyse->footer(
        analyse->get_footer() +
        "\n\nExit status: 0 when no check fails (WARN and note lines included), 3 when a check FAILs (the analysis "
        "ran; the design fails), 2 for a usage error or a design that describes no array, 1 for a design fault, the "
        "engine missing or failing, or an output that cannot be written.");
    OptimiseOptions optimise_options;
    CLI::App* optimise = app.add_subcommand("optimise", "search the design space for the best design within limits");
    optimise->alias("optimize");
    add_design_options(optimise, t);
    add_model_options(optimise, t);
    add_optimise_options(optimise, optimise_options);
    refuse_empty_values(app);

    // CLI11 reads an unknown word where a subcommand belongs as a missing
    // subcommand; say what it is.
    if (argc > 1 && argv[1][0] != '-') {
        bool known = false;
        for (const CLI::App* sub : app.get_subcommands({})) known = known || sub->check_name(argv[1]);
        if (!known) {
            std::fprintf(stderr, "lpda-model: unknown subcommand '%s' (see lpda-model --help)\n", argv[1]);
            return 2;
        }
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        const CLI::App* where = app.get_subcommands().empty() ? &app : app.get_subcommands().front();
        const std::string help = where == &app ? "lpda-model --help" : "lpda-model " + where->get_name() + " --help";
        std::fprintf(stderr, "lpda-model: %s (see %s)\n", e.what(), help.c_str());
        return 2;
    }
    CLI::App* chosen = app.get_subcommands().front();
    const std::string help = "lpda-model " + chosen->get_name() + " --help";
    DesignRequest request;
    ModelOptions options;
    double swr_ref = 0;
    try {
        request = design_request(t);
        options = model_options(t);
        if (!t.swr_ref.empty()) {
            swr_ref = number_option("--swr-ref", t.swr_ref);
            if (!(swr_ref > 0)) throw UsageError("--swr-ref: must be above 0 ohms");
        }
        if (!t.engine_timeout.empty()) {
            const float seconds = number_option("--engine-timeout", t.engine_timeout);
            if (!(seconds > 0)) throw UsageError("--engine-timeout: must be above 0 seconds");
            set_engine_timeout(seconds);
        }
        refuse_same_outputs({{"--csv", t.csv_file}, {"--svg", t.svg_file}});
    } catch (const UsageError& e) {
        std::fprintf(stderr, "lpda-model: %s (see %s)\n", e.what(), help.c_str());
        return 2;
    }

    ModelDesign design;
    try {
        design = compute_model_design(request);
    } catch (const DesignFault& fault) {
        std::fprintf(stderr, "lpda-model: %s, for %s\n", fault.what(), asked(t).c_str());
        return 1;
    }

    if (const std::optional<std::string> why = no_array_reason(design)) {
        std::fprintf(stderr, "lpda-model: %s\n", why->c_str());
        return 2;
    }
    if (chosen == optimise) return run_optimise(optimise_options, request, options, LPDA_VERSION);
    if (chosen == cutlist) {
        for (const std::string& w : build_warnings(design))
            std::fprintf(stderr, "lpda-model: warning: %s\n", w.c_str());
        write_out("", t.csv ? cutlist_csv(design) : cutlist_table(design));
        return 0;
    }
    // A feeder the engine cannot model, said in terms of the option that
    // gave it.
    if (!(design.state.z0_actual > 0)) {
        const std::string given = !t.feeder_spacing.empty() ? "--feeder-spacing " + t.feeder_spacing : "--r0 " + t.r0;
        char z0[32];
        std::snprintf(z0, sizeof z0, "%g", static_cast<double>(design.state.z0_actual));
        throw std::runtime_error("the feeder's Z0 is " + std::string(z0) + " ohm, which cannot be modelled; check " +
                                 given);
    }
    const NecModel model = build_nec_model(design, options, LPDA_VERSION);
    if (chosen == nec) {
        print_warnings(model);
        write_out(t.output, nec_deck(model));
        return 0;
    }
    // The outputs are opened first, so that one that cannot be written is
    // found before the engine runs; from here a Ctrl-C ends the run through
    // Interrupted, which removes their temporary files.
    const StopSignalScope stop_signals;
    std::optional<OutputFile> csv_out, svg_out;
    if (!t.csv_file.empty()) csv_out.emplace(t.csv_file);
    if (!t.svg_file.empty()) svg_out.emplace(t.svg_file);
    // With a file on standard output the report goes to standard error.
    const bool report_to_stderr =
        (csv_out && csv_out->is_standard_output()) || (svg_out && svg_out->is_standard_output());
    print_warnings(model);
    const int jobs = t.jobs > 0 ? t.jobs : default_jobs();
    AnalysisOptions analysis_options;
    analysis_options.refine = !t.no_refine;
    analysis_options.convergence = !t.no_convergence;
    const Analysis a =
        run_analysis(model, jobs, swr_ref > 0 ? swr_ref : design.state.r0, isatty(2) != 0, analysis_options);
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

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const Interrupted& stop) {
        std::fprintf(stderr, "lpda-model: interrupted; the engine processes are ended\n");
        return 128 + stop.signal_number;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lpda-model: %s\n", e.what());
        return 1;
    }
}
