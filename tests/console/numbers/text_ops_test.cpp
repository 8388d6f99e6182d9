// Tests of the text operations and the numbered dispatch: their results and
// the Illegal function call they raise for a bad argument.
#include "console/numbers/text_ops.h"

#include "console/errors/run_error.h"
#include "support/fault_of.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lpda {
namespace {

TEST(TextOps, length_and_code_of_the_first_character_as_an_unsigned_byte) {
    EXPECT_EQ(text_length(""), 0);
    EXPECT_EQ(text_length("abc"), 3);
    EXPECT_EQ(text_length(std::string(255, 'x')), 255);
    EXPECT_EQ(char_code("A"), 65);
    EXPECT_EQ(char_code("xA"), 120);
    // Where plain char is signed, this byte is held as -1; the expected 255 requires the code to
    // be taken as an unsigned byte.
    EXPECT_EQ(char_code("\xff"), 255);
    // Built by count because a bare "\0" literal would convert to an empty text, which is the
    // error case below, not a text holding one zero byte.
    EXPECT_EQ(char_code(std::string(1, '\0')), 0);
    // An empty text has no first character to give a code for. The lambda delays the call so that
    // the error is raised inside fault_of.
    EXPECT_EQ(fault_of([] { char_code(""); }), error_illegal_function_call);
}

TEST(TextOps, char_text_makes_one_character_from_zero_to_255) {
    EXPECT_EQ(char_text(65), "A");
    EXPECT_EQ(char_text(0), std::string(1, '\0'));
    EXPECT_EQ(char_text(255), "\xff");
    // 200 lies above 127, so a signed byte anywhere on the way there or back would return -56.
    EXPECT_EQ(char_code(char_text(200)), 200);
    // The nearest values outside the range and the two ends of the 16-bit type. Cut to a byte, -1
    // would pass as 255 and 256 as 0, so the range has to be checked before narrowing.
    for (std::int16_t n : {std::int16_t{-1}, std::int16_t{256}, std::int16_t{-32768}, std::int16_t{32767}}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(fault_of([n] { char_text(n); }), error_illegal_function_call);
    }
}

TEST(TextOps, left_text_takes_at_most_the_whole_text) {
    EXPECT_EQ(left_text("abc", 0), "");
    EXPECT_EQ(left_text("abc", 2), "ab");
    EXPECT_EQ(left_text("abc", 3), "abc");
    EXPECT_EQ(left_text("abc", 5), "abc");
    EXPECT_EQ(left_text("", 1), "");
    EXPECT_EQ(fault_of([] { left_text("abc", -1); }), error_illegal_function_call);
}

TEST(TextOps, mid_text_takes_up_to_n_characters_from_position) {
    struct Case {
        const char* s;
        std::int16_t p;
        std::int16_t n;
        const char* result;
    };
    // Positions count from 1: position 2 with 3 characters covers b, c and d. In the row with 2
    // and 32767, position plus count is 32769, which no longer fits 16 bits, yet the rest of the
    // text is expected.
    const Case cases[] = {
        {"abcde", 2, 3, "bcd"},  {"abcde", 4, 5, "de"},  // the text ends first
        {"abcde", 5, 1, "e"},    {"abcde", 6, 1, ""},    // beyond the length
        {"abcde", 32767, 1, ""}, {"abcde", 1, 2, "ab"},  // from 1 it is left_text
        {"abcde", 2, 0, ""},     {"abcde", 2, 32767, "bcde"}, {"", 1, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.s) + " " + std::to_string(c.p) + " " + std::to_string(c.n));
        EXPECT_EQ(mid_text(c.s, c.p, c.n), c.result);
    }
    // Position 0 is an error although a position past the end just gives an empty text; likewise a
    // count of 0 is accepted and -1 is not.
    EXPECT_EQ(fault_of([] { mid_text("abc", 0, 1); }), error_illegal_function_call);
    EXPECT_EQ(fault_of([] { mid_text("abc", -1, 1); }), error_illegal_function_call);
    EXPECT_EQ(fault_of([] { mid_text("abc", 1, -1); }), error_illegal_function_call);
}

TEST(TextOps, compare_text_orders_by_unsigned_bytes_then_by_length) {
    struct Case {
        std::string a;
        std::string b;
        Comparison result;
    };
    // Byte 0x80 is 128 and sorts after "a" at 97; as a signed char it would be -128 and sort
    // before. "Z" at 90 comes before "a", so case is not folded.
    const Case cases[] = {
        {"", "", Comparison::equal},          {"abc", "abc", Comparison::equal},
        {"a", "b", Comparison::less},         {"b", "a", Comparison::greater},
        {"abd", "abc", Comparison::greater},  {"ab", "abc", Comparison::less},  // equal prefix: the shorter is smaller
        {"abc", "ab", Comparison::greater},   {"", "a", Comparison::less},
        {"\x80", "a", Comparison::greater},  // bytes above 127 are large, not negative
        {"a\x01", "a\xff", Comparison::less}, {"Z", "a", Comparison::less},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.a + "\" vs \"" + c.b + "\"");
        EXPECT_EQ(compare_text(c.a, c.b), c.result);
    }
}

TEST(TextOps, assign_text_replaces_the_variables_text_with_a_copy) {
    Text v = "old text";
    std::string source = "new";
    assign_text(v, source);
    // Changing the source afterwards would show through in v if the two shared storage.
    source[0] = 'x';
    EXPECT_EQ(v, "new");

    // A part of the variable's own text.
    assign_text(v, std::string_view(v).substr(1));
    // The view pointed into v itself, so the characters were read from the very storage being
    // replaced.
    EXPECT_EQ(v, "ew");

    assign_text(v, "");
    EXPECT_EQ(v, "");
}

TEST(SelectSubroutine, calls_the_operation_numbered_from_one_and_nothing_outside_the_list) {
    struct Case {
        std::int16_t i;
        std::vector<int> called;
    };
    // With three operations, 0 and 4 select nothing and raise no error; 255 is the highest number
    // accepted that way.
    const Case cases[] = {
        {1, {1}}, {2, {2}}, {3, {3}}, {0, {}}, {4, {}}, {255, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.i);
        // Each operation appends its own number, so comparing the whole list catches a wrong call,
        // a missing one and a second one.
        std::vector<int> called;
        select_subroutine(c.i,
                          {[&] { called.push_back(1); }, [&] { called.push_back(2); }, [&] { called.push_back(3); }});
        EXPECT_EQ(called, c.called);
    }
}

TEST(SelectSubroutine, number_below_zero_or_above_255_is_illegal_function_call) {
    for (std::int16_t i : {std::int16_t{-1}, std::int16_t{256}, std::int16_t{-32768}}) {
        SCOPED_TRACE(i);
        bool called = false;
        EXPECT_EQ(fault_of([&] { select_subroutine(i, {[&] { called = true; }}); }), error_illegal_function_call);
        // The error must come before any operation runs, not after.
        EXPECT_FALSE(called);
    }
}

}  // namespace
}  // namespace lpda
