// The choice of runner from its options: the combinations refused before
// anything runs, --slurm-args split into words with nothing expanded, and
// a missing GNU parallel or sbatch named with the package that has it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/engine/parallel_runner.h"
#include "model/engine/runner_options.h"
#include "runner_decks.h"

namespace lpda::model::test {
namespace {

// Each row compares the whole vector, so an empty quoted word or a wrongly joined one fails as
// surely as a wrong letter.
TEST(SplitWords, SplitsAsTheShellWouldWithNothingExpanded) {
    struct Case {
        std::string line;
        std::vector<std::string> words;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"  --partition=short\t-A  lab ", {"--partition=short", "-A", "lab"}},
        {"--job-name 'two words' --comment=\"a \\\"b\\\" \\\\ c\"",
         {"--job-name", "two words", "--comment=a \"b\" \\ c"}},
        {"$HOME `id` $(reboot) ;rm -rf *|x", {"$HOME", "`id`", "$(reboot)", ";rm", "-rf", "*|x"}},
        {"a\\ b '' \"\" c'd'\"e\"", {"a b", "", "", "cde"}},
        {"'it\\'", {"it\\"}},
    };
    for (const Case& c : cases) EXPECT_EQ(split_words(c.line), c.words) << c.line;
    // In the third line the double quote stands inside the open single quote and cannot close it.
    for (const std::string bad : {"'open", "--x=\"open", "a 'b\" c"})
        EXPECT_THROW(split_words(bad), RunnerUsageError) << bad;
}

// The decks GNU parallel's workers run at once, from the hosts file: a
// line's "N/", else --jobs, else this machine's cores.
TEST(ParallelSlots, CountEachLoginsNumberElseJobsElseTheCoresHere) {
    Folder folder;
    const std::string hosts = folder.path + "/hosts";
    // The slash in Port=2/3 does not follow a leading number, so that line counts as having none,
    // like user@gamma. The comment, the blank line and the spaces around a login add nothing.
    write_file(hosts,
               "# the lab\n4/user@alpha\n\n  2/ssh -p 2222 user@beta  \nuser@gamma\n"
               "ssh -o Port=2/3 user@delta\n");
    struct Case {
        int jobs, cores, slots;
    };
    // Jobs of 0 means not given: the two lines without a number then take 6 cores each, 18 in all.
    // With 3 jobs they take 3 each, 12 in all, whatever the cores.
    for (const Case c : {Case{0, 6, 4 + 2 + 6 + 6}, Case{3, 6, 4 + 2 + 3 + 3}, Case{0, 1, 4 + 2 + 1 + 1}})
        EXPECT_EQ(parallel_slots({hosts, c.jobs, 2}, c.cores), c.slots) << c.jobs << " " << c.cores;
    const std::string none = folder.path + "/none";
    write_file(none, "# nobody yet\n");
    // A file with no login still counts as one slot, not zero.
    EXPECT_EQ(parallel_slots({none, 0, 2}, 8), 1);
}

TEST(MakeRunner, RefusesOptionsThatDoNotGoTogether) {
    Folder folder;
    const std::string empty_hosts = folder.path + "/empty";
    write_file(empty_hosts, "# no login yet\n\n");
    struct Case {
        RunnerOptions options;
        std::string message;
    };
    const auto with = [](std::string runner, std::string hosts, std::string workdir, std::string args, int jobs) {
        RunnerOptions o;
        o.runner = std::move(runner);
        o.hosts = std::move(hosts);
        o.workdir = std::move(workdir);
        o.slurm_args = std::move(args);
        o.jobs = jobs;
        return o;
    };
    // The --workdir row uses the hosts file without logins, so it also fixes the order of the
    // checks: the option that does not belong is reported before the empty file.
    const std::vector<Case> cases = {
        {with("cloud", "", "", "", 0), "--runner must be local, parallel or slurm, not cloud"},
        {with("parallel", "", "", "", 0), "--runner parallel needs --hosts FILE"},
        {with("parallel", folder.path + "/none", "", "", 0), "cannot read the hosts file " + folder.path + "/none"},
        {with("parallel", empty_hosts, "", "", 0), "names no login"},
        {with("local", "hosts", "", "", 0), "--hosts needs --runner parallel"},
        {with("parallel", empty_hosts, "/shared", "", 0), "--workdir needs --runner slurm"},
        {with("local", "", "", "-p x", 0), "--slurm-args needs --runner slurm"},
        {with("slurm", "", "", "--comment='open", 0), "a ' is not closed"},
        {with("local", "", "", "", -1), "--jobs must be 1 or more"},
    };
    for (const Case& c : cases) {
        try {
            // The runner is made but not called, so the refusal must come from make_runner itself.
            make_runner(c.options);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const RunnerUsageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// With no GNU parallel or sbatch on the PATH, the runner says which package
// to install, before it makes a file.
TEST(MakeRunner, AMissingProgramIsNamedWithItsPackage) {
    Folder folder, tmp;
    const std::string hosts = folder.path + "/hosts";
    write_file(hosts, "1/ssh worker.example\n");
    // The folder holds only the hosts file, so no program can be found by name until the old PATH
    // is put back at the end of the test.
    const ScopedEnv path("PATH", folder.path);
    const ScopedEnv tmpdir("TMPDIR", tmp.path);
    struct Case {
        RunnerOptions options;
        std::string message;
    };
    RunnerOptions parallel;
    parallel.runner = "parallel";
    parallel.hosts = hosts;
    RunnerOptions slurm;
    slurm.runner = "slurm";
    // The work folder is the same as TMPDIR, so one check for leftovers serves both runners.
    slurm.workdir = tmp.path;
    for (const Case& c :
         {Case{parallel, "GNU parallel is not installed (install it with: apt-get install parallel)"},
          Case{slurm, "Slurm's sbatch is not installed (install it with: apt-get install slurm-client)"}}) {
        try {
            make_runner(c.options)(worked_example_batch());
            ADD_FAILURE() << "ran without " << c.message;
        } catch (const EngineMissing& e) {
            // The whole message must match here, not a part of it.
            EXPECT_EQ(e.what(), c.message);
        }
        EXPECT_TRUE(tmp.entries().empty());
    }
}

}  // namespace
}  // namespace lpda::model::test
