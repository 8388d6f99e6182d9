// The speed of lpda-model's analysis on the 3.5 to 30 MHz design (24
// elements, about 850 segments): the whole analysis split over 8 engine
// processes against the engine's own time for the same frequencies divided
// by 8, and the companion's own work (decks, waiting, parsing, checks, the
// table, CSV and SVG) as a share of the whole.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "model/analysis.h"
#include "model/engine_run.h"
#include "model/model_design.h"
#include "model/nec_model.h"
#include "model/svg_report.h"
#include "report.h"

using namespace lpda;
using namespace lpda::model;

int main() {
    using clock = std::chrono::steady_clock;
    if (find_engine().empty()) {
        std::printf("lpda_model_bench: nec2c is not installed (apt-get install nec2c)\n");
        return 1;
    }
    DesignRequest request;
    request.f_low = 3.5f;
    request.f_high = 30;
    const NecModel m = build_nec_model(compute_model_design(request), {}, "bench");
    const int jobs = 8;

    // The engine alone: one process, a few frequencies across the band.
    const int probe = 4;
    const std::string deck =
        deck_structure(m) + deck_sweep(m, probe, m.f_low, (m.f_high - m.f_low) / (probe - 1)) + "EN\n";
    const auto probe_start = clock::now();
    run_engine({{deck, probe}}, 1, false);
    const double per_frequency = std::chrono::duration<double>(clock::now() - probe_start).count() / probe;

    // The same deck in 8 processes at once: what running side by side costs
    // each engine process on this machine (their matrices share the caches
    // and the memory bandwidth).
    const auto side_by_side_start = clock::now();
    run_engine(std::vector<EngineTask>(jobs, EngineTask{deck, probe}), jobs, false);
    const double per_frequency_side_by_side =
        std::chrono::duration<double>(clock::now() - side_by_side_start).count() / probe;

    const auto start = clock::now();
    const Analysis a = run_analysis(m, jobs, 200, false);
    const auto reports_start = clock::now();
    const std::string reports = analysis_table(a) + analysis_summary(m, a) + analysis_csv(a) + analysis_svg(m, a);
    const auto end = clock::now();
    const double total = std::chrono::duration<double>(end - start).count();
    const double reports_seconds = std::chrono::duration<double>(end - reports_start).count();
    // The sweep and the full-sphere pattern, each about one frequency's work.
    const double engine_over_jobs = per_frequency * (m.points + 1) / jobs;
    const double own = a.own_cpu_seconds + reports_seconds;

    print_section("lpda-model analyse, 3.5-30 MHz design (" + std::to_string(m.elements.size()) + " elements, " +
                  std::to_string(total_segments(m)) + " segments, " + std::to_string(m.points) + " frequencies)");
    print_row(
        {"engine time per frequency (one process)", fixed(per_frequency * 1000, 0) + " ms", "", 0, "", Verdict::none});
    print_row({"whole analysis, 8 processes", fixed(total, 2) + " s", "engine/8 " + fixed(engine_over_jobs, 2) + " s",
               total / engine_over_jobs, "<= 1.5x", total <= 1.5 * engine_over_jobs ? Verdict::pass : Verdict::miss});
    print_row({"engine time per frequency, 8 processes at once", fixed(per_frequency_side_by_side * 1000, 0) + " ms",
               "alone " + fixed(per_frequency * 1000, 0) + " ms", per_frequency_side_by_side / per_frequency, "",
               Verdict::none});
    print_row({"whole analysis against its engine CPU time / 8", fixed(total, 2) + " s",
               "engine CPU/8 " + fixed(a.engine_cpu_seconds / jobs, 2) + " s", total / (a.engine_cpu_seconds / jobs),
               "", Verdict::none});
    print_row({"companion's own work (CPU) share of the whole", fixed(own / total * 100, 2) + " %",
               "whole " + fixed(total, 2) + " s", 0, "< 5 %", own < 0.05 * total ? Verdict::pass : Verdict::miss});
    print_note("engine/8 = engine time per frequency alone x (frequencies + the full-sphere pattern) / 8; the");
    print_note("second and third rows show how much of the rest is the engine itself running slower side by side");
    print_note("and how much the split (uneven shares, start-up, waiting) adds;");
    print_note("own work = lpda-model's CPU time in the analysis (decks, waiting, parsing, checks) + the table,");
    print_note("CSV and SVG (" + fixed(reports_seconds * 1000, 1) + " ms, " + std::to_string(reports.size() / 1024) +
               " KiB); the engine processes' CPU time was " + fixed(a.engine_cpu_seconds, 1) + " s.");
    return 0;
}
