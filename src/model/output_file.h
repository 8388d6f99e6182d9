// An output file written whole or not at all: the text goes to a temporary
// file beside the target, which is renamed over it only when complete, so a
// failure never leaves a half-written or clobbered file.
#pragma once

#include <string>

namespace lpda::model {

class OutputFile {
  public:
    // Creates the temporary file at once, so that an output that cannot be
    // written is found before any long work; throws std::runtime_error.
    explicit OutputFile(const std::string& path);
    ~OutputFile();  // removes the temporary file unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Writes the text and renames the file over the target; throws std::runtime_error.
    void commit(const std::string& text);

  private:
    std::string path_;
    std::string temporary_;
    int fd_ = -1;
};

}  // namespace lpda::model
