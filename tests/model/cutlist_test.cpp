// The cut list against the dialog's own element schedule: for a table of
// designs, lpda-model's length_in and spacing_in are the figures the dialog
// prints in brackets, digit for digit, and the millimetres and positions
// follow from them exactly.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "model/array/cutlist.h"
#include "model/array/lengths.h"
#include "model/array/model_design.h"
#include "model_run.h"

namespace lpda::model {
namespace {

struct Design {
    const char* name;
    std::string low, high, tau, sigma, alpha;  // alpha instead of sigma when not empty
};

void PrintTo(const Design& d, std::ostream* os) { *os << d.name; }

// The inches a length text of the schedule shows: the figure in brackets,
// or for a length under a foot the inches alone (" 11.95 in").
std::string shown_inches(const std::string& text) {
    std::smatch m;
    if (std::regex_search(text, m, std::regex(R"(\((\S+) in\))"))) return m[1];
    if (std::regex_match(text, m, std::regex(R"(\s*(\S+) in\s*)"))) return m[1];
    return "?" + text;
}

// The dialog's schedule rows: {length, spacing} inches per row, spacing
// empty for element 1. The dialog is run on a pipe: the answers, an A
// command for ALPHA, then an empty answer for the schedule. Length texts
// start in column 5, spacing texts in column 35.
std::vector<std::pair<std::string, std::string>> dialog_schedule(const Design& d) {
    std::string input = d.low + "\n" + d.high + "\n" + d.tau + "\n" + (d.alpha.empty() ? d.sigma : "") + "\n";
    if (!d.alpha.empty()) input += "A\n" + d.alpha + "\n";
    input += "\n";
    const test::Result r = test::run(LPDA_BINARY, {}, {}, input);
    std::vector<std::pair<std::string, std::string>> rows;
    const std::size_t header = r.out.rfind("El.  Length");
    if (header == std::string::npos) return rows;
    std::istringstream lines(r.out.substr(header));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() < 36 || !std::regex_match(line.substr(0, 4), std::regex(R"( \d+ *)"))) break;
        const std::string spacing = line.substr(34);
        rows.emplace_back(shown_inches(line.substr(4, 30)), spacing == "  - " ? "" : shown_inches(spacing));
    }
    return rows;
}

DesignRequest request_of(const Design& d) {
    DesignRequest r;
    r.f_low = std::stof(d.low);
    r.f_high = std::stof(d.high);
    r.tau = std::stof(d.tau);
    if (d.alpha.empty()) r.sigma = std::stof(d.sigma);
    else r.alpha_degrees = std::stof(d.alpha);
    return r;
}

class CutListAgainstDialog : public testing::TestWithParam<Design> {};

TEST_P(CutListAgainstDialog, inches_are_the_schedules_bracket_figures) {
    const Design& d = GetParam();
    const auto dialog = dialog_schedule(d);
    ASSERT_FALSE(dialog.empty()) << "no schedule rows read from the dialog";
    const std::vector<CutRow> rows = cut_rows(compute_model_design(request_of(d)));
    ASSERT_EQ(rows.size(), dialog.size());
    std::int64_t position = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].length_in, dialog[i].first) << "element " << i + 1;
        EXPECT_EQ(rows[i].spacing_in, dialog[i].second) << "element " << i + 1;
        position += rows[i].spacing_h;
        EXPECT_EQ(rows[i].position_h, position) << "element " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Designs, CutListAgainstDialog,
                         testing::Values(Design{"worked_example", "14", "30", "0.9", "0.05", ""},
                                         Design{"hf_24_elements", "3.5", "30", "0.9", "0.05", ""},
                                         Design{"six_metres", "50", "54", "0.85", "0.06", ""},
                                         Design{"two_metres_high_tau", "144", "148", "0.95", "0.17", ""},
                                         Design{"from_alpha", "14", "30", "0.88", "", "20"},
                                         Design{"more_than_30_elements", "3", "30", "0.95", "0.1", ""}),
                         [](const testing::TestParamInfo<Design>& param) { return std::string(param.param.name); });

TEST(CutList, millimetres_follow_exactly_from_the_hundredths_of_an_inch) {
    // 1 in = 25.4 mm exactly; tenths of a millimetre rounded half up.
    const std::vector<std::tuple<std::int64_t, int, std::string>> cases = {
        {42171, 1, "10711.4"},  // 10711.434
        {42171, 2, "5355.7"},   // 5355.717
        {25, 1, "6.4"},         // 6.35 exactly: the half goes up
        {0, 1, "0.0"},         {100, 1, "25.4"}, {-25, 1, "-6.4"},
    };
    for (const auto& [h, divisor, mm] : cases) EXPECT_EQ(hundredths_to_mm(h, divisor), mm) << h << " / " << divisor;
}

TEST(CutList, csv_has_the_named_columns_and_one_row_per_element) {
    const test::Result r = test::run_model({"cutlist", "--low", "14", "--high", "30", "--csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line,
              "element,length_in,spacing_in,position_in,length_mm,half_length_mm,spacing_mm,position_mm,"
              "half_length_in");
    std::vector<std::string> rows;
    while (std::getline(lines, line)) rows.push_back(line);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows.front(), "1,421.71,,0,10711.4,5355.7,,0.0,210.855");
    EXPECT_EQ(rows.back(), "10,163.38,18.15,258.3,4149.9,2074.9,461.0,6560.8,81.69");
}

TEST(CutList, table_ends_with_the_boom_the_stub_and_the_feeder) {
    const test::Result r = test::run_model({"cutlist", "--low", "14", "--high", "30", "--feeder-spacing", "2in"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The span is element 10's position; the recommended boom adds the
    // stated room; the dialog's figure keeps its label.
    EXPECT_NE(r.out.find("\nElement span:           258.3 in = 6560.8 mm (element 1 to 10)\n"
                         "Boom (recommended):     6660.8 mm (the span and 100.0 mm behind element 1 for the stub)\n"
                         "Boom length (design):   264.77 in = 6725.2 mm (the dialog's figure)\n"
                         "Stub length:            105.42 in = 2677.7 mm\n"
                         "Feeder spacing:         2 in = 50.8 mm centre to centre, wire dia .125 in = 3.2 mm\n"
                         // 120 acosh(16) for the wires; the feeder match's 415.4214 and its R0.
                         "Feeder Z0:              415.8 ohm for the wires as spaced, in air\n"
                         "Feeder Z0 (dialog's):   415.4214 ohm, for its R0 197.5655 ohm\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("Note:"), std::string::npos) << "within 2 %";
    const test::Result r100 = test::run_model({"cutlist", "--low", "14", "--high", "30", "--r0", "100"});
    EXPECT_NE(r100.out.find("Feeder Z0:              138.0 ohm for the wires as spaced, in air\n"
                            "Feeder Z0 (dialog's):   149.3262 ohm, for its R0 100 ohm\n"
                            "Note: the two Z0 differ by -7.6 %"),
              std::string::npos)
        << r100.out;
}

TEST(CutList, the_boom_is_the_element_span_and_the_stubs_room_beside_the_dialogs_figure) {
    struct Case {
        float low, high, tau, sigma;
        double span, room, design;  // mm
    };
    for (const Case& c : std::vector<Case>{
             {14, 30, 0.9f, 0.05f, 6560.8, 100, 6725.2},  // the dialog's boom runs past the last element
             {50, 54, 0.9f, 0.05f, 812.3, 100, 784.6},    // and here falls short of it
             {420, 450, 0.9f, 0.05f, 96.3, 89.2, 91.2},   // a stub shorter than the room: the stub's length
         }) {
        DesignRequest r;
        r.f_low = c.low;
        r.f_high = c.high;
        r.tau = c.tau;
        r.sigma = c.sigma;
        const ModelDesign d = compute_model_design(r);
        const BoomFigures b = boom_figures(d);
        EXPECT_DOUBLE_EQ(b.span_mm, c.span) << c.low;
        EXPECT_DOUBLE_EQ(b.span_mm, std::stod(hundredths_to_mm(cut_rows(d).back().position_h)))
            << "the last element's printed position";
        EXPECT_DOUBLE_EQ(b.stub_room_mm, c.room) << c.low;
        EXPECT_DOUBLE_EQ(b.recommended_mm, c.span + c.room) << c.low;
        EXPECT_DOUBLE_EQ(b.design_mm, c.design) << c.low;
    }
}

TEST(CutList, designs_that_describe_no_array_are_refused_alike_with_status_2) {
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {{"--low", "30", "--high", "14"}, "the highest frequency 14 MHz is not above the lowest 30 MHz"},
        {{"--low", "14", "--high", "14"}, "the highest frequency 14 MHz is not above the lowest 14 MHz"},
        {{"--low", "14", "--high", "30", "--tau", "1.2"}, "TAU 1.2 is above 1"},
        {{"--low", "14", "--high", "15", "--tau", "0.1"}, "the design has 1 element, and an array needs at least 2"},
    };
    for (const Case& c : cases) {
        std::string message;
        for (const char* sub : {"cutlist", "nec", "analyse"}) {
            std::vector<std::string> args = {sub};
            args.insert(args.end(), c.args.begin(), c.args.end());
            const test::Result r = test::run_model(args, {"LPDA_NEC2C=/nonexistent/nec2c"});
            EXPECT_EQ(r.status, 2) << sub << " " << c.reason << ": " << r.err;
            EXPECT_EQ(r.out, "") << sub;
            EXPECT_EQ(r.err.rfind("lpda-model: no array to build: " + std::string(c.reason), 0), 0u) << sub << r.err;
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
            if (message.empty()) message = r.err;
            EXPECT_EQ(r.err, message) << sub << ": the same message from every subcommand";
        }
    }
}

TEST(CutList, lengths_with_units_are_inches_as_the_nearest_single) {
    EXPECT_EQ(parse_inches("0.5in"), 0.5f);
    EXPECT_EQ(parse_inches("0.125"), 0.125f);
    EXPECT_EQ(parse_inches("12.7mm"), 0.5f);
    EXPECT_EQ(parse_inches("1.27cm"), 0.5f);
    EXPECT_EQ(parse_inches("1ft"), 12.0f);
    for (const char* bad : {"", "mm", "12.7 mm", "-1mm", "0", "12.7yd", "0x10", "inf", "nan", " 1"})
        EXPECT_FALSE(parse_inches(bad).has_value()) << "'" << bad << "'";
}

}  // namespace
}  // namespace lpda::model
