/*
 * Registers the cut list's options and prints the list. checked_design throws for a design that
 * faults or describes no array, so warnings and list appear just for a design that passed.
 */
#include "model/cli/cutlist_command.h"

#include "model/array/build_warnings.h"
#include "model/array/cutlist.h"
#include "model/cli/command.h"

namespace lpda::model::cli {

CLI::App* add_cutlist_command(CLI::App& app, CutlistOptions& o) {
    CLI::App* sub = app.add_subcommand(
        "cutlist",
        "the workshop cut list: element lengths, half lengths, spacings and positions in millimetres and inches");
    add_design_options(sub, o.design);
    add_feeder_options(sub, o.feeder);
    sub->add_flag("--csv", o.csv, "print CSV instead of the table");
    return sub;
}

int run_cutlist(const CutlistOptions& o) {
    const ModelDesign design = checked_design(o.design, o.feeder);
    // Standard error takes these, so a CSV piped from standard output holds no warning lines.
    print_warnings(build_warnings(design));
    write_out("", o.csv ? cutlist_csv(design) : cutlist_table(design));
    return 0;
}

}  // namespace lpda::model::cli
