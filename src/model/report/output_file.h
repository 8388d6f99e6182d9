// An output as a Unix tool writes it: "-" is standard output; a regular file
// (or a missing one) is written to a temporary file beside it and renamed
// over it only when complete, so a failure never leaves a half-written or
// clobbered file, and a symlink is followed, its target replaced that way
// and the link kept; anything else (a device, a FIFO, a socket) is opened
// and written in place, never replaced or removed. /dev/stdout, /dev/stderr
// and /dev/fd/N are written through the descriptor itself, as "-" is.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace lpda::model {

class OutputFile {
  public:
    // Creates the temporary file (or checks that the file can be written)
    // at once, so that an output that cannot be written is found before any
    // long work; throws std::runtime_error.
    explicit OutputFile(const std::string& path);
    ~OutputFile();  // removes the temporary file unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Writes the text (and renames the temporary file over the target);
    // throws std::runtime_error.
    void commit(const std::string& text);

    bool is_standard_output() const { return kind_ == Kind::standard_output && descriptor_ == 1; }

  private:
    enum class Kind { standard_output, replaced, in_place };
    Kind kind_ = Kind::replaced;
    int descriptor_ = -1;  // standard output, or another descriptor the path names
    std::string path_;     // as given, for messages
    std::string target_;   // the file replaced: the path with its symlinks followed
    std::string temporary_;
    int fd_ = -1;
    bool existed_ = false;  // the target's mode and owner are kept
    mode_t mode_ = 0;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

// Whether two output names mean the same file.
bool same_output(const std::string& a, const std::string& b);

// Of outputs named on a command line (option, path; an empty path is none),
// two that are the same file, said as "--svg: 'x' is the same file as
// --csv's"; "" when there are none.
std::string same_file_named_twice(const std::vector<std::pair<std::string, std::string>>& outputs);

}  // namespace lpda::model
