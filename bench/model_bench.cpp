// The speed of lpda-model's analysis on the 3.5 to 30 MHz design (24
// elements, about 850 segments) over N engine processes, against the
// machine's own limit measured side by side in the same run: the same
// frequencies split by hand into N decks (every N-th frequency in each, the
// full-sphere pattern in the lightest) and run as N engine processes at
// once. Running N engines at once makes each slower than one alone (their
// matrices share the caches and the memory bandwidth), so the engine's time
// divided by N is not reachable and is not the measure. Also the companion's
// own work (decks, waiting, parsing, checks, the table, CSV and SVG) as a
// share of the whole.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "model/analysis/analysis.h"
#include "model/array/model_design.h"
#include "model/engine/engine_run.h"
#include "model/nec/nec_model.h"
#include "model/report/svg_report.h"
#include "report.h"

extern char** environ;

using namespace lpda;
using namespace lpda::model;

namespace {

using steady = std::chrono::steady_clock;

double seconds_since(steady::time_point start) { return std::chrono::duration<double>(steady::now() - start).count(); }

// The hand split: deck i holds sweep points i, i + n, i + 2n, ...; the one
// with the fewest also holds the full-sphere pattern that the analysis runs.
std::vector<std::string> split_decks(const NecModel& m, int n) {
    std::vector<std::string> decks;
    const std::string structure = deck_structure(m);
    for (int i = 0; i < n; ++i) {
        const int count = (m.points - i + n - 1) / n;
        std::string deck = structure + deck_sweep(m, count, m.f_low + i * m.step, n * m.step);
        if (i == n - 1 && !m.ground) deck += deck_average_gain((m.f_low + m.f_high) / 2);
        decks.push_back(deck + "EN\n");
    }
    return decks;
}

// The decks run as plain engine processes all at once, straight from a
// folder: the wall time until the last has ended.
double run_side_by_side(const std::string& engine, const std::vector<std::string>& decks) {
    char name[] = "/tmp/lpda-model-bench.XXXXXX";
    if (!mkdtemp(name)) return 0;
    const std::string folder = name;
    std::vector<std::string> inputs, outputs;
    for (std::size_t i = 0; i < decks.size(); ++i) {
        inputs.push_back(folder + "/part" + std::to_string(i) + ".nec");
        outputs.push_back(folder + "/part" + std::to_string(i) + ".out");
        if (FILE* f = std::fopen(inputs.back().c_str(), "w")) {
            std::fwrite(decks[i].data(), 1, decks[i].size(), f);
            std::fclose(f);
        }
    }
    const auto start = steady::now();
    std::vector<pid_t> pids;
    for (std::size_t i = 0; i < decks.size(); ++i) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> args = {engine, "-i", inputs[i], "-o", outputs[i]};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawn(&pid, engine.c_str(), &actions, nullptr, argv.data(), environ) == 0) pids.push_back(pid);
        posix_spawn_file_actions_destroy(&actions);
    }
    for (pid_t pid : pids) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }
    const double wall = seconds_since(start);
    for (std::size_t i = 0; i < decks.size(); ++i) {
        unlink(inputs[i].c_str());
        unlink(outputs[i].c_str());
    }
    rmdir(folder.c_str());
    return wall;
}

}  // namespace

int main() {
    const std::string engine = find_engine();
    if (engine.empty()) {
        std::printf("lpda_model_bench: nec2c is not installed (apt-get install nec2c)\n");
        return 1;
    }
    DesignRequest request;
    request.f_low = 3.5f;
    request.f_high = 30;
    const NecModel m = build_nec_model(compute_model_design(request), {}, "bench");
    const int jobs = 8;
    const std::vector<std::string> decks = split_decks(m, jobs);

    // Side by side, twice each, alternating, so that both see the same
    // machine; the better of each pair.
    double limit = 1e300, whole = 1e300;
    Analysis a;
    double reports_seconds = 0;
    std::size_t report_bytes = 0;
    for (int round = 0; round < 2; ++round) {
        limit = std::min(limit, run_side_by_side(engine, decks));
        const auto start = steady::now();
        // The plain sweep, as the hand-split decks hold it: no refinement,
        // no convergence run, no pattern cuts.
        Analysis run = run_analysis(m, jobs, 200, false, AnalysisOptions{false, false, false});
        const auto reports_start = steady::now();
        const std::string reports =
            analysis_table(run) + analysis_summary(m, run) + analysis_csv(run) + analysis_svg(m, run);
        const double total = seconds_since(start);
        if (total < whole) {
            whole = total;
            a = run;
            reports_seconds = seconds_since(reports_start);
            report_bytes = reports.size();
        }
    }
    const double own = a.own_cpu_seconds + reports_seconds;

    print_section("lpda-model analyse, 3.5-30 MHz design (" + std::to_string(m.elements.size()) + " elements, " +
                  std::to_string(total_segments(m)) + " segments, " + std::to_string(m.points) + " frequencies), " +
                  std::to_string(jobs) + " processes");
    print_row({"whole analysis (the plain sweep)", fixed(whole, 2) + " s", "machine's limit " + fixed(limit, 2) + " s",
               whole / limit, "<= 1.15x", whole <= 1.15 * limit ? Verdict::pass : Verdict::miss});
    print_row({"companion's own work (CPU) share of the whole", fixed(own / whole * 100, 2) + " %",
               "whole " + fixed(whole, 2) + " s", 0, "< 5 %", own < 0.05 * whole ? Verdict::pass : Verdict::miss});
    print_note("machine's limit = the same frequencies and the full-sphere pattern split by hand into " +
               std::to_string(jobs) + " decks");
    print_note("(every " + std::to_string(jobs) + "th frequency in each) and run as " + std::to_string(jobs) +
               " nec2c processes at once; the better of two runs of each,");
    print_note("alternating. The analysis runs one process per frequency, " + std::to_string(jobs) +
               " at once, as lpda-model analyse does.");
    print_note("own work = lpda-model's CPU time in the analysis (decks, waiting, parsing, checks) + the table,");
    print_note("CSV and SVG (" + fixed(reports_seconds * 1000, 1) + " ms, " + std::to_string(report_bytes / 1024) +
               " KiB); the engine processes' CPU time was " + fixed(a.engine_cpu_seconds, 1) + " s.");

    // What the refinement costs where it matters: its frequencies beside the
    // plain sweep's, on the designs whose narrow features it looks for.
    struct Refined {
        const char* name;
        float low, high, tau, sigma, r0, element_dia;
    };
    const Refined designs[] = {
        {"14-30 MHz, R0 100 (the low-impedance anomaly)", 14, 30, 0.9f, 0.05f, 100, 0.125f},
        {"14-30 MHz, R0 200 (the worked example)", 14, 30, 0.9f, 0.05f, 200, 0.125f},
        {"144-148 MHz, tau .95, sigma .07, 6 mm", 144, 148, 0.95f, 0.07f, 200, 6 / 25.4f},
        {"420-450 MHz", 420, 450, 0.9f, 0.05f, 200, 0.125f},
    };
    print_section("lpda-model analyse: the refinement's engine frequencies beside the plain sweep's");
    for (const Refined& d : designs) {
        DesignRequest r;
        r.f_low = d.low;
        r.f_high = d.high;
        r.tau = d.tau;
        r.sigma = d.sigma;
        r.r0 = d.r0;
        r.element_dia = d.element_dia;
        const NecModel dm = build_nec_model(compute_model_design(r), {}, "bench");
        const Analysis ra = run_analysis(dm, jobs, 200, false, AnalysisOptions{true, false, false});
        const int added = ra.engine_frequencies - dm.points;
        print_row({d.name, std::to_string(added) + " refined", std::to_string(dm.points) + " plain",
                   static_cast<double>(ra.engine_frequencies) / dm.points, "<= 2x",
                   ra.engine_frequencies <= 2 * std::max(dm.points, 32) ? Verdict::pass : Verdict::miss});
    }
    print_note("ratio = all sweep frequencies run / the plain sweep's; a short sweep may refine up to 32.");
    return 0;
}
