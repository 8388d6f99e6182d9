// From the runner options to a runner, with their combinations checked
// before any engine runs.
#include "model/engine/runner_options.h"

#include <fstream>
#include <thread>

#include "model/engine/parallel_runner.h"
#include "model/engine/slurm_runner.h"

namespace lpda::model {

// Checks the runner options against each other and builds the runner they name, throwing
// RunnerUsageError before a deck is run. make_runner first refuses options that belong to another
// kind, then branches: local fills in the core count, parallel looks for a login in the hosts
// file, and slurm is what remains. Only the Slurm branch needs split_words, a single pass over the
// characters that gathers a word until a blank outside quotes ends it.
std::vector<std::string> split_words(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (in_word) words.push_back(word);
            word.clear();
            in_word = false;
            continue;
        }
        // Set before the quotes are looked at, so that '' alone still gives an empty word; a'b c'd
        // joins into the one word "ab cd".
        in_word = true;
        if (c == '\'') {
            const std::size_t close = line.find('\'', i + 1);
            if (close == std::string::npos) throw RunnerUsageError("--slurm-args: a ' is not closed: " + line);
            word += line.substr(i + 1, close - i - 1);
            i = close;
        } else if (c == '"') {
            std::size_t j = i + 1;
            for (; j < line.size() && line[j] != '"'; ++j) {
                if (line[j] == '\\' && j + 1 < line.size() &&
                    std::string("\"\\$`\n").find(line[j + 1]) != std::string::npos) {
                    // A backslash before a new line drops both characters; before the others in
                    // the list only the backslash goes.
                    if (line[j + 1] != '\n') word += line[j + 1];
                    ++j;
                } else {
                    word += line[j];
                }
            }
            if (j >= line.size()) throw RunnerUsageError("--slurm-args: a \" is not closed: " + line);
            i = j;
        } else if (c == '\\') {
            if (i + 1 < line.size() && line[i + 1] != '\n') word += line[i + 1];
            ++i;
        } else {
            word += c;
        }
    }
    if (in_word) words.push_back(word);
    return words;
}

namespace {

// Whether the hosts file has at least one login (a line that is neither
// blank nor a comment).
bool has_login(std::ifstream& in) {
    std::string line;
    while (std::getline(in, line)) {
        // A carriage return counts as blank, so an empty line in a file with Windows line ends is
        // not taken for a login.
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first != std::string::npos && line[first] != '#') return true;
    }
    return false;
}

}  // namespace

Runner make_runner(const RunnerOptions& options) {
    if (options.jobs < 0) throw RunnerUsageError("--jobs must be 1 or more");
    const std::string& kind = options.runner;
    if (kind != "local" && kind != "parallel" && kind != "slurm")
        throw RunnerUsageError("--runner must be local, parallel or slurm, not " + kind);
    if (kind != "parallel" && !options.hosts.empty()) throw RunnerUsageError("--hosts needs --runner parallel");
    if (kind != "slurm" && !options.workdir.empty()) throw RunnerUsageError("--workdir needs --runner slurm");
    if (kind != "slurm" && !options.slurm_args.empty()) throw RunnerUsageError("--slurm-args needs --runner slurm");
    if (kind == "local") {
        // hardware_concurrency may return 0 when the count is not known, hence the floor of 1
        // below.
        const int cores = static_cast<int>(std::thread::hardware_concurrency());
        return local_runner(options.jobs > 0 ? options.jobs : std::max(1, cores), options.progress);
    }
    if (kind == "parallel") {
        if (options.hosts.empty())
            throw RunnerUsageError("--runner parallel needs --hosts FILE (GNU parallel's --sshloginfile)");
        std::ifstream in(options.hosts);
        if (!in) throw RunnerUsageError("cannot read the hosts file " + options.hosts);
        if (!has_login(in)) throw RunnerUsageError("the hosts file " + options.hosts + " names no login");
        return parallel_runner({options.hosts, options.jobs, options.retries});
    }
    // The words are split here and not inside the runner, so an unclosed quote is reported before
    // the first batch.
    return slurm_runner({options.workdir, split_words(options.slurm_args), options.jobs, options.retries});
}

}  // namespace lpda::model
