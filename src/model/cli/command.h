// What every subcommand's run function may end with besides its status: a
// usage error found after CLI11's own parsing, said with the hint to the
// subcommand's help (status 2), or a failure with a status of its own.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace lpda::model::cli {

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One line on standard error, then the status.
struct CommandFailed : std::runtime_error {
    int status;
    CommandFailed(int exit_status, const std::string& what) : std::runtime_error(what), status(exit_status) {}
};

// Writes a whole text to a file, or to standard output for "" or "-".
void write_out(const std::string& path, const std::string& text);

// Prints each warning as one line on standard error.
void print_warnings(const std::vector<std::string>& warnings);

}  // namespace lpda::model::cli
