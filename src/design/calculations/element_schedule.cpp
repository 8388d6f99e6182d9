// The element schedule's loop: every element's length and the spacing to
// the one before it, worked out step by step from the stored values, with a
// single-precision loop counter as the dialog counts its rows.
#include "console/numbers/extended.h"
#include "design/calculations/design_record.h"
#include "design/calculations/fault_sites.h"
#include "design/calculations/schedule_slots.h"
#include "design/calculations/steps.h"

namespace lpda {

DesignState compute_element_schedule(DesignState s) {
    return at_steps(site::schedule_lengths, [&](std::uint16_t& step) {
        float limit = to_single(Extended(s.element_count) + Extended(0.5f));
        for (float i = 2; i <= limit; count_on(i)) {
            const std::size_t before = schedule_slot(Extended(i) - Extended(1), s.lengths);
            const std::size_t here = schedule_slot(Extended(i), s.lengths);
            s.lengths[here] = to_single(Extended(s.lengths[before]) * Extended(s.tau));
        }

        step = site::schedule_spacings;
        s.spacings[2] =
            to_single((Extended(s.lengths[1]) - Extended(s.lengths[2])) * Extended(s.cot_alpha) / Extended(2));
        limit = to_single(Extended(s.element_count) + Extended(0.5f));
        for (float i = 3; i <= limit; count_on(i)) {
            const std::size_t before = schedule_slot(Extended(i) - Extended(1), s.spacings);
            const std::size_t here = schedule_slot(Extended(i), s.spacings);
            s.spacings[here] = to_single(Extended(s.spacings[before]) * Extended(s.tau));
        }
        return s;
    });
}

}  // namespace lpda
