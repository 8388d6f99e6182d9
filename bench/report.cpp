// Prints the report rows in fixed columns, so that the sections of the
// different benchmark programs line up into one table.
#include "report.h"

#include <cstdio>

#include <sys/resource.h>

namespace lpda {

// The widths here repeat those in print_row's format, so the two must change together. They are
// minimum widths: a longer cell isn't cut but pushes the rest of its line to the right.
void print_section(const std::string& title) {
    std::printf("\n== %s\n", title.c_str());
    std::printf("%-46s %-18s %-24s %8s  %-9s %s\n", "figure", "measured", "reference", "ratio", "target", "result");
}

void print_row(const ReportRow& row) {
    // A ratio of 0 or less prints as "-"; 1.296 prints as "1.30x".
    const std::string ratio = row.ratio > 0 ? fixed(row.ratio, 2) + "x" : "-";
    const char* verdict = row.verdict == Verdict::pass ? "PASS" : row.verdict == Verdict::miss ? "MISS" : "";
    std::printf("%-46s %-18s %-24s %8s  %-9s %s\n", row.figure.c_str(), row.measured.c_str(), row.reference.c_str(),
                ratio.c_str(), row.target.empty() ? "-" : row.target.c_str(), verdict);
    // When stdout is a file or pipe it is fully buffered, so without this a finished row would
    // stay unseen during the next long measurement.
    std::fflush(stdout);
}

void print_note(const std::string& text) {
    std::printf("   %s\n", text.c_str());
    std::fflush(stdout);
}

std::string fixed(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

// The total covers the whole life of this process, so a caller subtracts two readings to measure
// one stretch, as run_target does.
double children_cpu() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace lpda
