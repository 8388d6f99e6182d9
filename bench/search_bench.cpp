// The design search on the three targets, each a search as
// `lpda-model optimise` runs it on this machine's runner: the figures it
// reaches on the refined check against the target figures, and its speed —
// the wall time against the engine's own CPU time divided by the jobs,
// evaluations a second, cache hits and the engine's share of the time.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "model/engine/engine_run.h"
#include "model/engine/runner.h"
#include "model/search/search.h"
#include "report.h"

using namespace lpda;
using namespace lpda::model;

namespace {

struct Target {
    std::string name;
    float low, high;
    Limits limits;
    Goal goal = Goal::swr;
    double swr_at_most;  // the target's worst SWR
    std::optional<double> gain_at_least;
    std::optional<double> fb_at_least;
    int evaluations;
    Interval tau{0.8, 0.98};
};

SearchSettings settings_for(const Target& t, int jobs) {
    SearchSettings s;
    s.version = "bench";
    s.space.base.f_low = t.low;
    s.space.base.f_high = t.high;
    s.space.vary = {Parameter::band, Parameter::tau, Parameter::sigma, Parameter::r0};
    s.space.design_low = {0.85 * t.low, t.low};
    s.space.design_high = {t.high, 1.2 * t.high};
    s.space.tau = t.tau;
    s.space.sigma = {0.03, 0.2};
    s.space.r0 = {100, 400};
    s.space.stub_mm = {1, 2};
    s.limits = t.limits;
    s.goal = t.goal;
    s.swr_ref = 200;
    s.evaluations = t.evaluations;
    s.seed = 1;
    s.jobs = jobs;
    return s;
}

// A search as lpda-model optimise runs it here, timed.
struct Run {
    SearchResult result;
    double wall = 0;
    double engine_cpu = 0;  // the engine processes' own CPU time
};

Run run_target(const Target& t, int jobs) {
    const SearchSettings s = settings_for(t, jobs);
    const double cpu_before = children_cpu();
    const auto start = std::chrono::steady_clock::now();
    Run run;
    run.result = run_search(s, local_runner(jobs, false));
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.engine_cpu = children_cpu() - cpu_before;
    return run;
}

// The wall time against the engine's CPU time over the jobs (what the
// engine alone would take on the jobs kept busy), side by side with the
// evaluations a second, the cache's hits and the engine's share.
// A 14-30 MHz search at the default budget has the ten minutes on six
// cores as its target too.
void speed_rows(const std::string& name, const Run& run, int jobs, bool ten_minutes) {
    const SearchResult& r = run.result;
    if (ten_minutes)
        print_row({name + ": wall time on " + std::to_string(jobs) + " jobs", fixed(run.wall, 1) + " s", "600.0 s",
                   run.wall / 600, "<= 1.0x", run.wall <= 600 ? Verdict::pass : Verdict::miss});
    const double ideal = run.engine_cpu / jobs;
    print_row({name + ": wall / (engine CPU / jobs)", fixed(run.wall, 1) + " s", fixed(ideal, 1) + " s",
               ideal > 0 ? run.wall / ideal : 0, "<= 1.3x",
               ideal > 0 && run.wall / ideal <= 1.3 ? Verdict::pass : Verdict::miss});
    print_note(fixed(static_cast<double>(r.evaluations.size()) / run.wall, 1) + " evaluations a second; " +
               std::to_string(r.engine_runs) + " designs on the engine, " + std::to_string(r.cache_hits) +
               " cache hits; the engine's share of the wall time " + fixed(100 * r.engine_seconds / run.wall, 0) +
               " %; the engine's CPU time " + fixed(run.engine_cpu, 1) + " s");
}

}  // namespace

int main(int argc, char** argv) {
    if (find_engine().empty()) {
        std::printf("lpda_search_bench: nec2c is not installed (apt-get install nec2c)\n");
        return 1;
    }
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    const int jobs = static_cast<int>(std::clamp(cores, 1L, 6L));
    // The budget of each target's search: the default, or smaller for a quick look.
    const int default_budget = SearchSettings{}.evaluations;
    const int budget = argc > 1 ? std::atoi(argv[1]) : default_budget;
    std::vector<Target> targets;
    {
        Target t{"14-30 MHz, span <= 6.6 m, <= 12 elements", 14, 30, {}, Goal::swr, 1.70, 5.2, 8.5, budget};
        t.limits.max_span_mm = 6600;
        t.limits.max_elements = 12;
        t.limits.min_gain_dbi = 5.2;
        t.limits.min_fb_db = 8.5;
        targets.push_back(t);
    }
    {
        Target t{"14-30 MHz, span <= 10 m, gain >= 6 dBi", 14, 30, {}, Goal::swr, 1.38, 6.0, std::nullopt, budget};
        t.limits.max_span_mm = 10000;
        t.limits.min_gain_dbi = 6;
        targets.push_back(t);
    }
    {
        // TAU up to 0.93: above it the arrays on this band grow to 60 to 100
        // elements, whose decks take the engine minutes each.
        Target t{"140-450 MHz, the whole band, TAU 0.8 to 0.93",
                 140,
                 450,
                 {},
                 Goal::swr,
                 1.45,
                 std::nullopt,
                 std::nullopt,
                 budget};
        t.tau = {0.8, 0.93};
        targets.push_back(t);
    }
    // The speed first: the first target at the default budget and a small
    // one, the wall time against the engine's own time over the jobs.
    print_section("Design search speed (lpda-model optimise, 14-30 MHz, the first target), " + std::to_string(jobs) +
                  " jobs");
    for (int speed_budget : {default_budget, 100}) {
        Target t = targets.front();
        t.evaluations = speed_budget;
        const Run run = run_target(t, jobs);
        speed_rows(std::to_string(speed_budget) + " evaluations", run, jobs, speed_budget == default_budget);
    }
    print_section("Design search (lpda-model optimise), " + std::to_string(budget) + " evaluations each, " +
                  std::to_string(jobs) + " jobs");
    for (const Target& t : targets) {
        const Run run = run_target(t, jobs);
        const SearchResult& r = run.result;
        if (r.checked.empty()) {
            print_row({t.name, "no design modelled", "-", 0, "", Verdict::miss});
            continue;
        }
        const SearchSettings s = settings_for(t, jobs);
        const DenseCheck& shown = r.checked[r.best ? *r.best : r.closest];
        const Figures& f = shown.figures;
        const bool reached = r.best && f.worst_swr <= t.swr_at_most &&
                             (!t.gain_at_least || f.least_gain_dbi >= *t.gain_at_least) &&
                             (!t.fb_at_least || f.least_fb_db >= *t.fb_at_least);
        std::string target = "SWR <= " + fixed(t.swr_at_most, 2);
        if (t.gain_at_least) target += ", G >= " + fixed(*t.gain_at_least, 1);
        if (t.fb_at_least) target += ", F/B >= " + fixed(*t.fb_at_least, 1);
        print_row({t.name + ": worst SWR / gain / F/B",
                   fixed(f.worst_swr, 3) + " / " + fixed(f.least_gain_dbi, 2) + " / " + fixed(f.least_fb_db, 2),
                   "formula " + fixed(r.formula.figures.worst_swr, 3) + " / " +
                       fixed(r.formula.figures.least_gain_dbi, 2) + " / " + fixed(r.formula.figures.least_fb_db, 2),
                   0, target, reached ? Verdict::pass : Verdict::miss});
        print_note("best: lpda-model analyse " + analyse_options(s, shown.candidate));
        speed_rows("  this search", run, jobs, t.low == 14 && t.high == 30 && t.evaluations == default_budget);
    }
    return 0;
}
