// The state folder: whole files only, checked against the options.
#include "model/state/state_folder.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace lpda::model {

namespace fs = std::filesystem;

namespace {

// Keeps the finished pieces of a run by kind and hash, in memory and, when a folder is given, on
// disk as well. The constructor checks the folder's options text against this run's, makes the
// subfolders and clears leftovers; after that, store fills both places and load asks memory before
// disk. Files are written through write_whole, which renames only once the whole text has been
// handed over, so read_whole meets a complete file under the final name or none.
std::optional<std::string> read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Written beside the target under a temporary name, synced and renamed.
void write_whole(const std::string& path, const std::string& text) {
    // The temporary lies in the target's own folder because rename can replace a file in one step
    // only within one file system.
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw std::runtime_error("cannot write " + temporary + ": " + std::strerror(errno));
    std::size_t done = 0;
    while (done < text.size()) {
        // A write may take fewer bytes than asked, so the loop resumes at done; an interrupted
        // call moved nothing and is tried again.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first, since close and unlink may change errno before the message is built.
            const int e = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            throw std::runtime_error("cannot write " + temporary + ": " + std::strerror(e));
        }
        done += static_cast<std::size_t>(n);
    }
    ::fsync(fd);
    ::close(fd);
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(temporary.c_str());
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(e));
    }
}

void remove_temporaries(const fs::path& folder) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".tmp") fs::remove(entry.path(), ec);
}

}  // namespace

std::string text_hash(const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;
    // Unsigned, because a signed char of 0x80 or more would be sign-extended and flip the upper
    // bits of h too.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Sixteen digits and the terminating zero.
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

StateFolder::StateFolder(const std::string& dir, const std::string& options, const std::string& what,
                         const std::vector<std::string>& kinds)
    : dir_(dir) {
    if (dir_.empty()) return;
    std::error_code ec;
    const fs::path root(dir_);
    if (fs::exists(root, ec)) {
        if (!fs::is_directory(root, ec)) throw StateUsageError("--state: '" + dir_ + "' is not a folder");
        const std::optional<std::string> held = read_whole((root / "options").string());
        // Without an options file only an empty folder is taken.
        if (!held) {
            if (!fs::is_empty(root, ec))
                throw StateUsageError("--state: '" + dir_ + "' is not a " + what +
                                      "'s state folder (it has no options file)");
        } else if (*held != options) {
            throw StateUsageError("--state: '" + dir_ + "' holds a " + what +
                                  " made by other options; give another folder, or the same options");
        }
    } else if (!fs::create_directory(root, ec)) {
        throw std::runtime_error("--state: cannot make '" + dir_ + "': " + ec.message());
    }
    for (const std::string& kind : kinds) {
        // For a subfolder already there the call returns false with ec clear, so ec is tested and
        // not the result.
        fs::create_directory(root / kind, ec);
        if (ec) throw std::runtime_error("--state: cannot make '" + (root / kind).string() + "': " + ec.message());
        remove_temporaries(root / kind);
    }
    remove_temporaries(root);
    // The options last: a folder with them is a whole state folder.
    if (!read_whole((root / "options").string())) write_whole((root / "options").string(), options);
}

std::optional<std::string> StateFolder::load(const std::string& kind, const std::string& hash) const {
    const auto held = memory_.find(kind + "/" + hash);
    if (held != memory_.end()) return held->second;
    if (dir_.empty()) return std::nullopt;
    return read_whole((fs::path(dir_) / kind / hash).string());
}

void StateFolder::store(const std::string& kind, const std::string& hash, const std::string& text) {
    // Memory comes first: if write_whole throws, load on this object still returns the text.
    memory_[kind + "/" + hash] = text;
    if (!dir_.empty()) write_whole((fs::path(dir_) / kind / hash).string(), text);
}

}  // namespace lpda::model
