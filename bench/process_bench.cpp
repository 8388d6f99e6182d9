// Whole-process figures of scripted stream sessions: the time of the typical
// session against a program that only writes the same bytes, with the parts
// of the difference measured one by one; the time per menu command of long
// sessions and its growth; peak resident memory.
//   lpda_process_bench BUILD_DIR WORK_DIR [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "design/dialog_session.h"
#include "process_run.h"
#include "report.h"
#include "session_scripts.h"

namespace lpda {
namespace {

// Takes a copy because sorting reorders it. Needs at least one value. An even count averages the
// middle two: 1, 2, 3, 10 gives 2.5, so one slow run hardly moves the figure.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Timing {
    double median_seconds = 0;
    bool all_ok = true;  // every run ended with status 0, as a session ended by Ctrl-C does
};

// Runs each program `runs` times, alternating between them so that a change
// of machine load or clock speed hits all alike; a few runs first warm the
// caches and are not counted.
std::vector<Timing> time_alternating(const std::vector<std::string>& programs, const std::string& input, OutputTo to,
                                     int runs) {
    // times and result are indexed like programs, so the caller finds each timing at the position
    // of its program.
    std::vector<std::vector<double>> times(programs.size());
    std::vector<Timing> result(programs.size());
    // At least two warm-up passes, else a twentieth of the runs: 200 runs give 10, and 5 runs give
    // 2.
    const int warm_up = std::max(2, runs / 20);
    for (int i = -warm_up; i < runs; ++i) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            const ProcessRun run = run_process(programs[p], input, to);
            // Negative i marks the warm-up. Its status is skipped along with its time, so all_ok
            // speaks for the counted runs only.
            if (i < 0) continue;
            times[p].push_back(run.seconds);
            if (run.status != 0) result[p].all_ok = false;
        }
    }
    for (std::size_t p = 0; p < programs.size(); ++p) result[p].median_seconds = median(times[p]);
    return result;
}

// One program over several inputs, in rounds: each round runs input i
// `per_round[i]` times, so that a change of machine load hits every input
// alike. The first round warms the caches and is not counted.
std::vector<Timing> time_rounds(const std::string& program, const std::vector<std::string>& inputs,
                                const std::vector<int>& per_round, int rounds) {
    // per_round must have an entry for every input. The counted runs of input i come to rounds *
    // per_round[i]: with 6 rounds and 3, 3, 1 that is 18, 18 and 6.
    std::vector<std::vector<double>> times(inputs.size());
    std::vector<Timing> result(inputs.size());
    for (int r = -1; r < rounds; ++r) {
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            for (int k = 0; k < per_round[i]; ++k) {
                const ProcessRun run = run_process(program, inputs[i], OutputTo::dev_null);
                if (r < 0) continue;
                times[i].push_back(run.seconds);
                if (run.status != 0) result[i].all_ok = false;
            }
        }
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) result[i].median_seconds = median(times[i]);
    return result;
}

// The dialog alone, in this process: no process start, no dynamic loading,
// output into a string.
double dialog_in_process_seconds(std::string_view input, int runs) {
    std::string out;
    std::vector<double> times;
    // Starts at minus a tenth of the runs as warm-up: 1000 runs begin at -100. The division
    // truncates towards zero, so fewer than 10 runs would have no warm-up.
    for (int i = -runs / 10; i < runs; ++i) {
        // Emptied before the clock starts, so that output does not pile up over the runs and the
        // clearing is not timed.
        out.clear();
        const auto start = std::chrono::steady_clock::now();
        run_dialog_in_memory({input, &out});
        const auto end = std::chrono::steady_clock::now();
        if (i >= 0) times.push_back(std::chrono::duration<double>(end - start).count());
    }
    return median(times);
}

// The largest peak over a few runs, measured by lpda_peak_memory.
long peak_memory_kib(const std::string& tool, const std::string& program, const std::string& input,
                     const std::string& dir, int runs) {
    const std::string report = dir + "/peak_memory.txt";
    long peak = -1;
    for (int i = 0; i < runs; ++i) {
        // Without this, a run that writes no report would leave the previous run's figure to be
        // read as its own. With the file gone, the read fails and kib stays -1.
        std::remove(report.c_str());
        // The tool gets the report path and the program as arguments, and the program inherits the
        // tool's standard input and output. The status is not looked at; a missing measurement
        // shows as -1.
        run_process({tool, report, program}, input, OutputTo::dev_null);
        std::ifstream in(report);
        long kib = -1;
        in >> kib;
        // Starting from -1, the maximum stays -1 only when no run gave a reading, which
        // peak_memory reports as not measured.
        peak = std::max(peak, kib);
    }
    return peak;
}

std::string ms(double seconds) { return fixed(seconds * 1e3, 3) + " ms"; }
std::string us(double seconds) { return fixed(seconds * 1e6, 2) + " us"; }
std::string kib(long k) { return std::to_string(k) + " KiB"; }

constexpr double whole_process_limit = 1.5;
// Bounds for the cost per command at 10 000 commands divided by that at 1 000. A cost that does
// not depend on session length gives 1; falling below the low bound is a miss as well.
constexpr double growth_low = 0.8;
constexpr double growth_high = 1.2;
constexpr long memory_limit_kib = 4096;

void whole_process(const std::string& build, const std::string& dir, int runs) {
    const std::string program = build + "/lpda";
    const std::string minimal = build + "/minimal_writer";
    const std::string typical = write_input_file(dir, "typical_session.input", typical_session_input);

    print_section("Whole process, typical scripted stream session \"14 30 Enter Enter Enter Ctrl-C\"");
    // The reference must write what the program writes, or the comparison means nothing.
    const ProcessRun program_out = run_process(program, typical, OutputTo::pipe);
    // Both programs are run once through a pipe before any timing, because the timed runs to
    // /dev/null keep no output to compare. The exit status has to match too.
    const ProcessRun minimal_out = run_process(minimal, typical, OutputTo::pipe);
    const bool same_output = program_out.output == minimal_out.output && program_out.status == minimal_out.status;
    // A mismatch does not stop the benchmark: the figures are still taken, but same_output turns
    // the verdict of the main row into a miss.
    if (!same_output)
        print_note("WARNING: the minimal writer's output differs from the program's (" +
                   std::to_string(minimal_out.output.size()) + " vs " + std::to_string(program_out.output.size()) +
                   " bytes): rebuild the benchmark");

    // The order is fixed by the uses below: t[0] is the program, t[1] the minimal writer, t[2] the
    // writer with the shared libraries, t[3] the program with the static C++ runtime.
    const std::vector<std::string> programs = {program, minimal, build + "/minimal_writer_cxx_runtime",
                                               build + "/lpda_static_cxx_runtime"};
    const std::vector<Timing> t = time_alternating(programs, typical, OutputTo::dev_null, runs);
    // Program over minimal writer: 1.2 ms against 1.0 ms gives 1.2 and stays within the limit of
    // 1.5.
    const double ratio = t[0].median_seconds / t[1].median_seconds;
    print_row({"typical session, stdout /dev/null (median)", ms(t[0].median_seconds),
               "minimal writer " + ms(t[1].median_seconds), ratio, "<= " + fixed(whole_process_limit, 1) + "x",
               ratio <= whole_process_limit && same_output && t[0].all_ok ? Verdict::pass : Verdict::miss});
    // Here the time also includes this process reading the pipe to its end, for both programs
    // alike. The row is for information and has no limit.
    const std::vector<Timing> p = time_alternating({program, minimal}, typical, OutputTo::pipe, runs);
    print_row({"typical session, stdout a pipe (median)", ms(p[0].median_seconds),
               "minimal writer " + ms(p[1].median_seconds), p[0].median_seconds / p[1].median_seconds, "",
               Verdict::none});
    print_note(std::to_string(runs) + " runs each, alternating; " + std::to_string(program_out.output.size()) +
               " output bytes; the minimal writer makes one write per output line.");

    print_section("Where the whole-process time goes (same session, stdout /dev/null)");
    // Five in-process runs for each whole-process run, and at least 200: the default of 200 gives
    // 1000.
    const double dialog = dialog_in_process_seconds(typical_session_input, std::max(200, runs * 5));
    print_row({"minimal writer + program's shared libraries", ms(t[2].median_seconds),
               "minimal writer " + ms(t[1].median_seconds), t[2].median_seconds / t[1].median_seconds, "",
               Verdict::none});
    print_note("the same writer made to load every shared library the program's link line names (with the default");
    print_note("linking libstdc++, libm and libgcc_s): loading them costs " +
               ms(t[2].median_seconds - t[1].median_seconds));
    print_row({"program, C++ runtime linked statically", ms(t[3].median_seconds),
               "minimal writer " + ms(t[1].median_seconds), t[3].median_seconds / t[1].median_seconds, "",
               Verdict::none});
    print_note("the program's objects linked with -static-libstdc++ -static-libgcc: saves " +
               ms(t[0].median_seconds - t[3].median_seconds) + " per run");
    print_row({"the dialog alone, in-process", ms(dialog), "whole process " + ms(t[0].median_seconds),
               dialog / t[0].median_seconds, "", Verdict::none});
    print_note("run_dialog_in_memory over the same input, output into a string: the program's own work.");
}

void long_sessions(const std::string& build, const std::string& dir, int runs) {
    const std::string program = build + "/lpda";
    print_section("Long scripted stream sessions (T, S, A, F, X and the element schedule mixed)");
    // The default of 200 runs gives 6 rounds; below 120 the minimum of 3 applies.
    const int rounds = std::max(3, runs / 30);
    // A session with no commands, measured in the same rounds as the long ones, is the start-up
    // and exit cost subtracted below.
    const std::string base_input = write_input_file(dir, "session_0.input", long_session_input(0));
    const std::string input_1k = write_input_file(dir, "session_1000.input", long_session_input(1000));
    const std::string input_10k = write_input_file(dir, "session_10000.input", long_session_input(10000));
    // The longest session runs once per round and the others three times, which keeps the total
    // time down. The results come back in the order of the inputs.
    const std::vector<Timing> t = time_rounds(program, {base_input, input_1k, input_10k}, {3, 3, 1}, rounds);
    const Timing& base = t[0];
    const Timing& t1k = t[1];
    const Timing& t10k = t[2];
    // The start-up and the end of the run are taken off, so that the figure
    // is the cost of the commands alone.
    const double per_1k = (t1k.median_seconds - base.median_seconds) / 1000;
    const double per_10k = (t10k.median_seconds - base.median_seconds) / 10000;
    print_row({"1 000 commands: whole session", ms(t1k.median_seconds), "start-up + Ctrl-C " + ms(base.median_seconds),
               0, "", t1k.all_ok ? Verdict::none : Verdict::miss});
    print_row({"1 000 commands: per command", us(per_1k), "", 0, "", Verdict::none});
    print_row({"10 000 commands: whole session", ms(t10k.median_seconds), "", 0, "",
               t10k.all_ok ? Verdict::none : Verdict::miss});
    // Continuing that example, 101 ms for 10 000 commands is again 10 us each, so growth is 1.0.
    // At 131 ms it would be 13 us and 1.3, a miss.
    const double growth = per_10k / per_1k;
    print_row({"10 000 commands: per command (growth)", us(per_10k), "per command at 1 000 " + us(per_1k), growth,
               fixed(growth_low, 1) + "-" + fixed(growth_high, 1) + "x",
               growth >= growth_low && growth <= growth_high ? Verdict::pass : Verdict::miss});
    print_note("per command = (session time - time of start-up and Ctrl-C alone) / commands; medians of " +
               std::to_string(3 * rounds) + " runs (10 000: " + std::to_string(rounds) +
               "), taken in alternating rounds.");
}

void peak_memory(const std::string& build, const std::string& dir) {
    const std::string tool = build + "/lpda_peak_memory";
    const std::string typical = write_input_file(dir, "typical_session.input", typical_session_input);
    const std::string input_10k = write_input_file(dir, "session_10000.input", long_session_input(10000));
    print_section("Peak resident memory, stream sessions (VmHWM of the program at its exit)");
    // Serves only as the comparison in the rows; the verdict rests on the fixed limit. If it could
    // not be measured, the ratio is given as 0 instead of dividing by it.
    const long minimal = peak_memory_kib(tool, build + "/minimal_writer", typical, dir, 5);
    auto row = [&](const std::string& figure, long measured) {
        // Has to be caught before the comparison with the limit, because -1 is below 4096 and
        // would count as a pass.
        if (measured < 0) {
            print_row({figure, "not measured", "", 0, "", Verdict::none});
            print_note("lpda_peak_memory could not hold the program at its exit (is ptrace permitted?)");
            return;
        }
        print_row({figure, kib(measured), "minimal writer " + kib(minimal),
                   minimal > 0 ? static_cast<double>(measured) / static_cast<double>(minimal) : 0,
                   "< " + std::to_string(memory_limit_kib) + " KiB",
                   measured < memory_limit_kib ? Verdict::pass : Verdict::miss});
    };
    row("typical session", peak_memory_kib(tool, build + "/lpda", typical, dir, 5));
    // Two runs here against five for the typical session, as each one works through 10 000
    // commands.
    row("10 000 commands", peak_memory_kib(tool, build + "/lpda", input_10k, dir, 2));
    print_note("the largest of a few runs; wait4/RUSAGE_CHILDREN is not used: it also counts the pages of the");
    print_note("memory image the child replaced at exec, which for a spawned child is the benchmark's own.");
}

}  // namespace
}  // namespace lpda

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: lpda_process_bench BUILD_DIR WORK_DIR [RUNS]\n");
        return 2;
    }
    // atoi gives 0 for text that is not a number, so such an argument ends up at the minimum of 5
    // runs. The minimum also ensures that median never gets an empty list.
    const int runs = argc > 3 ? std::max(5, std::atoi(argv[3])) : 200;
    try {
        lpda::whole_process(argv[1], argv[2], runs);
        lpda::long_sessions(argv[1], argv[2], runs);
        lpda::peak_memory(argv[1], argv[2]);
        // A missed limit shows only in the printed rows; the exit status is 1 only when an
        // exception ended the benchmark.
        return 0;
    } catch (const std::exception& e) {
        // Arrives here, for example, when run_process cannot start one of the programs in
        // BUILD_DIR. The sections after the failing one are not run.
        std::fprintf(stderr, "lpda_process_bench: %s\n", e.what());
        return 1;
    }
}
