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
// The prompts, each from its question to its stores (the end of a
// redirected input while an answer is read reports the prompt that read it).
inline constexpr std::uint16_t prompt_tau = 0x0201;
inline constexpr std::uint16_t prompt_sigma = 0x0202;
inline constexpr std::uint16_t prompt_alpha = 0x0203;
inline constexpr std::uint16_t prompt_frequencies = 0x0204;
inline constexpr std::uint16_t prompt_r0 = 0x0205;
inline constexpr std::uint16_t prompt_element_dia = 0x0206;
inline constexpr std::uint16_t prompt_feeder_dia = 0x0207;
inline constexpr std::uint16_t prompt_feeder_spacing = 0x0208;
// The menu: its answer, the letter's lookup and the dispatch.
inline constexpr std::uint16_t menu = 0x0300;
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
