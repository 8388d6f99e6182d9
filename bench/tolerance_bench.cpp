// The tolerance run on the two targets, as `lpda-model tolerance`
// runs it on this machine's runner: the 140-450 MHz best design of the
// design search against worst SWR <= 2 at the 95th percentile of 200 trials
// of +-2 mm length and position errors, and the speed of 200 trials of the
// 14-30 MHz design: the wall time against the engine's own CPU time (the
// engine processes' user and system time, the children of this process)
// divided by the jobs.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "model/engine/engine_run.h"
#include "model/engine/runner.h"
#include "model/tolerance/tolerance.h"
#include "model/tolerance/tolerance_report.h"
#include "report.h"

using namespace lpda;
using namespace lpda::model;

namespace {

struct Measured {
    ToleranceResult result;
    double wall = 0;
    double engine_cpu = 0;
};

Measured measure(const NecModel& m, const ToleranceSettings& s, int jobs) {
    StateFolder memory("", "", "tolerance run", {"trials"});
    const double cpu_before = children_cpu();
    const auto start = std::chrono::steady_clock::now();
    Measured out;
    ToleranceSettings as_run = s;
    as_run.batching.min_tasks = 4 * jobs;  // as the command line's local runner
    out.result = run_tolerance(m, as_run, local_runner(jobs, false), memory);
    out.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out.engine_cpu = children_cpu() - cpu_before;
    return out;
}

std::vector<double> worst_swrs(const ToleranceResult& r) {
    std::vector<double> v;
    for (const TrialFigures& t : r.trials) v.push_back(t.worst_swr);
    return v;
}

void speed_row(const Measured& m, int jobs) {
    const double ideal = m.engine_cpu / jobs;
    print_row({"  wall time against the engine's CPU time / jobs", fixed(m.wall, 1) + " s", fixed(ideal, 1) + " s",
               ideal > 0 ? m.wall / ideal : 0, "<= 1.3x",
               ideal > 0 && m.wall / ideal <= 1.3 ? Verdict::pass : Verdict::miss});
    print_note(std::to_string(m.result.counts.analysed) + " analyses, " + fixed(m.result.counts.analysed / m.wall, 2) +
               " a second");
}

}  // namespace

int main(int argc, char** argv) {
    if (find_engine().empty()) {
        std::printf("lpda_tolerance_bench: nec2c is not installed (apt-get install nec2c)\n");
        return 1;
    }
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    const int jobs = static_cast<int>(std::clamp(cores, 1L, 6L));
    const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    print_section("Tolerance run (lpda-model tolerance), " + std::to_string(trials) + " trials each, " +
                  std::to_string(jobs) + " jobs");

    // The search's best 140-450 MHz design.
    {
        DesignRequest r;
        r.f_low = 129.25f;
        r.f_high = 509.34f;
        r.tau = 0.8836f;
        r.sigma = 0.1789f;
        r.r0 = 188;
        ModelOptions o;
        o.sweep_low = 140;
        o.sweep_high = 450;
        const NecModel m = build_nec_model(compute_model_design(r), o, "bench");
        ToleranceSettings s;
        s.errors.length_m = 0.002;
        s.errors.position_m = 0.002;
        s.trials = trials;
        s.source_trials = 0;
        s.swr_ref = 200;
        const Measured got = measure(m, s, jobs);
        const Spread swr = spread_of(got.result.nominal.worst_swr, worst_swrs(got.result), true);
        print_row({"140-450 MHz best, +-2 mm length, place: SWR p95", fixed(swr.p95, 3),
                   "nominal " + fixed(swr.nominal, 3), 0, "<= 2.00", swr.p95 <= 2.0 ? Verdict::pass : Verdict::miss});
        print_note("worst SWR at the 95th percentile of the trials; median " + fixed(swr.median, 3) +
                   ", 5th percentile " + fixed(swr.p5, 3) + ", worst trial " + fixed(swr.worst, 3) +
                   " (129.25-509.34 MHz, TAU .8836, SIGMA .1789, R0 188, SWR against 200 ohm)");
        speed_row(got, jobs);
    }
    // The 14-30 MHz design, +-2 mm length errors.
    {
        DesignRequest r;
        r.f_low = 14;
        r.f_high = 30;
        const NecModel m = build_nec_model(compute_model_design(r), {}, "bench");
        ToleranceSettings s;
        s.errors.length_m = 0.002;
        s.trials = trials;
        s.swr_ref = 200;
        const Measured got = measure(m, s, jobs);
        const Spread swr = spread_of(got.result.nominal.worst_swr, worst_swrs(got.result), true);
        print_row({"14-30 MHz, +-2 mm length: SWR p95", fixed(swr.p95, 3), "nominal " + fixed(swr.nominal, 3), 0, "",
                   Verdict::none});
        speed_row(got, jobs);
    }
    return 0;
}
