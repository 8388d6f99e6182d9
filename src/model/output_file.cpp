// Temporary file, write, rename.
#include "model/output_file.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lpda::model {

namespace {

// Takes the error as a number, so errno is read at the call, before building the message can
// change it.
std::runtime_error failure(const std::string& path, int error) {
    return std::runtime_error("cannot write " + path + ": " + std::strerror(error));
}

}  // namespace

OutputFile::OutputFile(const std::string& path) : path_(path) {
    struct stat st {};
    // Refused now, because otherwise a directory would only be noticed when commit renames over
    // it.
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) throw failure(path, EISDIR);
    std::vector<char> name(path.begin(), path.end());
    const std::string suffix = ".tmp-XXXXXX";
    name.insert(name.end(), suffix.begin(), suffix.end());
    // mkstemp needs a writable, terminated buffer, as it replaces the X's in place with the name
    // it chose.
    name.push_back('\0');
    fd_ = mkstemp(name.data());
    if (fd_ < 0) throw failure(path, errno);
    temporary_ = name.data();
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) close(fd_);
    if (!temporary_.empty()) unlink(temporary_.c_str());
}

void OutputFile::commit(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // write may take only part of the text, so the loop resumes at the first byte not yet
        // written.
        const ssize_t n = write(fd_, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw failure(path_, errno);
        }
        done += static_cast<std::size_t>(n);
    }
    // A new file gets the usual permissions, not mkstemp's private 0600.
    const mode_t mask = umask(0);
    // umask can be read only by setting it, so the old value is put back at once. A mask of 022
    // gives 0644.
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
    const int closed = close(fd_);
    // Cleared before the error test so that the destructor does not close the descriptor again.
    fd_ = -1;
    if (closed != 0) throw failure(path_, errno);
    if (rename(temporary_.c_str(), path_.c_str()) != 0) throw failure(path_, errno);
    temporary_.clear();
}

}  // namespace lpda::model
