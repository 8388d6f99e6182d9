// Where an output goes: a regular file replaced whole and keeping its mode,
// a missing one created after the umask, a symlink followed and kept, a
// device and a FIFO written in place and never replaced, "-" on standard
// output, a name too long for a temporary suffix; two outputs naming the
// same file refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "model_run.h"

namespace lpda::model {
namespace {

using test::Folder;

const std::string deck_start = "CM LPDA by lpda-model";

struct Target {
    const char* name;
    // Makes what the output is to be written to in `dir`; returns the path
    // to name on the command line, or "" where this machine cannot make it.
    std::function<std::string(const std::string& dir)> make;
    // Checks what is there afterwards; `out` is the program's standard output.
    std::function<void(const std::string& dir, const std::string& out)> check;
};

mode_t mode_of(const std::string& path) {
    struct stat st {};
    lstat(path.c_str(), &st);
    return st.st_mode;
}

std::string read_fifo(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

int fifo_reader = -1;  // opened before the program runs, so that its open does not wait

const std::vector<Target> targets = {
    {"a regular file, replaced whole, its mode kept",
     [](const std::string& dir) {
         test::write_file(dir + "/a.nec", "old\n");
         chmod((dir + "/a.nec").c_str(), 0604);
         return dir + "/a.nec";
     },
     [](const std::string& dir, const std::string&) {
         EXPECT_EQ(test::read_file(dir + "/a.nec").rfind(deck_start, 0), 0u);
         EXPECT_EQ(mode_of(dir + "/a.nec") & 07777, 0604u);
     }},
    {"a missing file, created after the umask", [](const std::string& dir) { return dir + "/new.nec"; },
     [](const std::string& dir, const std::string&) {
         EXPECT_EQ(test::read_file(dir + "/new.nec").rfind(deck_start, 0), 0u);
         EXPECT_EQ(mode_of(dir + "/new.nec") & 07777, 0640u) << "0666 under the umask 027";
     }},
    {"a symlink, its target replaced and the link kept",
     [](const std::string& dir) {
         test::write_file(dir + "/target.nec", "old\n");
         chmod((dir + "/target.nec").c_str(), 0600);
         symlink("target.nec", (dir + "/link.nec").c_str());
         return dir + "/link.nec";
     },
     [](const std::string& dir, const std::string&) {
         EXPECT_TRUE(S_ISLNK(mode_of(dir + "/link.nec")));
         EXPECT_EQ(test::read_file(dir + "/target.nec").rfind(deck_start, 0), 0u);
         EXPECT_EQ(mode_of(dir + "/target.nec") & 07777, 0600u);
     }},
    {"a device, written in place",
     [](const std::string& dir) {
         // A null device of the folder's own, where this machine lets the
         // test make one (root, and a file system that allows devices).
         const std::string path = dir + "/null";
         if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) return std::string();
         const int fd = open(path.c_str(), O_WRONLY);
         if (fd < 0) return std::string();
         close(fd);
         return path;
     },
     [](const std::string& dir, const std::string&) { EXPECT_TRUE(S_ISCHR(mode_of(dir + "/null"))); }},
    {"a FIFO, written in place",
     [](const std::string& dir) {
         const std::string path = dir + "/fifo";
         mkfifo(path.c_str(), 0600);
         fifo_reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
         return path;
     },
     [](const std::string& dir, const std::string&) {
         EXPECT_TRUE(S_ISFIFO(mode_of(dir + "/fifo")));
         EXPECT_EQ(read_fifo(fifo_reader).rfind(deck_start, 0), 0u) << "the reader gets the deck";
         close(fifo_reader);
     }},
    {"-, standard output", [](const std::string&) { return std::string("-"); },
     [](const std::string&, const std::string& out) { EXPECT_EQ(out.rfind(deck_start, 0), 0u); }},
    {"a name too long for a temporary suffix", [](const std::string& dir) { return dir + "/" + std::string(250, 'n'); },
     [](const std::string& dir, const std::string&) {
         EXPECT_EQ(test::read_file(dir + "/" + std::string(250, 'n')).rfind(deck_start, 0), 0u);
     }},
};

TEST(OutputFiles, each_kind_of_target_is_written_the_way_a_unix_tool_writes_it) {
    const mode_t old_mask = umask(027);
    for (const Target& t : targets) {
        Folder dir;
        const std::string path = t.make(dir.path);
        if (path.empty()) {
            std::printf("note: %s: cannot be made on this machine, not tried\n", t.name);
            continue;
        }
        std::vector<std::string> before = dir.entries();
        const test::Result r = test::run_model({"nec", "--low", "14", "--high", "30", "-o", path});
        EXPECT_EQ(r.status, 0) << t.name << "\n" << r.err;
        t.check(dir.path, r.out);
        if (path != "-") {
            EXPECT_EQ(r.out, "") << t.name;
        }
        std::vector<std::string> after = dir.entries();
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        if (before.empty()) {
            EXPECT_LE(after.size(), 1u) << t.name << ": only the new file";
        } else {
            EXPECT_EQ(after, before) << t.name << ": no temporary file left, nothing replaced by another name";
        }
    }
    umask(old_mask);
}

TEST(OutputFiles, two_outputs_naming_one_file_are_a_usage_error) {
    Folder dir;
    const std::string a = dir.path + "/a";
    for (const std::vector<std::string>& outputs :
         std::vector<std::vector<std::string>>{{"--csv", a, "--svg", a},
                                               {"--csv", a, "--svg", dir.path + "/../" + dir.path.substr(5) + "/a"},
                                               {"--csv", "-", "--svg", "-"},
                                               {"--csv", "-", "--svg", "/dev/stdout"}}) {
        std::vector<std::string> args = {"analyse", "--low", "14", "--high", "30"};
        args.insert(args.end(), outputs.begin(), outputs.end());
        const test::Result r = test::run_model(args, {"LPDA_NEC2C=/nonexistent/nec2c"});
        EXPECT_EQ(r.status, 2) << outputs[3] << "\n" << r.err;
        EXPECT_NE(r.err.find("is the same file as --csv's"), std::string::npos) << r.err;
    }
    EXPECT_TRUE(dir.entries().empty());
}

TEST(OutputFiles, csv_on_standard_output_moves_the_report_to_standard_error) {
    const test::Result r = test::run_model({"analyse", "--low", "14", "--high", "30", "--points", "3", "--csv", "-"},
                                           {"LPDA_NEC2C=" LPDA_NEC2C_PROGRAM});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("mhz,r_ohm,x_ohm,swr,gain_dbi,fb_db,refined\n14.000000,", 0), 0u) << r.out;
    EXPECT_EQ(r.out.find("Checks"), std::string::npos);
    EXPECT_NE(r.err.find("Checks"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace lpda::model
