// The feeder match's arithmetic: from the desired R0 and the diameters to the
// required and actual two-wire feeder spacing, impedance and input
// resistance. Its three stretches are the ones between the X command's
// prompts, so that the dialog asks in between.
#include "console/numbers/extended.h"
#include "design/calculations/design_record.h"
#include "design/calculations/fault_sites.h"
#include "design/calculations/steps.h"

#include <utility>

namespace lpda {

// The z_avg and sigma_mean stored here are read again by compute_actual_feeder, so this stretch
// must run first.
DesignState compute_feeder_impedance(DesignState s) {
    return at_steps(site::feeder_match + 4, [&](std::uint16_t& step) {
        s.sigma_mean = to_single(Extended(s.sigma) / sqrt(Extended(s.tau)));

        step = site::feeder_match + 5;
        const Extended root_f = sqrt(Extended(s.f_high) * Extended(s.f_low));
        // For 14 to 28 MHz the geometric mean is about 19.8; a 1-inch element then gives ln(149.1)
        // - 2.25 = 2.755 and a z_avg of about 331.
        const Extended log_argument = Extended(2952) / (root_f * Extended(s.element_dia));
        s.z_avg = to_single((ln(log_argument) - Extended(2.25f)) * Extended(120));

        step = site::feeder_match + 6;
        const float q = to_single(Extended(s.r0) / (Extended(s.z_avg) * Extended(s.sigma_mean) * Extended(8)));

        step = site::feeder_match + 7;
        const Extended first_term = Extended(q) * Extended(s.r0);
        const Extended second_term = sqrt(Extended(q) * Extended(q) + Extended(1)) * Extended(s.r0);
        // With r0 200, sigma_mean 0.158 and z_avg 331, q is about 0.478 and the result 200 *
        // (0.478 + 1.109), about 317.
        s.z0_required = to_single(first_term + second_term);
        return s;
    });
}

DesignState compute_required_spacing(DesignState s) {
    return at_steps(site::feeder_match + 9, [&](std::uint16_t&) {
        s.spacing_required = to_single(power(Extended(10), Extended(s.z0_required) / Extended(276)) *
                                       Extended(s.feeder_dia) / Extended(2));
        // Presets the answer to the next question: unless another spacing is entered,
        // compute_actual_feeder works with the required one.
        s.spacing_actual = s.spacing_required;
        return s;
    });
}

// Works the two earlier stretches backwards, from a spacing to the impedance and resistance it
// yields. The required spacing leads back to the desired r0, apart from rounding: 3.53 inches with
// a 0.5-inch wire give about 317 ohms and then 200.
DesignState compute_actual_feeder(DesignState s) {
    return at_steps(site::feeder_match + 12, [&](std::uint16_t& step) {
        const float ratio = to_single(Extended(s.spacing_actual) / Extended(s.feeder_dia) * Extended(2));
        s.z0_actual = to_single(Extended(log10(ratio)) * Extended(276));

        step = site::feeder_match + 13;
        s.r0_actual = to_single(
            Extended(s.z0_actual) /
            sqrt(Extended(s.z0_actual) / (Extended(s.z_avg) * Extended(s.sigma_mean) * Extended(4)) + Extended(1)));
        return s;
    });
}

// Unlike the prompts, this stores an entry of 0 as it stands instead of keeping the earlier value.
DesignState compute_feeder_match(DesignState s, const FeederEntries& entries) {
    s.design_changed = 0;
    s.r0 = entries.r0;
    s.element_dia = entries.element_dia;
    s = compute_feeder_impedance(std::move(s));
    s.feeder_dia = entries.feeder_dia;
    s = compute_required_spacing(std::move(s));
    // Must come after compute_required_spacing, which overwrites spacing_actual.
    if (entries.spacing_actual) s.spacing_actual = *entries.spacing_actual;
    return compute_actual_feeder(std::move(s));
}

}  // namespace lpda
