// Tests of the design calculations: the array design and its helpers, the
// ALPHA entry, the element schedule, the feeder match and its report, the
// feet-and-inches printer and the summary page as it stands on the screen.
// The worked example throughout is 14 to 30 MHz with tau 0.9 and sigma 0.05.
#include "design/design_state.h"

#include "console/console.h"
#include "support/fault_of.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace lpda {
namespace {

// Significant digits of a decimal text, trailing zeros included.
int significant_digits(const std::string& digits) {
    // Zeros count only once a nonzero digit has been seen, so "0.05270463" gives 7 and
    // "70.28571320" gives 10. The point is skipped, and a plain "0" gives 0, which shows() treats
    // as a case of its own. Digits of an exponent would be counted too, so the texts must be
    // written without one.
    int n = 0;
    bool leading = true;
    for (char ch : digits) {
        if (ch < '0' || ch > '9') continue;
        if (ch != '0') leading = false;
        if (!leading) ++n;
    }
    return n;
}

// Scientific form puts one digit before the point, hence digits - 1 after it. The caller must ask
// for at least 1 digit, because a negative precision makes snprintf fall back to its default of
// six decimals.
std::string rounded(double v, int digits) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, v);
    return buffer;
}

// Whether `v` rounds to the decimal `digits` at the number of digits given.
testing::AssertionResult shows(float v, const std::string& digits) {
    const int n = significant_digits(digits);
    // A text of zeros has no significant digits to round to, so the value must then be exactly
    // zero.
    if (n == 0) {
        if (v == 0.0f) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "value " << rounded(v, 12) << " is not 0";
    }
    // Both sides go through the same formatting, so position and exponent are compared along with
    // the digits. For "0.05270463" each side must become 5.270463e-02.
    if (rounded(v, n) == rounded(std::strtod(digits.c_str(), nullptr), n)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "value " << rounded(v, 12) << " does not show " << digits;
}

// The single nearest to `digits`, for an exact comparison. Exact equality is
// only a fair test when no neighbouring single shows the same digits.
float named_single(const std::string& digits) {
    const float f = std::strtof(digits.c_str(), nullptr);
    // The singles just above and below must not show the same digits. A text that is too short,
    // such as "0.9", fails here, because its neighbours round to 0.9 as well. The failure is not
    // fatal, and the value is still returned.
    EXPECT_FALSE(shows(std::nextafterf(f, INFINITY), digits)) << digits << " names more than one single";
    EXPECT_FALSE(shows(std::nextafterf(f, -INFINITY), digits)) << digits << " names more than one single";
    return f;
}

// A line of text with each piece starting in its column, the gaps blank.
std::string columns(const std::vector<std::pair<int, std::string>>& pieces) {
    std::string line;
    for (const auto& [column, text] : pieces) {
        // Columns count from 1, so a piece at column 29 needs 28 characters before it: "SWR:" is
        // followed by 24 blanks. The resize also cuts a line that is already longer, so pieces
        // must come in ascending order and must not overlap.
        line.resize(static_cast<std::size_t>(column - 1), ' ');
        line += text;
    }
    return line;
}

// A run of the dialog's session over a scripted input, its console in
// memory, stopped at the end of the test: its design record starts with
// every field 0.
struct DialogRun {
    std::string input;
    std::string output;
    explicit DialogRun(std::string keys = "", bool screen = false) : input(std::move(keys)) {
        // The console writes through the address of the output member, so the object has to stay
        // where it was built. That is why copying is deleted, which rules out moving too.
        start_in_memory_console<DialogSession>(InMemoryConsole{input, &output, false, screen});
    }
    // Tests that loop over cases build the run inside the loop body, so one session is stopped
    // before the next one starts.
    ~DialogRun() { stop_console(); }
    DialogRun(const DialogRun&) = delete;
    DialogRun& operator=(const DialogRun&) = delete;
};

// The record as start-up leaves it, with 14 and 30 MHz entered, in the run
// under way.
void enter_worked_example() {
    DesignState& s = design();
    s.tau = 0.9f;
    s.sigma = 0.05f;
    s.r0 = 200;
    s.element_dia = 0.125f;
    s.feeder_dia = 0.125f;
    s.f_low = 14;
    s.f_high = 30;
}

// The array design on the dialog's record, as the recalculation runs it.
void array_design() { calculate(compute_array_design); }

// The figures can be checked by hand: cot_alpha is 4 x 0.05 / 0.1 = 2, operating_bw is 30 / 14,
// array_bw is 1.1 + 7.7 x 0.01 x 2 = 1.254, and structure_bw is the product of the two bandwidths.
// The longest element is half of lambda_max and the stub an eighth. cot_alpha falls just short of
// 2 because 0.9 and 0.05 have no exact single.
TEST(ArrayDesign, worked_example_fields_to_every_digit) {
    DialogRun run;
    enter_worked_example();
    array_design();
    const DesignState& s = design();
    EXPECT_EQ(s.cot_alpha, named_single("1.999999523"));
    EXPECT_EQ(s.alpha, named_single("0.4636476934"));
    EXPECT_EQ(s.operating_bw, named_single("2.142857075"));
    EXPECT_EQ(s.array_bw, named_single("1.254000068"));
    EXPECT_EQ(s.structure_bw, named_single("2.687142849"));
    EXPECT_EQ(s.lambda_max, named_single("70.28571320"));
    EXPECT_EQ(s.boom_length, named_single("22.06470108"));
    EXPECT_EQ(s.element_count, named_single("10.38186455"));
    EXPECT_EQ(s.lengths[1], named_single("35.14285660"));
    EXPECT_EQ(s.stub_length, named_single("8.785714149"));
    EXPECT_EQ(to_degrees(s.alpha), named_single("26.56505585"));
}

// These are the two logarithms behind the element count of the worked example: 1 + 0.4292907 /
// 0.0457575 = 10.38186. Each argument is rounded to a single before its logarithm is taken, and
// the expected digits depend on that.
TEST(ArrayDesign, element_count_takes_both_logarithms_as_singles) {
    const float inverse_tau = to_single(Extended(1) / Extended(0.9f));
    EXPECT_EQ(inverse_tau, named_single("1.111111164"));
    EXPECT_EQ(log10(inverse_tau), named_single("0.04575750977"));
    EXPECT_EQ(log10(named_single("2.687142849")), named_single("0.4292907417"));
}

TEST(ArrayDesign, tau_of_one_ends_the_run_with_division_by_zero) {
    DialogRun run;
    enter_worked_example();
    design().tau = 1;
    // With tau at 1, 1 - tau is 0 and cot_alpha cannot be formed. The 7 is a marker: if the
    // failing step stored anything in this field, the check further down would no longer find it.
    design().cot_alpha = 7;
    const int status = run_to_end(array_design);
    EXPECT_EQ(status, 255);
    EXPECT_EQ(run_state().last_error, error_division_by_zero);
    EXPECT_NE(run.output.find("Division by zero in module ORBITS   at address "), std::string::npos);
    EXPECT_EQ(design().cot_alpha, 7.0f) << "nothing of the failing step is stored";
    EXPECT_NE(run.output.find("at address 1F3A:0101"), std::string::npos) << "the fault names its step";
}

// The calculations are pure: a fault comes back with its code and step, the
// caller's record stays as it was, and the same record in gives the same
// results out wherever and however often it runs.
TEST(DesignCalculations, a_fault_names_its_step_and_leaves_the_record_alone) {
    struct Case {
        const char* what;
        float tau;
        float f_low;
        // Empty selects compute_array_design and a value selects apply_alpha. It is optional
        // because 0 degrees is itself one of the inputs under test and could not double as "none".
        std::optional<float> alpha;
        int code;
        std::uint16_t step;
    };
    // The faults come from 1 - tau being 0, from the frequency ratio having 0 below the line, and
    // from an angle of 0 having no cotangent. The second case has a valid tau, so it gets past the
    // step at which the first one stops.
    const std::vector<Case> cases = {
        {"tau 1", 1, 14, std::nullopt, error_division_by_zero, 0x0101},
        {"no lowest frequency", 0.9f, 0, std::nullopt, error_division_by_zero, 0x0103},
        {"alpha of 0 degrees", 0.9f, 14, 0.0f, error_division_by_zero, 0x0203},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A record of its own, with no DialogRun started: these calls take their input as an
        // argument and report by exception, so they need no session.
        DesignState in;
        in.f_low = c.f_low;
        in.f_high = 30;
        in.tau = c.tau;
        in.sigma = 0.05f;
        in.cot_alpha = 7;
        try {
            if (c.alpha) (void)apply_alpha(in, *c.alpha);
            else (void)compute_array_design(in);
            // Reached only when the call returned normally, since a fault jumps straight to the
            // handler.
            ADD_FAILURE() << "no fault";
        } catch (const CalculationFault& fault) {
            EXPECT_EQ(fault.code, c.code);
            EXPECT_EQ(fault.site, c.step);
        }
        // Checked after the handler, so it holds for the record once the exception has passed
        // through.
        EXPECT_EQ(in.cot_alpha, 7.0f);
    }
}

TEST(DesignCalculations, run_in_threads_give_the_dialogs_figures) {
    DesignState in;
    in.f_low = 14;
    in.f_high = 30;
    in.tau = 0.9f;
    in.sigma = 0.05f;
    // The same resistance and diameters as enter_worked_example, with the last entry left empty.
    // The resulting r0_actual of 200 matches the dialog run that keeps every offered value.
    const FeederEntries entries{200, 0.125f, 0.125f, std::nullopt};
    // The three calculations are chained by value, each taking the record that the one before
    // returned. The threads share the captured input and entries, so nothing may write to them
    // while the threads run.
    auto whole = [&] { return compute_feeder_match(compute_element_schedule(compute_array_design(in)), entries); };
    // Sized before the threads start, so no element moves while a thread holds a reference to it.
    std::vector<DesignState> results(8);
    {
        std::vector<std::thread> threads;
        // The loop variable is itself a reference, so the capture reaches the vector's element and
        // stays valid after the iteration ends. Each thread writes only its own element.
        for (DesignState& r : results) threads.emplace_back([&] { r = whole(); });
        // Joining comes before the results are read, and before the vector of threads is
        // destroyed, since destroying a thread that is still joinable terminates the program.
        for (std::thread& t : threads) t.join();
    }
    for (const DesignState& r : results) {
        EXPECT_EQ(r.element_count, named_single("10.38186455"));
        EXPECT_TRUE(shows(r.lengths[10], "13.61506"));
        EXPECT_TRUE(shows(r.spacings[10], "1.512784"));
        EXPECT_EQ(r.z0_required, named_single("423.81536865"));
        EXPECT_EQ(r.r0_actual, 200.0f);
    }
}

TEST(ArrayDesign, tau_above_one_still_squares_to_a_positive_value) {
    DialogRun run;
    enter_worked_example();
    design().tau = 1.1f;
    // A code of 0 means that no fault was raised. 1 - tau is -0.1 here, and its square of 0.01
    // gives 1.1 - 0.154 = 0.946.
    EXPECT_EQ(fault_of(array_design), 0);
    // (1 - 1.1)^2 x cot_alpha x 7.7 + 1.1 with cot_alpha near -2.
    EXPECT_NEAR(design().array_bw, 0.946, 1e-6);
    EXPECT_NEAR(design().cot_alpha, -2.0, 1e-6);
}

TEST(AlphaEntry, twenty_degrees_gives_alpha_cot_alpha_and_sigma) {
    DialogRun run("20\r");
    enter_worked_example();
    // Has to run before the prompt, because the default offered there is the alpha that this step
    // stores.
    array_design();
    prompt_alpha();
    const DesignState& s = design();
    // A search backwards from position 0 can match only at the very start, so this tests that the
    // output begins with the prompt.
    EXPECT_EQ(run.output.rfind("Enter ALPHA (default 26.56506 ): ", 0), 0u) << run.output;
    EXPECT_TRUE(shows(s.alpha, "0.3490658"));
    EXPECT_TRUE(shows(s.cot_alpha, "2.747478"));
    EXPECT_TRUE(shows(s.sigma, "0.06868695"));
    EXPECT_EQ(s.design_changed, 1.0f);

    // The design is computed again from the sigma that the entry stored, (1 - 0.9) / 4 x 2.747478
    // = 0.0686870. Getting 20 degrees back shows that the entry and the design agree with each
    // other.
    array_design();
    EXPECT_EQ(format_number(to_degrees(s.alpha)), " 20 ");
    EXPECT_EQ(format_number(s.sigma), " 6.868695E-02 ");
}

TEST(ElementSchedule, worked_example_stores_ten_lengths_and_spacings) {
    DialogRun run;
    enter_worked_example();
    array_design();
    show_element_schedule();
    const DesignState& s = design();
    // The lists start at index 0 while the record starts at element 1, hence i - 1 below. Spacings
    // start at element 2, since each one lies between an element and the one before it, hence i -
    // 2.
    const char* lengths[] = {"35.14286", "31.62857", "28.46571", "25.61914", "23.05723",
                             "20.75150", "18.67635", "16.80872", "15.12784", "13.61506"};
    const char* spacings[] = {"3.514285", "3.162857", "2.846571", "2.561913", "2.305722",
                              "2.075150", "1.867635", "1.680871", "1.512784"};
    for (int i = 1; i <= 10; ++i) EXPECT_TRUE(shows(s.lengths[i], lengths[i - 1])) << "element " << i;
    for (int i = 2; i <= 10; ++i) EXPECT_TRUE(shows(s.spacings[i], spacings[i - 2])) << "element " << i;
    // Each length is the stored one before it times tau, not tau to a power.
    for (int i = 2; i <= 10; ++i) EXPECT_EQ(s.lengths[i], to_single(Extended(s.lengths[i - 1]) * Extended(s.tau)));
    // An element count of 10.38 rounds to 10 rows, so the slots for element 11 must keep their
    // initial 0.
    EXPECT_EQ(s.lengths[11], 0.0f);
    EXPECT_EQ(s.spacings[11], 0.0f);
}

TEST(ElementSchedule, worked_example_table_follows_the_summary_after_one_empty_line) {
    DialogRun run;
    enter_worked_example();
    array_design();
    show_element_schedule();
    const std::vector<std::pair<std::string, std::string>> rows = {
        {" 35 ft 1.71 in (421.71 in)", "  - "},
        {" 31 ft 7.54 in (379.54 in)", " 3 ft 6.17 in (42.17 in)"},
        {" 28 ft 5.58 in (341.58 in)", " 3 ft 1.95 in (37.95 in)"},
        {" 25 ft 7.42 in (307.42 in)", " 2 ft 10.15 in (34.15 in)"},
        {" 23 ft .68 in (276.68 in)", " 2 ft 6.74 in (30.74 in)"},
        {" 20 ft 9.01 in (249.01 in)", " 2 ft 3.66 in (27.66 in)"},
        {" 18 ft 8.11 in (224.11 in)", " 2 ft .9 in (24.9 in)"},
        {" 16 ft 9.7 in (201.7 in)", " 1 ft 10.41 in (22.41 in)"},
        {" 15 ft 1.53 in (181.53 in)", " 1 ft 8.17 in (20.17 in)"},
        {" 13 ft 7.38 in (163.38 in)", " 1 ft 6.15 in (18.15 in)"},
    };
    // The label has 17 characters, and 11 blanks bring the value to column 29, the value column of
    // the summary page.
    std::string expected = "Max. stub length:" + std::string(11, ' ') + " 8 ft 9.42 in (105.42 in)\r\n\r\n" +
                           columns({{1, "El.  Length"}, {36, "Spacing"}}) + "\r\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string number = std::string(1, ' ').append(std::to_string(i + 1)).append(" ");
        // Columns 5 and 35 hold the blank that leads each printed number, so the digits stand in 6
        // and 36, under the first letters of the headings. Even " 10 " fills only columns 1 to 4
        // and leaves column 5 free.
        expected += columns({{1, number}, {5, rows[i].first}, {35, rows[i].second}}) + "\r\n";
    }
    const std::size_t start = run.output.find("Max. stub length:");
    ASSERT_NE(start, std::string::npos);
    // Comparing through to the end of the output also proves that nothing is printed after the
    // last row.
    EXPECT_EQ(run.output.substr(start), expected);
}

TEST(ElementSchedule, rows_go_up_to_the_element_count_rounded_halves_up) {
    const std::vector<std::pair<float, int>> cases = {{10.5f, 11}, {10.49f, 10}, {0.49f, 0}, {0.5f, 1}};
    for (const auto& [count, rows] : cases) {
        SCOPED_TRACE(testing::Message() << "element count " << count);
        DialogRun run;
        enter_worked_example();
        array_design();
        // The count is replaced after the design has run, so the lengths, tau and cot_alpha stay
        // those of the worked example and only the number of rows changes.
        design().element_count = count;
        show_element_schedule();
        const std::size_t header = run.output.find("El.  Length");
        ASSERT_NE(header, std::string::npos);
        int lines = 0;
        for (std::size_t p = run.output.find("\r\n", header); p != std::string::npos;
             p = run.output.find("\r\n", p + 2)) {
            ++lines;
        }
        // The first line end found belongs to the heading itself, so it is taken off the count.
        EXPECT_EQ(lines - 1, rows);
        // The last row has its length and spacing worked out, and nothing beyond it.
        const DesignState& d = design();
        const auto last = static_cast<std::size_t>(rows);
        // The second element has the first spacing, so a spacing can be checked against its
        // predecessor only from the third element on.
        if (rows >= 3) {
            EXPECT_EQ(d.lengths[last], to_single(Extended(d.lengths[last - 1]) * Extended(d.tau)));
            EXPECT_EQ(d.spacings[last], to_single(Extended(d.spacings[last - 1]) * Extended(d.tau)));
        }
        // The array design stores the first length whatever the count, so with 0 rows the check
        // starts at element 2. For spacings it starts at 3 at the earliest, which leaves the first
        // spacing unchecked when there are 0 or 1 rows.
        EXPECT_EQ(d.lengths[std::max<std::size_t>(last + 1, 2)], 0.0f);
        EXPECT_EQ(d.spacings[std::max<std::size_t>(last + 1, 3)], 0.0f);
    }
}

TEST(ElementSchedule, feeder_report_stands_between_summary_and_table_only_after_a_match_and_a_change) {
    struct Case {
        bool matched;
        float changed;
        bool report;
    };
    for (const Case& c : {Case{true, 1, true}, Case{true, 0, false}, Case{false, 1, false}}) {
        SCOPED_TRACE(testing::Message() << "matched " << c.matched << ", changed " << c.changed);
        // Four Enter keys answer the four questions of the feeder match with their defaults.
        // Without a match nothing is read.
        DialogRun run(c.matched ? "\r\r\r\r" : "");
        enter_worked_example();
        array_design();
        if (c.matched) compute_feeder_match();
        // Set after the match, because the match itself resets this field to 0.
        design().design_changed = c.changed;
        run.output.clear();
        show_element_schedule();
        const std::string& out = run.output;
        const std::size_t stub = out.find("Max. stub length:");
        const std::size_t header = out.find("El.  Length");
        ASSERT_NE(stub, std::string::npos);
        ASSERT_NE(header, std::string::npos);
        const std::string between = out.substr(stub, header - stub);
        const std::string plain = "Max. stub length:" + std::string(11, ' ') + " 8 ft 9.42 in (105.42 in)\r\n\r\n";
        if (c.report) {
            // The plain text ends in two line ends, four characters. Finding the report there
            // means it follows the stub line after exactly one empty line.
            EXPECT_EQ(between.find("\r\n\r\nRequired feeder spacing:"), plain.size() - 4);
            EXPECT_NE(between.find("SWR:" + std::string(24, ' ') + " 1 \r\n\r\n"), std::string::npos);
        } else {
            EXPECT_EQ(between, plain);
        }
    }
}

TEST(FeederMatch, worked_example_with_the_offered_values_kept) {
    DialogRun run("\r\r\r\r");
    enter_worked_example();
    array_design();
    // Set to 1 beforehand so that the 0 expected afterwards can only come from the match.
    design().design_changed = 1;
    compute_feeder_match();
    const DesignState& s = design();
    EXPECT_EQ(s.design_changed, 0.0f);
    EXPECT_TRUE(shows(s.sigma_mean, "0.05270463"));
    EXPECT_TRUE(shows(s.z_avg, "575.9463"));
    EXPECT_EQ(s.z0_required, named_single("423.81536865"));
    EXPECT_TRUE(shows(s.spacing_required, "2.145077"));
    // Exact equality matters: Enter must keep the stored single, not the seven digits shown in the
    // prompt.
    EXPECT_EQ(s.spacing_actual, s.spacing_required);
    // One single below z0_required, a step of about 0.00003 at this size. Going from impedance to
    // spacing and back costs that much, and it is why the report shows 423.8154 beside 423.8153.
    EXPECT_EQ(s.z0_actual, named_single("423.81533813"));
    EXPECT_EQ(s.r0_actual, 200.0f);
    EXPECT_NE(run.output.find("Enter actual feeder spacing in inches (default = 2.145077 ): "), std::string::npos);

    run.output.clear();
    print_feeder_report();
    const std::string expected =
        "\r\n" + columns({{1, "Required feeder spacing:"}, {29, " 2.145077 in."}, {43, "Actual: 2.145077 in."}}) +
        "\r\n" + columns({{1, "Required feeder Z0:"}, {29, " 423.8154 "}, {43, "Actual: 423.8153 "}}) + "\r\n" +
        columns({{1, "Desired R0:"}, {29, " 200 "}, {43, "Actual: 200 "}}) + "\r\n" +
        columns({{1, "SWR:"}, {29, " 1 "}}) + "\r\n";
    EXPECT_EQ(run.output, expected);
}

TEST(FeederMatch, actual_spacing_gives_impedance_resistance_and_the_swr_either_way) {
    struct Case {
        const char* keys;
        const char* z0_actual;
        const char* r0_actual;
        const char* swr;
    };
    // The impedances agree with 276 x log10(2 x spacing / diameter): 2 inches over 0.125 gives 276
    // x log10(32) = 415.4214. At .0625 the ratio is 1 and its logarithm 0, so impedance and
    // resistance are 0 and the SWR has no finite value. Otherwise the larger resistance is divided
    // by the smaller, so the SWR does not fall below 1.
    const std::vector<Case> cases = {
        {"\r\r\r2\r", "415.4214", "197.5655", " 1.012322 "},  // r0 / r0_actual
        {"\r\r\r3\r", "464.0226", "211.3208", " 1.056604 "},  // r0_actual / r0
        {"\r\r\r.0625\r", "0", "0", " infinite"},             // half the wire diameter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        DialogRun run(c.keys);
        enter_worked_example();
        array_design();
        compute_feeder_match();
        EXPECT_TRUE(shows(design().z0_actual, c.z0_actual));
        EXPECT_TRUE(shows(design().r0_actual, c.r0_actual));
        run.output.clear();
        print_feeder_report();
        const std::string swr_line = columns({{1, "SWR:"}, {29, c.swr}}) + "\r\n";
        // Stops the test before the subtraction below could wrap around on output that is too
        // short.
        ASSERT_GE(run.output.size(), swr_line.size());
        EXPECT_EQ(run.output.substr(run.output.size() - swr_line.size()), swr_line);
    }
}

TEST(FeetAndInches, inches_are_cut_to_hundredths_and_the_sign_position_dropped) {
    // Below one foot only inches are printed, with no total in brackets. 1.9999 ft leaves 11.9988
    // in, which is cut to 11.99; rounding would have shown 12 inches beside 1 ft. 0.004 ft is
    // 0.048 in and prints as .04.
    const std::vector<std::pair<float, std::string>> cases = {
        {8.0f, " 8 ft 0 in (96 in)"},
        {0.75f, " 9 in"},
        {0.5f, " 6 in"},
        {0.004f, " .04 in"},
        {1.9999f, " 1 ft 11.99 in (23.99 in)"},
        {100.5f, " 100 ft 6 in (1206 in)"},
        {22.06470108f, " 22 ft .77 in (264.77 in)"},
    };
    DialogRun run;
    for (const auto& [feet, text] : cases) {
        SCOPED_TRACE(testing::Message() << "feet " << feet);
        new_line();  // each case from column 1
        // Cleared after the line end, so that only the printed measure is compared.
        run.output.clear();
        print_feet_inches(feet);
        EXPECT_EQ(run.output, text);
    }
}

TEST(SummaryPage, worked_example_on_the_screen_cell_by_cell) {
    DialogRun run("", true);
    enter_worked_example();
    // Has to come before the page is printed: the colour check below covers blank cells and empty
    // rows too, and these must also hold colour 14 on 0.
    set_text_colour(14);
    array_design();
    print_design_summary();

    const std::vector<std::pair<std::string, std::string>> lines = {
        {"", ""},
        {"Frequency:", " 14 to 30 "},
        {"Operating BW:", " 2.142857 "},
        {"Array BW:", " 1.254 "},
        {"Structure BW:", " 2.687143 "},
        {"TAU:", " .9 "},
        {"SIGMA:", " .05 "},
        {"ALPHA:", " 26.56506 "},
        {"Boom length:   ", " 22 ft .77 in (264.77 in)"},
        {"Number of elements:", " 10.38186 "},
        {"Longest element:", " 35 ft 1.71 in (421.71 in)"},
        {"Max. stub length:", " 8 ft 9.42 in (105.42 in)"},
    };
    const Console& c = console();
    // Goes through the whole screen, not just the twelve lines of the page, so stray text below
    // them fails as well.
    for (int row = 1; row <= screen_rows; ++row) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        std::string expected;
        if (row <= static_cast<int>(lines.size())) {
            const auto& [label, value] = lines[static_cast<std::size_t>(row - 1)];
            expected = value.empty() ? label : columns({{1, label}, {29, value}});
        }
        expected.resize(screen_columns, ' ');
        std::string shown;
        int not_yellow_on_black = 0;
        for (const Cell& cell : c.cells[static_cast<std::size_t>(row - 1)]) {
            shown += static_cast<char>(cell.ch);
            if (cell.fg != 14 || cell.bg != 0) ++not_yellow_on_black;
        }
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(not_yellow_on_black, 0);
    }
    // The page fills rows 1 to 12 and its last line is ended, which leaves the cursor at the start
    // of row 13.
    EXPECT_EQ(c.row, 13);
    EXPECT_EQ(c.col, 1);
}

}  // namespace
}  // namespace lpda
