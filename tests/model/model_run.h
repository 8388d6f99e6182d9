// Test support for lpda-model: run a program with arguments and an
// environment, and read back its exit status, standard output and error;
// private temporary folders that remove themselves.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lpda::model::test {

struct Folder {
    std::string path;
    Folder() {
        char name[] = "/tmp/lpda-model-test.XXXXXX";
        path = mkdtemp(name);
    }
    ~Folder() {
        std::error_code ignored;  // a folder a test could not make, or already removed
        std::filesystem::remove_all(path, ignored);
    }
    // The names in the folder, "." and ".." left out.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        if (DIR* dir = opendir(path.c_str())) {
            while (const dirent* e = readdir(dir)) {
                const std::string n = e->d_name;
                if (n != "." && n != "..") names.push_back(n);
            }
            closedir(dir);
        }
        return names;
    }
};

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

struct Result {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Starts `program` with `args` and the given file actions; `env` entries
// ("NAME=value") are put before the environment, so that they win over the
// same names in it. The process id, -1 if it did not start.
inline pid_t spawn_program(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& env, const posix_spawn_file_actions_t* actions) {
    std::vector<std::string> argv_text = {program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The given entries first: the first of two with one name is the one seen.
    std::vector<std::string> env_text = env;
    for (char** e = environ; *e; ++e) env_text.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), actions, nullptr, argv.data(), envp.data()) != 0) return -1;
    return pid;
}

// Runs `program` with `args` and `env` as spawn_program does and waits for
// it. Standard input is `input`.
inline Result run(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& env = {}, const std::string& input = "") {
    Folder io;
    write_file(io.path + "/in", input);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string in = io.path + "/in", out = io.path + "/out", err = io.path + "/err";
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Result r;
    const pid_t pid = spawn_program(program, args, env, &actions);
    if (pid > 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    r.out = read_file(out);
    r.err = read_file(err);
    return r;
}

inline Result run_model(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    return run(LPDA_MODEL_BINARY, args, env);
}

// Starts lpda-model with `args` and its output thrown away, without waiting
// for it; `env` entries as for run. The process id, -1 if it did not start.
inline pid_t start_model(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const pid_t pid = spawn_program(LPDA_MODEL_BINARY, args, env, &actions);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The engine `program` behind a script in `f` that counts its runs, a line
// each, in `f`/count.
inline std::string counting_engine(const Folder& f, const std::string& program) {
    const std::string path = f.path + "/nec2c";
    write_file(path, "#!/bin/sh\necho run >> " + f.path + "/count\nexec " + program + " \"$@\"\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

// The cards of a deck whose name is `name` ("TL", "GW" ...), each split into
// its fields.
inline std::vector<std::vector<std::string>> deck_cards(const std::string& deck, const std::string& name) {
    std::vector<std::vector<std::string>> found;
    std::istringstream lines(deck);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> w;
        std::string word;
        while (words >> word) w.push_back(word);
        if (!w.empty() && w[0] == name) found.push_back(w);
    }
    return found;
}

// Whether a process whose command line holds `text` is running.
inline bool process_running_with(const std::string& text) {
    const Result ps = run("/bin/sh", {"-c", "cat /proc/[0-9]*/cmdline 2>/dev/null | tr '\\0' ' '"});
    return ps.out.find(text) != std::string::npos;
}

}  // namespace lpda::model::test
