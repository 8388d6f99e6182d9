/*
 * Registers the nec subcommand and writes the deck. The model options are converted first, so a
 * contradiction between them ends the run before the design is computed.
 */
#include "model/cli/nec_command.h"

#include "model/cli/command.h"

namespace lpda::model::cli {

CLI::App* add_nec_command(CLI::App& app, NecOptions& o) {
    CLI::App* sub = app.add_subcommand("nec", "a NEC-2 deck of the array, to standard output or a file");
    add_design_options(sub, o.design);
    add_feeder_options(sub, o.feeder);
    add_model_options(sub, o.model);
    sub->add_option("-o,--output", o.output, "write the deck to FILE")->type_name("FILE");
    return sub;
}

int run_nec(const NecOptions& o) {
    const ModelOptions options = model_options(o.model);
    const ModelDesign design = checked_design(o.design, o.feeder);
    const NecModel model = checked_model(design, o.feeder, options);
    // Warnings go to standard error, because the deck itself takes standard output when no file is
    // named.
    print_warnings(model.warnings);
    write_out(o.output, nec_deck(model));
    return 0;
}

}  // namespace lpda::model::cli
