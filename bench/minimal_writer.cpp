// The reference for the whole-process time of the typical session: a program
// that only writes the bytes the program writes in that session, one write
// per output line, and exits with the same status. It is built with the same
// compiler, flags and linking as the program.
#include <unistd.h>

#include <string_view>

#include "typical_session_output.inc"

int main() {
    for (std::string_view line : lpda::reference_output_lines) {
        const ssize_t written = ::write(1, line.data(), line.size());
        (void)written;  // like the program's stream output: a failed write is ignored
    }
    return 0;
}
