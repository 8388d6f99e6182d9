/*
 * Sends a subcommand's text out through an OutputFile, with an empty path turned into "-" for
 * standard output, and its warnings to standard error.
 */
#include "model/cli/command.h"

#include <cstdio>

#include "model/report/output_file.h"

namespace lpda::model::cli {

void write_out(const std::string& path, const std::string& text) {
    OutputFile file(path.empty() ? "-" : path);
    file.commit(text);
}

void print_warnings(const std::vector<std::string>& warnings) {
    for (const std::string& w : warnings) std::fprintf(stderr, "lpda-model: warning: %s\n", w.c_str());
}

}  // namespace lpda::model::cli
