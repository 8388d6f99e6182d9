// lpda-model: the array that the lpda dialog designs, as a workshop cut
// list, as a NEC-2 model, and as the engine's simulation of it, from the
// dialog's own numbers. The command line is parsed with CLI11; each
// subcommand has its options record and its run function in a file of its
// own (*_command.h).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "model/cli/analyse_command.h"
#include "model/cli/command.h"
#include "model/cli/cutlist_command.h"
#include "model/cli/nec_command.h"
#include "model/cli/optimise_command.h"
#include "model/cli/tolerance_command.h"
#include "model/cli/validators.h"
#include "model/engine/engine_run.h"

namespace {

using namespace lpda::model;
using namespace lpda::model::cli;

// A subcommand and what runs it.
struct Command {
    CLI::App* app;
    std::function<int()> run;
};

// Every option that takes a value refuses an empty one.
void refuse_empty_values(CLI::App& app) {
    for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; }))
        for (CLI::Option* o : sub->get_options([](CLI::Option* o) { return o->get_type_size() != 0; }))
            o->check(not_empty);
}

// CLI11 reads an unknown word where a subcommand belongs as a missing
// subcommand; this says what it is.
bool known_subcommand(const CLI::App& app, const char* word) {
    for (const CLI::App* sub : app.get_subcommands({}))
        if (sub->check_name(word)) return true;
    return false;
}

bool asked_for_help(const CLI::App& app) {
    const CLI::Option* help = app.get_help_ptr();
    return help != nullptr && help->count() > 0;
}

int usage_error(const std::string& what, const std::string& help) {
    std::fprintf(stderr, "lpda-model: %s (see %s)\n", what.c_str(), help.c_str());
    return 2;
}

int run(int argc, char** argv) {
    CLI::App app{"lpda-model: the designed log-periodic dipole array as a cut list, a NEC-2 model and its simulation",
                 "lpda-model"};
    app.set_version_flag("--version", std::string("lpda-model ") + LPDA_VERSION);
    app.require_subcommand(1, 1);
    CutlistOptions cutlist;
    NecOptions nec;
    AnalyseOptions analyse;
    OptimiseCommandOptions optimise;
    ToleranceOptions tolerance;
    const std::vector<Command> commands = {
        {add_cutlist_command(app, cutlist), [&] { return run_cutlist(cutlist); }},
        {add_nec_command(app, nec), [&] { return run_nec(nec); }},
        {add_analyse_command(app, analyse), [&] { return run_analyse(analyse); }},
        {add_optimise_command(app, optimise), [&] { return run_optimise_command(optimise); }},
        {add_tolerance_command(app, tolerance), [&] { return run_tolerance_command(tolerance); }},
    };
    refuse_empty_values(app);

    if (argc > 1 && argv[1][0] != '-' && !known_subcommand(app, argv[1])) {
        std::fprintf(stderr, "lpda-model: unknown subcommand '%s' (see lpda-model --help)\n", argv[1]);
        return 2;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        const CLI::App* where = app.get_subcommands().empty() ? &app : app.get_subcommands().front();
        // The values are checked before CLI11 looks at --help; one that
        // was asked for still wins over a bad value beside it.
        if (asked_for_help(*where)) return app.exit(CLI::CallForHelp());
        return usage_error(e.what(),
                           where == &app ? "lpda-model --help" : "lpda-model " + where->get_name() + " --help");
    }
    const CLI::App* chosen = app.get_subcommands().front();
    for (const Command& command : commands) {
        if (command.app != chosen) continue;
        try {
            return command.run();
        } catch (const UsageError& e) {
            return usage_error(e.what(), "lpda-model " + chosen->get_name() + " --help");
        } catch (const CommandFailed& e) {
            std::fprintf(stderr, "lpda-model: %s\n", e.what());
            return e.status;
        }
    }
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const Interrupted& stop) {
        std::fprintf(stderr, "lpda-model: interrupted; the engine processes are ended\n");
        return 128 + stop.signal_number;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lpda-model: %s\n", e.what());
        return 1;
    }
}
