// lpda-model optimise: the options read and checked, the outputs opened
// before any engine work, the search run through the chosen runner, and the
// report, CSV, front and page written.
#include "model/cli/optimise_command.h"

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <sstream>

#include "model/analysis/analysis.h"
#include "model/array/cutlist.h"
#include "model/array/lengths.h"
#include "model/cli/runner_command_options.h"
#include "model/engine/engine_run.h"
#include "model/engine/runner.h"
#include "model/engine/runner_options.h"
#include "model/report/output_file.h"
#include "model/search/search.h"
#include "model/search/search_svg.h"

namespace lpda::model {

namespace {

// A usage error of this file's own. run_optimise catches it, prints the hint to the help and
// returns 2, so it does not reach main.
struct OptimiseUsage : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The text is read as a float and then widened, so 0.9 arrives as about 0.89999998. A limit or
// range built from it carries that rounding.
double number_of(const std::string& option, const std::string& text) {
    const std::optional<float> v = parse_number(text);
    if (!v) throw OptimiseUsage(option + ": '" + text + "' is not a number of 0 or more");
    return static_cast<double>(*v);
}

// "LOW:HIGH", each read by `read`.
template <typename Read>
Interval range_of(const std::string& option, const std::string& text, Read read) {
    // Exactly one colon is accepted: "0.8:0.98" gives the two ends, while "0.8" and "1:2:3" are
    // refused. An empty side is left to `read` to judge, and the order of the ends is not checked
    // here.
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos)
        throw OptimiseUsage(option + ": '" + text + "' is not a range LOW:HIGH");
    return Interval{read(text.substr(0, colon)), read(text.substr(colon + 1))};
}

// Splits at the commas. An empty word in the middle, as in "tau,,r0", is refused as unknown, but a
// comma at the very end adds no word, so "tau," is the same as "tau".
std::vector<Parameter> parameters_of(const std::string& text) {
    std::vector<Parameter> vary;
    std::istringstream in(text);
    std::string word;
    while (std::getline(in, word, ',')) {
        Parameter p;
        if (word == "band") p = Parameter::band;
        else if (word == "tau") p = Parameter::tau;
        else if (word == "sigma") p = Parameter::sigma;
        else if (word == "r0") p = Parameter::r0;
        else if (word == "stub") p = Parameter::stub;
        else throw OptimiseUsage("--vary: '" + word + "' is not one of band, tau, sigma, r0, stub");
        for (Parameter q : vary)
            if (q == p) throw OptimiseUsage("--vary: '" + word + "' is named twice");
        vary.push_back(p);
    }
    if (vary.empty()) throw OptimiseUsage("--vary: name at least one of band, tau, sigma, r0, stub");
    // A fixed order, whatever order they are named in.
    std::sort(vary.begin(), vary.end());
    return vary;
}

// Turns the option texts into the search's settings and throws OptimiseUsage at the first one that
// can't be used. An empty text means that the option was not given. A DesignFault from the
// calculations on the base design passes through unchanged.
SearchSettings settings_of(const OptimiseOptions& o, const DesignRequest& base, const ModelOptions& model,
                           const std::string& version) {
    if (model.sweep_low || model.sweep_high)
        throw OptimiseUsage(
            "--sweep-low/--sweep-high: not with optimise, whose sweep is the operating band "
            "--low to --high");
    SearchSettings s;
    s.version = version;
    SearchSpace& sp = s.space;
    sp.base = base;
    sp.model = model;
    sp.vary = parameters_of(o.vary);
    // Makes a reader that knows its option's name for the message. It applies no unit, so TAU,
    // SIGMA and R0 use it too. The name is captured by value because the returned reader outlives
    // the argument.
    auto mhz = [](const std::string& option) {
        return [option](const std::string& t) { return number_of(option, t); };
    };
    const double low = base.f_low, high = base.f_high;
    // By default the design band may grow outward from the operating band but not shrink inside
    // it: --low 14 and --high 30 let the low edge lie in 11.9 to 14 MHz and the high edge in 30 to
    // 36 MHz.
    sp.design_low = o.design_low_range.empty()
                        ? Interval{0.85 * low, low}
                        : range_of("--design-low-range", o.design_low_range, mhz("--design-low-range"));
    sp.design_high = o.design_high_range.empty()
                         ? Interval{high, 1.2 * high}
                         : range_of("--design-high-range", o.design_high_range, mhz("--design-high-range"));
    sp.tau = range_of("--tau-range", o.tau_range, mhz("--tau-range"));
    sp.sigma = range_of("--sigma-range", o.sigma_range, mhz("--sigma-range"));
    sp.r0 = range_of("--r0-range", o.r0_range, mhz("--r0-range"));
    if (!o.stub_range.empty()) {
        sp.stub_mm = range_of("--stub-range", o.stub_range, [](const std::string& t) {
            const std::optional<float> v = parse_inches(t);
            if (!v) throw OptimiseUsage("--stub-range: '" + t + "' is not a positive length");
            // The length was read in inches and the search space holds millimetres.
            return static_cast<double>(*v) * 25.4;
        });
    } else {
        // Half to one and a half times the formula design's own stub.
        const ModelDesign d = compute_model_design(base);
        // The stub is in feet, so 12 and 25.4 take it to inches and then millimetres. A stub of 1
        // foot is 304.8 mm, which gives a range of 152.4 to 457.2 mm.
        const double stub_mm = static_cast<double>(d.state.stub_length) * 12 * 25.4;
        sp.stub_mm = Interval{0.5 * stub_mm, 1.5 * stub_mm};
    }
    if (!o.max_boom.empty()) {
        const std::optional<float> v = parse_metres(o.max_boom);
        if (!v)
            throw OptimiseUsage("--max-boom: '" + o.max_boom + "' is not a length above 0 (metres, or with a unit)");
        // The limit is kept in millimetres: a boom of 6 m becomes 6000.
        s.limits.max_span_mm = static_cast<double>(*v) * 1000;
    }
    if (!o.max_elements.empty()) {
        const double n = number_of("--max-elements", o.max_elements);
        // The cast drops a fraction, so 12.5 becomes 12, differs from what was typed and is
        // refused.
        if (n != static_cast<int>(n) || n < 2) throw OptimiseUsage("--max-elements: a whole number of 2 or more");
        s.limits.max_elements = static_cast<int>(n);
    }
    // Gains and ratios may be negative.
    auto signed_number = [](const std::string& option, const std::string& text) {
        // The end pointer must reach the end of the text, so "-3" is read and "6dB" is refused.
        // "inf" and "nan" do parse as floats, hence the test for a finite value.
        char* end = nullptr;
        const float v = std::strtof(text.c_str(), &end);
        if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v))
            throw OptimiseUsage(option + ": '" + text + "' is not a number");
        return static_cast<double>(v);
    };
    if (!o.min_gain.empty()) s.limits.min_gain_dbi = signed_number("--min-gain", o.min_gain);
    if (!o.min_fb.empty()) s.limits.min_fb_db = signed_number("--min-fb", o.min_fb);
    if (!o.max_swr.empty()) s.limits.max_swr = number_of("--max-swr", o.max_swr);
    s.swr_ref = number_of("--swr-ref", o.swr_ref);
    // number_of lets 0 through, which is no use as a reference resistance, so it is refused here.
    if (!(s.swr_ref > 0)) throw OptimiseUsage("--swr-ref: must be above 0 ohms");
    s.goal = o.goal == "gain" ? Goal::gain : Goal::swr;
    s.evaluations = o.evaluations;
    s.seed = o.seed;
    if (o.robust) {
        RobustSettings r;
        r.percentile = *o.robust;
        r.trials = o.robust_trials;
        r.errors = cli::errors_of(o.errors);
        // Errors the formula design cannot take are refused before any work.
        if (r.errors.any()) {
            // This builds the model but runs no engine, so an error too large for the base design
            // is reported at once.
            const NecModel formula = build_nec_model(compute_model_design(base), model, version);
            if (const std::string problem = errors_problem(formula, r.errors); !problem.empty())
                throw OptimiseUsage(problem);
        }
        s.robust = r;
    } else if (cli::errors_of(o.errors).any()) {
        // Without --robust no tolerance run would use the errors, so they are refused instead of
        // being ignored in silence.
        throw OptimiseUsage("--length-error and the other errors: only with --robust P");
    }
    // Naming a file for the front is what switches the search to it; there is no separate flag.
    s.pareto = !o.pareto_file.empty();
    s.state_dir = o.state_dir;
    s.jobs = cli::local_jobs(o.runner);
    s.slots = cli::runner_slots(o.runner);
    // Progress is shown on a terminal and left out when standard error goes to a file or a pipe.
    s.progress = isatty(2) != 0;
    return s;
}

}  // namespace

void add_optimise_options(CLI::App* app, OptimiseOptions& o) {
    const char* space = "Search space";
    // The ranges and most limits are taken as plain text and read later in settings_of, where a
    // bad one is reported under its option's name. An option checked by the parser instead fails
    // before any command runs.
    app->add_option("--vary", o.vary, "what may vary: band,tau,sigma,r0,stub (default band,tau,sigma,r0)")
        ->type_name("LIST")
        ->group(space);
    app->add_option("--design-low-range", o.design_low_range, "design low edge, MHz (default 0.85 of --low to --low)")
        ->type_name("LOW:HIGH")
        ->group(space);
    app->add_option("--design-high-range", o.design_high_range,
                    "design high edge, MHz (default --high to 1.2 of --high)")
        ->type_name("LOW:HIGH")
        ->group(space);
    app->add_option("--tau-range", o.tau_range, "TAU (default 0.8:0.98)")->type_name("LOW:HIGH")->group(space);
    app->add_option("--sigma-range", o.sigma_range, "SIGMA (default 0.03:0.2)")->type_name("LOW:HIGH")->group(space);
    app->add_option("--r0-range", o.r0_range, "R0, ohms (default 100:400)")->type_name("LOW:HIGH")->group(space);
    app->add_option("--stub-range", o.stub_range, "the shorted stub's length (default 0.5 to 1.5 of the design's)")
        ->type_name("LEN:LEN")
        ->group(space);
    const char* limits = "Limits";
    app->add_option("--max-boom", o.max_boom, "the element span, first to last element, metres or with a unit")
        ->type_name("LENGTH")
        ->group(limits);
    app->add_option("--max-elements", o.max_elements, "at most N elements")->type_name("N")->group(limits);
    app->add_option("--min-gain", o.min_gain, "least forward gain over the band, dBi")->type_name("DBI")->group(limits);
    app->add_option("--min-fb", o.min_fb, "least F/B over the band, dB")->type_name("DB")->group(limits);
    app->add_option("--max-swr", o.max_swr, "worst SWR over the band (default with --goal gain: 2)")
        ->type_name("S")
        ->group(limits);
    app->add_option("--swr-ref", o.swr_ref, "SWR reference resistance (default 200, a 4:1 balun on 50 ohm coax)")
        ->type_name("OHMS")
        ->group(limits);
    const char* search = "Search";
    app->add_option("--goal", o.goal, "swr: the least worst SWR (default); gain: the greatest least gain")
        ->type_name("swr|gain")
        ->check(CLI::IsMember({"swr", "gain"}))
        ->group(search);
    // The default in the help is read from a fresh SearchSettings, so the text follows a change of
    // the value there.
    app->add_option("--evaluations", o.evaluations,
                    "the budget of evaluations (default " + std::to_string(SearchSettings{}.evaluations) + ")")
        ->type_name("N")
        ->check(CLI::Range(8, 1000000))
        ->group(search);
    app->add_option("--seed", o.seed, "the search's seed (default 1)")->type_name("N")->group(search);
    app->add_option("--robust", o.robust,
                    "judge every design at the P-th percentile of a small tolerance run of its own (the errors "
                    "below), so that the best still works as built")
        ->type_name("P")
        ->group(search);
    app->add_option("--robust-trials", o.robust_trials, "trials per design with --robust (default 20)")
        ->type_name("N")
        ->check(CLI::Range(1, 1000))
        ->group(search);
    cli::add_error_options(app, o.errors);
    app->add_option("--state", o.state_dir, "keep every evaluation in DIR, and resume from it")
        ->type_name("DIR")
        ->group(search);
    app->add_option("--pareto", o.pareto_file,
                    "search the front of worst SWR, least gain and span (NSGA-II); CSV to FILE")
        ->type_name("FILE")
        ->group(search);
    app->add_option("--csv", o.csv_file, "every evaluation as CSV to FILE (- for standard output)")
        ->type_name("FILE")
        ->group(search);
    app->add_option("--svg", o.svg_file, "the search's progress and the best design's analysis to FILE")
        ->type_name("FILE")
        ->group(search);
    cli::add_runner_options(app, o.runner);
    // Appends to the footer about length units that add_feeder_options set, so these options must
    // be added after the feeder's.
    app->footer(app->get_footer() +
                "\n\nExit status: 0 when a design meets the limits, 3 when none does (the closest is shown), 2 for a "
                "usage error (contradictory limits, an empty range, a state folder made by other options), 1 for a "
                "design fault, the engine missing or failing, or an output that cannot be written.");
}

// Runs the whole search and returns the exit status. Settings, file names and runner are checked
// first, then the outputs are opened, the search is run and the results are written. Usage errors
// become status 2 here; other exceptions go on to the caller.
int run_optimise(const OptimiseOptions& o, const DesignRequest& base, const ModelOptions& model,
                 const std::string& version) {
    SearchSettings s;
    Runner runner;
    try {
        s = settings_of(o, base, model, version);
        check_settings(s);
        const std::string twice =
            same_file_named_twice({{"--csv", o.csv_file}, {"--svg", o.svg_file}, {"--pareto", o.pareto_file}});
        if (!twice.empty()) throw OptimiseUsage(twice);
        try {
            runner = cli::chosen_runner(o.runner);
        } catch (const RunnerUsageError& e) {
            // Turned into this file's own usage error, so that the outer handler gives it the same
            // hint and status as a bad option.
            throw OptimiseUsage(e.what());
        }
    } catch (const std::runtime_error& e) {
        // DesignFault and other failures are runtime errors too and would be caught here. The bare
        // throw passes them on with their type kept, and main ends with status 1.
        if (!dynamic_cast<const OptimiseUsage*>(&e) && !dynamic_cast<const SearchUsageError*>(&e)) throw;
        std::fprintf(stderr, "lpda-model: %s (see lpda-model optimise --help)\n", e.what());
        return 2;
    }
    // Declared before the outputs, so it is destroyed after them and a Ctrl-C is still caught
    // while they are being closed.
    const StopSignalScope stop_signals;
    // Opened before the search, so a file that can't be written is found before the engine's time
    // is spent.
    std::optional<OutputFile> csv_out, svg_out, pareto_out;
    if (!o.csv_file.empty()) csv_out.emplace(o.csv_file);
    if (!o.svg_file.empty()) svg_out.emplace(o.svg_file);
    if (!o.pareto_file.empty()) pareto_out.emplace(o.pareto_file);
    SearchResult r;
    try {
        // Some usage errors show up only once the search starts, such as a state folder made by
        // other options. Returning from the handler leaves the outputs uncommitted.
        r = run_search(s, runner);
    } catch (const SearchUsageError& e) {
        std::fprintf(stderr, "lpda-model: %s (see lpda-model optimise --help)\n", e.what());
        return 2;
    }
    // Covers a Ctrl-C that came after the last engine run: nothing is committed, and main turns
    // the exception into 128 plus the signal's number.
    if (StopSignalScope::arrived() != 0) throw Interrupted(StopSignalScope::arrived());
    // The files are committed before the report, so a standard output that closes early does not
    // cost them.
    if (csv_out) csv_out->commit(search_csv(r));
    if (pareto_out) pareto_out->commit(pareto_csv(s, r));
    if (svg_out) svg_out->commit(search_svg(s, r));
    // If one of the files is standard output, the report would mix with its data, so it moves to
    // standard error.
    const bool to_stderr = (csv_out && csv_out->is_standard_output()) || (svg_out && svg_out->is_standard_output()) ||
                           (pareto_out && pareto_out->is_standard_output());
    const std::string report = search_report(s, r);
    if (to_stderr) std::fputs(report.c_str(), stderr);
    else {
        OutputFile out("-");
        out.commit(report);
    }
    // Goes to standard error in either case. The tests for 0 seconds avoid a division by zero.
    // With 200 evaluations in 50 s, 45 s of them in the engine, it says 90 % and 4.0 evaluations a
    // second.
    std::fprintf(stderr,
                 "lpda-model: %zu evaluations, %d engine runs, %d from the cache; %.1f s, the engine %.1f s (%.0f %%), "
                 "%.1f evaluations a second\n",
                 r.evaluations.size(), r.engine_runs, r.cache_hits, r.total_seconds, r.engine_seconds,
                 r.total_seconds > 0 ? 100 * r.engine_seconds / r.total_seconds : 0.0,
                 r.total_seconds > 0 ? static_cast<double>(r.evaluations.size()) / r.total_seconds : 0.0);
    // No best design means that none met the limits. The report and files are written all the
    // same, so status 3 does not mean that the run failed.
    return r.best ? 0 : 3;
}

namespace cli {

CLI::App* add_optimise_command(CLI::App& app, OptimiseCommandOptions& o) {
    CLI::App* sub = app.add_subcommand("optimise", "search the design space for the best design within limits");
    sub->alias("optimize");
    add_design_options(sub, o.design);
    add_feeder_options(sub, o.feeder);
    add_model_options(sub, o.model);
    // Last, because it extends the footer that the feeder's options set.
    add_optimise_options(sub, o.search);
    return sub;
}

int run_optimise_command(const OptimiseCommandOptions& o) {
    const ModelOptions options = model_options(o.model);
    // The design the options describe, refused as the other subcommands
    // refuse it; the search varies it from there.
    const ModelDesign design = checked_design(o.design, o.feeder);
    // The request is handed over, not the computed design: settings_of takes the band from it and
    // computes the design again where it needs the stub or the model.
    return run_optimise(o.search, design.request, options, LPDA_VERSION);
}

}  // namespace cli

}  // namespace lpda::model
