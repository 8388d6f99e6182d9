// The benchmark's report: one row per figure, the measured value next to its
// reference, their ratio, the target and whether the target is met.
#pragma once

#include <string>

namespace lpda {

enum class Verdict { pass, miss, none };

struct ReportRow {
    std::string figure;     // what was measured
    std::string measured;   // the value with its unit
    std::string reference;  // what it is compared with, with its unit
    double ratio = 0;       // measured / reference; 0 prints as "-"
    std::string target;     // e.g. "<= 1.5x"; empty when the figure has none
    Verdict verdict = Verdict::none;
};

void print_section(const std::string& title);
void print_row(const ReportRow& row);
// A line of explanation under a row or a section.
void print_note(const std::string& text);

// The CPU time, user and system, of every child process waited for so far
// (the engine processes), in seconds.
double children_cpu();

// Formats with a fixed number of decimals.
std::string fixed(double value, int decimals);

}  // namespace lpda
