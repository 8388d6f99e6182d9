// Standard output; temporary file, write, rename; or in place.
#include "model/report/output_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace lpda::model {

namespace {

std::runtime_error failure(const std::string& path, int error) {
    return std::runtime_error("cannot write " + path + ": " + std::strerror(error));
}

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path with every symlink in its last component followed, to the file
// that is to be replaced (which need not exist yet).
std::string link_target(const std::string& path) {
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        std::vector<char> buffer(static_cast<std::size_t>(PATH_MAX) + 1);
        const ssize_t n = readlink(p.c_str(), buffer.data(), buffer.size() - 1);
        if (n < 0) throw failure(path, errno);
        const std::string link(buffer.data(), static_cast<std::size_t>(n));
        p = link.front() == '/' ? link : folder_of(p) + "/" + link;
    }
    throw failure(path, ELOOP);
}

void write_all(int fd, const std::string& text, const std::string& path) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw failure(path, errno);
        }
        done += static_cast<std::size_t>(n);
    }
}

// A socket file is written by connecting to it.
int connect_socket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// The descriptor that a name of one of this process's own open files
// (/dev/stdout, /dev/fd/N, /proc/self/fd/N) stands for, or -1. Such a file
// is written through the descriptor, where it stands, as the shell opened
// it: reopened, a file would be written from its start, and replaced, the
// shell's descriptor would keep the old one.
int descriptor_named(const std::string& path) {
    if (path == "-" || path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        if (path.rfind(prefix, 0) != 0 || path.size() == prefix.size()) continue;
        const std::string digits = path.substr(prefix.size());
        if (digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
        return std::stoi(digits);
    }
    return -1;
}

}  // namespace

OutputFile::OutputFile(const std::string& path) : path_(path) {
    descriptor_ = descriptor_named(path);
    if (descriptor_ >= 0) {
        if (fcntl(descriptor_, F_GETFD) < 0) throw failure(path, errno);
        kind_ = Kind::standard_output;
        return;
    }
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) throw failure(path, EISDIR);
        // A device, a FIFO or a socket: written in place when the text is
        // ready (a FIFO's open waits for its reader).
        if (access(path.c_str(), W_OK) != 0) throw failure(path, errno);
        kind_ = Kind::in_place;
        return;
    }
    target_ = link_target(path);
    struct stat old {};
    if (stat(target_.c_str(), &old) == 0) {
        existed_ = true;
        mode_ = old.st_mode & 07777;
        uid_ = old.st_uid;
        gid_ = old.st_gid;
    }
    // ".name.XXXXXX" beside the target, the name shortened where it would
    // not fit the folder's longest name with the suffix.
    const std::string folder = folder_of(target_);
    const long longest_name = pathconf(folder.c_str(), _PC_NAME_MAX);
    const std::size_t room = static_cast<std::size_t>(longest_name > 16 ? longest_name : 255) - 8;
    std::string name = "." + name_of(target_).substr(0, room) + ".XXXXXX";
    std::string pattern = (target_.find('/') == std::string::npos ? std::string() : folder + "/") + name;
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    fd_ = mkostemp(buffer.data(), O_CLOEXEC);
    if (fd_ < 0) throw failure(path, errno);
    temporary_ = buffer.data();
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) close(fd_);
    if (!temporary_.empty()) unlink(temporary_.c_str());
}

void OutputFile::commit(const std::string& text) {
    if (kind_ == Kind::standard_output) {
        if (descriptor_ == 1) {
            std::fwrite(text.data(), 1, text.size(), stdout);
            std::fflush(stdout);
            if (std::ferror(stdout))
                throw std::runtime_error(std::string("cannot write to standard output: ") + std::strerror(errno));
        } else {
            std::fflush(stdout);
            write_all(descriptor_, text, path_);
        }
        return;
    }
    if (kind_ == Kind::in_place) {
        struct stat st {};
        const bool socket_file = stat(path_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
        const int fd = socket_file ? connect_socket(path_) : open(path_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) throw failure(path_, errno);
        try {
            write_all(fd, text, path_);
        } catch (...) {
            close(fd);
            throw;
        }
        if (close(fd) != 0) throw failure(path_, errno);
        return;
    }
    write_all(fd_, text, path_);
    if (existed_) {
        // The replaced file's mode and owner (the owner only where this
        // program may give it, as root).
        if (uid_ != geteuid() || gid_ != getegid()) {
            const int given = fchown(fd_, uid_, gid_);
            (void)given;
        }
        fchmod(fd_, mode_);
    } else {
        // A new file gets the usual permissions, not mkstemp's private 0600.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd_, 0666 & ~mask);
    }
    const int closed = close(fd_);
    fd_ = -1;
    if (closed != 0) throw failure(path_, errno);
    if (rename(temporary_.c_str(), target_.c_str()) != 0) throw failure(path_, errno);
    temporary_.clear();
}

bool same_output(const std::string& a, const std::string& b) {
    const int da = descriptor_named(a), db = descriptor_named(b);
    if (da >= 0 || db >= 0) return da == db;
    struct stat sa {
    }, sb{};
    if (stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (a == b) return true;
    std::error_code ea, eb;
    const auto ca = std::filesystem::weakly_canonical(a, ea);
    const auto cb = std::filesystem::weakly_canonical(b, eb);
    return !ea && !eb && ca == cb;
}

std::string same_file_named_twice(const std::vector<std::pair<std::string, std::string>>& outputs) {
    for (std::size_t i = 0; i < outputs.size(); ++i)
        for (std::size_t k = i + 1; k < outputs.size(); ++k)
            if (!outputs[i].second.empty() && !outputs[k].second.empty() &&
                same_output(outputs[i].second, outputs[k].second))
                return outputs[k].first + ": '" + outputs[k].second + "' is the same file as " + outputs[i].first +
                       "'s";
    return "";
}

}  // namespace lpda::model
