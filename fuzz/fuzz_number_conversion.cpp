// Fuzz target: arbitrary answers through the number conversion and the text
// item split, as the line input hands them over to its conversion trap.
//
// Every number the conversion takes must be finite, and the number format's
// text of it must read back, without an error and to its end, as a value less
// than one unit of its seventh significant digit away. The bound: with e the
// value's decimal exponent (10^e <= |v| < 10^(e+1)) the unit is 10^(e-6).
// The format's rounding moves the value by at most half a unit (a hair more
// through its first rounding to 16 digits); reading the digits back gives the
// single nearest to them, which is no farther from them than v itself, so the
// two steps stay within one unit (over all finite singles the largest
// distance is 0.99 of it).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/errors/run_error.h"
#include "console/numbers/number_conversion.h"
#include "console/numbers/number_format.h"
#include "fuzz_check.h"

namespace lpda {
namespace {

// An answer is never longer than the line editor lets it be.
constexpr std::size_t longest_answer = 255;

// The decimal exponent of a finite non-zero value: 10^e <= |v| < 10^(e+1).
// log10 only gives the first guess; the powers of ten decide, and those up to
// 10^27 are exact in extended precision, the smaller ones far closer to their
// true value than any single can come to it.
int decimal_exponent(float v) {
    const long double a = std::fabs(static_cast<long double>(v));
    int e = static_cast<int>(std::floor(std::log10(a)));
    while (std::pow(10.0L, e) > a) --e;
    while (std::pow(10.0L, e + 1) <= a) ++e;
    return e;
}

int count_digits(std::string_view s) {
    int n = 0;
    for (char ch : s) {
        if (ch == 'E') break;
        if (ch >= '0' && ch <= '9') ++n;
    }
    return n;
}

void check_formatted_value(float v) {
    fuzz_require(std::isfinite(v), "a converted value is not finite");
    const std::string s = number_string(v);
    fuzz_require(!s.empty() && s[0] == (v < 0.0f ? '-' : ' '), "the number text's sign position is wrong");
    fuzz_require(count_digits(s) >= 1 && count_digits(s) <= 7, "the number text has no digit or more than seven");

    ConvertedNumber back{};
    try {
        back = convert_number(s);
    } catch (const RunError&) {
        fuzz_fail("the number text of an accepted value does not convert again");
    }
    fuzz_require(back.next == s.size(), "the number text of an accepted value is not read to its end");
    fuzz_require(std::isfinite(back.value), "the number text converts to a value that is not finite");
    if (v == 0.0f) {
        fuzz_require(back.value == 0.0f, "the number text of zero does not read back as zero");
        return;
    }
    const long double unit = std::pow(10.0L, decimal_exponent(v) - 6);
    const long double diff = std::fabs(static_cast<long double>(back.value) - static_cast<long double>(v));
    fuzz_require(diff < unit, "the number text reads back a whole unit of its seventh digit or more away");
}

void check_number(std::string_view answer) {
    ConvertedNumber n{};
    try {
        n = convert_number(answer);
    } catch (const RunError& fault) {
        fuzz_require(fault.code == error_overflow || fault.code == error_type_mismatch,
                     "the conversion raised an error other than Overflow or Type mismatch");
        return;
    }
    fuzz_require(n.next <= answer.size(), "the conversion stops behind the answer's end");
    check_formatted_value(n.value);
}

void check_text_item(std::string_view answer) {
    const TextItem item = take_text_item(answer);
    fuzz_require(item.next <= answer.size(), "a text item ends behind the answer's end");
    std::size_t first = 0;
    while (first < answer.size() && answer[first] == ' ') ++first;
    if (first < answer.size() && answer[first] == '"') {
        fuzz_require(item.text.find('"') == std::string::npos, "a quoted text item holds a quote");
        fuzz_require(answer.substr(first + 1, item.text.size()) == item.text,
                     "a quoted text item is not the text behind the quote");
        const std::size_t after = first + 1 + item.text.size();
        fuzz_require(item.next == (after < answer.size() ? after + 1 : answer.size()),
                     "a quoted text item does not end behind its closing quote");
    } else {
        fuzz_require(item.text.find(',') == std::string::npos, "an unquoted text item holds a comma");
        fuzz_require(item.text.empty() || (item.text.front() != ' ' && item.text.back() != ' '),
                     "an unquoted text item keeps a leading or trailing blank");
        fuzz_require(item.next == answer.size() || answer[item.next] == ',',
                     "an unquoted text item does not end at a comma");
        fuzz_require(answer.substr(first, item.text.size()) == item.text,
                     "an unquoted text item is not the text it stands for");
    }
}

}  // namespace
}  // namespace lpda

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lpda;
    if (size > longest_answer) return 0;
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    check_number(answer);
    check_text_item(answer);
    // The items behind the commas, as an answer of several numbers is split.
    std::size_t pos = 0;
    for (int items = 0; items < 8; ++items) {
        const std::size_t comma = answer.find(',', pos);
        if (comma == std::string_view::npos) break;
        pos = comma + 1;
        check_number(answer.substr(pos));
        check_text_item(answer.substr(pos));
    }
    return 0;
}
