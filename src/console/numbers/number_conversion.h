// Converting a typed answer: numbers (decimal and &H/&O radix forms with
// their type suffixes) and text items.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lpda {

struct ConvertedNumber {
    float value;
    std::size_t next;  // 0-based index of the character behind the number
};

// Reads a number from the start of `answer`. Raises error 6 (Overflow) or
// 13 (Type mismatch) through raise_error. What follows the number is not
// judged here: the caller steps over spaces from `next` and refuses the
// answer if anything else stands there. In the decimal form `next` may
// already lie behind such spaces.
ConvertedNumber convert_number(std::string_view answer);

struct TextItem {
    std::string text;
    std::size_t next;  // 0-based index behind the item (at the comma, behind the closing quote, or the end)
};

// Reads a text item from the start of `answer`: a text in double quotes
// (kept as typed, the closing quote taken too), or everything up to the first
// comma less its trailing spaces.
TextItem take_text_item(std::string_view answer);

}  // namespace lpda
