// The element schedule's counting, shared by its calculation and the table
// the dialog prints: the single-precision loop counter, and the slot of a
// schedule array that the counter (or the counter less one) addresses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/numbers/extended.h"

namespace lpda {

// The arrays grow to what the schedule needs; a slot number beyond the
// 16-bit range is an Overflow like any other arithmetic fault.
inline std::size_t schedule_slot(Extended counter, std::vector<float>& array) {
    const std::int16_t i = round_to_int16(counter);
    const auto index = static_cast<std::size_t>(i < 0 ? 0 : i);
    if (index >= array.size()) array.resize(index + 1, 0.0f);
    return index;
}

// The counter's next value, stored as a single.
inline void count_on(float& counter) { counter = to_single(Extended(counter) + Extended(1)); }

}  // namespace lpda
