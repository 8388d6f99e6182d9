// The steps of the dialog at which an arithmetic fault can occur. A report's
// address shows the step's number after the colon, so that a report tells
// where the design failed.
#pragma once

#include <cstdint>

namespace lpda::site {

// Array design, steps 1..10, and the summary page.
inline constexpr std::uint16_t array_design = 0x0100;
inline constexpr std::uint16_t summary_page = 0x0180;
inline constexpr std::uint16_t feet_inches = 0x01C0;
// Prompts.
inline constexpr std::uint16_t prompt_sigma_bound = 0x0210;
inline constexpr std::uint16_t prompt_alpha_entry = 0x0230;
// Menu lookup and dispatch.
inline constexpr std::uint16_t menu_lookup = 0x0300;
// Element schedule: lengths, spacings, rows.
inline constexpr std::uint16_t schedule_lengths = 0x0400;
inline constexpr std::uint16_t schedule_spacings = 0x0420;
inline constexpr std::uint16_t schedule_rows = 0x0440;
// Feeder match, steps 4..13, and the report.
inline constexpr std::uint16_t feeder_match = 0x0500;
inline constexpr std::uint16_t feeder_report = 0x0580;
// Start-up.
inline constexpr std::uint16_t start_up = 0x0010;

}  // namespace lpda::site
