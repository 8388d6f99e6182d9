// The text operations and the numbered dispatch that the command menu uses.
// A bad argument is a run-time error 5 (Illegal function call).
#include "console/numbers/text_ops.h"

#include "console/errors/run_error.h"

#include <algorithm>
#include <cstddef>

namespace lpda {

namespace {

// A count of 32767 stands for "up to the end" in mid_text.
constexpr std::int16_t count_to_end = 32767;

}  // namespace

int text_length(std::string_view s) { return static_cast<int>(s.size()); }

int char_code(std::string_view s) {
    if (s.empty()) raise_error(error_illegal_function_call);
    return static_cast<unsigned char>(s.front());
}

Text char_text(std::int16_t n) {
    if (n < 0 || n > 255) raise_error(error_illegal_function_call);
    return Text(1, static_cast<char>(static_cast<unsigned char>(n)));
}

Text left_text(std::string_view s, std::int16_t n) {
    if (n < 0) raise_error(error_illegal_function_call);
    return Text(s.substr(0, static_cast<std::size_t>(n)));
}

Text mid_text(std::string_view s, std::int16_t p, std::int16_t n) {
    if (p < 1 || n < 0) raise_error(error_illegal_function_call);
    const auto start = static_cast<std::size_t>(p - 1);
    if (start >= s.size()) return Text();
    const std::size_t count = n == count_to_end ? std::string_view::npos : static_cast<std::size_t>(n);
    return Text(s.substr(start, count));
}

Comparison compare_text(std::string_view a, std::string_view b) {
    // Characters are compared as unsigned bytes, whatever the signedness of char.
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? Comparison::less : Comparison::greater;
    }
    if (a.size() == b.size()) return Comparison::equal;
    return a.size() < b.size() ? Comparison::less : Comparison::greater;
}

void assign_text(Text& v, std::string_view s) {
    // Copy first: s may view v itself. The old text goes with `copy`.
    Text copy(s);
    v.swap(copy);
}

void select_subroutine(std::int16_t i, std::initializer_list<std::function<void()>> operations) {
    if (i < 0 || i > 255) raise_error(error_illegal_function_call);
    if (i == 0 || static_cast<std::size_t>(i) > operations.size()) return;
    operations.begin()[i - 1]();
}

}  // namespace lpda
