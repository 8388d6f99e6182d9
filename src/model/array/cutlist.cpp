// The cut list as a table and as CSV. The inches are the schedule's bracket
// figures (print_inches: the length cut to hundredths, in the number format
// without its sign position); everything else is exact arithmetic on those
// hundredths, so that the millimetres and positions match what the dialog
// shows.
#include "model/array/cutlist.h"

#include <algorithm>
#include <cstdio>

#include "console/numbers/number_format.h"
#include "model/array/feeder_line.h"
#include "model/array/lengths.h"

namespace lpda::model {

namespace {

// Thousandths of an inch as an exact decimal, trailing zeros dropped.
std::string thousandths_text(std::int64_t thousandths) {
    // The sign is taken off first because the whole part alone can lose it: -500 has the whole
    // part 0 and must still come out as "-0.5".
    const bool negative = thousandths < 0;
    const std::int64_t t = negative ? -thousandths : thousandths;
    std::string text = (negative ? "-" : "") + std::to_string(t / 1000);
    // The three-digit padding keeps the zeros after the point, so 210050 gives "210.050" and then
    // "210.05". Stripping happens only with a non-zero remainder, so it stops within the fraction
    // and never eats into a whole number such as "100".
    if (t % 1000 != 0) {
        char fraction[8];
        std::snprintf(fraction, sizeof fraction, "%03d", static_cast<int>(t % 1000));
        text += ".";
        text += fraction;
        while (text.back() == '0') text.pop_back();
    }
    return text;
}

// One hundredth is ten thousandths: 42171 becomes 421710 and prints as "421.71".
std::string inches_text(std::int64_t hundredths) { return thousandths_text(hundredths * 10); }

// Half a length in hundredths, exactly: 421.71 -> 210.855.
std::string half_inches_text(std::int64_t hundredths) { return thousandths_text(hundredths * 5); }

// A figure to 0.1, as the table prints millimetres.
std::string tenths(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

// Right-aligns a column. The size is compared first because the subtraction is unsigned and would
// wrap for a text wider than its column; such a text is kept whole and pushes the rest of the row
// to the right.
std::string padded(const std::string& text, int width) {
    return text.size() >= static_cast<std::size_t>(width) ? text : std::string(width - text.size(), ' ') + text;
}

// No space is written before the figures, since number_string brings its own sign position in
// front of the digits.
std::string heading(const ModelDesign& d) {
    const DesignState& s = d.state;
    std::string h = "LPDA cut list:" + number_string(s.f_low) + " to" + number_string(s.f_high) + " MHz, tau" +
                    number_string(s.tau) + ", sigma" + number_string(s.sigma) + ", " +
                    std::to_string(d.lengths.size()) + " elements\n";
    return h;
}

}  // namespace

// The first character dropped is the sign position. hundredths_of reads this same text back, so
// the millimetres and positions derive from the digits printed and not from the unrounded feet.
std::string schedule_inches(float feet) { return number_string(inches_cut(feet)).substr(1); }

// Positions are summed as whole hundredths, so no rounding builds up along the boom. Spacings of
// 50.25 and 45.10 in give positions 0, 5025 and 9535, exactly the sum of the printed figures.
std::vector<CutRow> cut_rows(const ModelDesign& d) {
    std::vector<CutRow> rows;
    std::int64_t position = 0;
    for (std::size_t i = 0; i < d.lengths.size(); ++i) {
        CutRow row;
        row.element = static_cast<int>(i + 1);
        row.length_in = schedule_inches(d.lengths[i]);
        row.length_h = hundredths_of(row.length_in);
        if (i > 0) {
            // spacings has one entry fewer than lengths: entry i - 1 is the gap between this
            // element and the one before. Element 1 keeps an empty spacing_in, which the CSV
            // writes as an empty field.
            row.spacing_in = schedule_inches(d.spacings[i - 1]);
            row.spacing_h = hundredths_of(row.spacing_in);
            position += row.spacing_h;
        }
        row.position_h = position;
        rows.push_back(row);
    }
    return rows;
}

BoomFigures boom_figures(const ModelDesign& d) {
    // Behind the longest element the boom carries the stub's connection and
    // its clamp: 100 mm, and no more than the stub itself laid along the
    // boom, which on UHF is shorter than that.
    constexpr double clamp_room_mm = 100;
    const std::vector<CutRow> rows = cut_rows(d);
    BoomFigures b;
    // The figures as the table prints them, to 0.1 mm, so that every report
    // of them agrees.
    b.span_mm = rows.empty() ? 0 : std::stod(hundredths_to_mm(rows.back().position_h));
    // A 10 in stub is 254.0 mm and leaves the room at 100 mm; a 3 in stub is 76.2 mm and sets it
    // to 76.2.
    b.stub_room_mm =
        std::min(clamp_room_mm, std::stod(hundredths_to_mm(hundredths_of(schedule_inches(d.state.stub_length)))));
    // Adding the figures already rounded to 0.1 mm makes the printed total equal the sum of the
    // two printed parts.
    b.recommended_mm = b.span_mm + b.stub_room_mm;
    b.design_mm = std::stod(hundredths_to_mm(hundredths_of(schedule_inches(d.state.boom_length))));
    return b;
}

std::string cutlist_table(const ModelDesign& d) {
    const DesignState& s = d.state;
    std::string out = heading(d);
    out += "Lengths are tip to tip; half is each side of the boom; positions from element 1.\n\n";
    out += " El.     Length                 Half            Spacing            Position\n";
    out += "          in        mm        in        mm       in        mm       in        mm\n";
    for (const CutRow& r : cut_rows(d)) {
        out += padded(std::to_string(r.element), 3);
        out += padded(r.length_in, 10) + padded(hundredths_to_mm(r.length_h), 10);
        // The half in millimetres is divided and rounded once, from the hundredths, instead of
        // halving the rounded full length: 42171 gives 10711.4 in full and 5355.7 for the half.
        out += padded(half_inches_text(r.length_h), 10) + padded(hundredths_to_mm(r.length_h, 2), 10);
        if (r.element == 1) out += padded("-", 9) + padded("-", 10);
        else out += padded(r.spacing_in, 9) + padded(hundredths_to_mm(r.spacing_h), 10);
        out += padded(inches_text(r.position_h), 9) + padded(hundredths_to_mm(r.position_h), 10) + "\n";
    }
    const std::string boom = schedule_inches(s.boom_length);
    const std::string stub = schedule_inches(s.stub_length);
    const std::vector<CutRow> rows = cut_rows(d);
    const BoomFigures b = boom_figures(d);
    // An empty list has no last row to read, so the span is then written as 0, as in boom_figures.
    out += "\nElement span:           " + (rows.empty() ? "0" : inches_text(rows.back().position_h)) +
           " in = " + tenths(b.span_mm) + " mm (element 1 to " + std::to_string(rows.size()) + ")\n";
    out += "Boom (recommended):     " + tenths(b.recommended_mm) + " mm (the span and " + tenths(b.stub_room_mm) +
           " mm behind element 1 for the stub)\n";
    out += "Boom length (design):   " + boom + " in = " + hundredths_to_mm(hundredths_of(boom)) +
           " mm (the dialog's figure)\n";
    out += "Stub length:            " + stub + " in = " + hundredths_to_mm(hundredths_of(stub)) + " mm\n";
    // The feeder's small sizes are converted straight from the design's values. Going through
    // hundredths of an inch would turn 0.125 in into 0.13 and print 3.3 mm in place of 3.2.
    out += "Feeder spacing:        " + number_string(s.spacing_actual) +
           " in = " + tenths(static_cast<double>(s.spacing_actual) * 25.4) + " mm centre to centre, wire dia" +
           number_string(s.feeder_dia) + " in = " + tenths(static_cast<double>(s.feeder_dia) * 25.4) + " mm\n";
    const FeederLine line = feeder_line(d);
    // line_z0 is 0 for touching wires, which stands for no line at all, so it must not be printed
    // as an impedance.
    if (line.wires_touch()) {
        out += "Feeder Z0:              none: the wires touch\n";
    } else {
        char vf[48] = "in air";
        if (line.velocity_factor != 1) std::snprintf(vf, sizeof vf, "velocity factor %g", line.velocity_factor);
        out += "Feeder Z0:              " + tenths(line.line_z0) + " ohm for the wires as spaced, " + vf + "\n";
    }
    out += "Feeder Z0 (dialog's):  " + number_string(s.z0_actual) + " ohm, for its R0" + number_string(s.r0_actual) +
           " ohm\n";
    // difference() is a signed fraction of the dialog's figure: 210 ohm against 200 is 0.05 and
    // prints as +5.0 %. For touching wires it is 0, so this note never follows the "none" line
    // above.
    if (line.differs()) {
        char note[120];
        std::snprintf(note, sizeof note,
                      "Note: the two Z0 differ by %+.1f %%, so the feed resistance will differ from the dialog's R0.\n",
                      line.difference() * 100);
        out += note;
    }
    return out;
}

// The fields are written by position, so the order of the expressions has to follow the header
// exactly. Element 1 has both its spacing fields empty, where the table shows a dash, while its
// position is 0.
std::string cutlist_csv(const ModelDesign& d) {
    std::string out =
        "element,length_in,spacing_in,position_in,length_mm,half_length_mm,spacing_mm,position_mm,half_length_in\n";
    for (const CutRow& r : cut_rows(d)) {
        out += std::to_string(r.element) + "," + r.length_in + "," + r.spacing_in + "," + inches_text(r.position_h) +
               "," + hundredths_to_mm(r.length_h) + "," + hundredths_to_mm(r.length_h, 2) + "," +
               (r.element == 1 ? std::string() : hundredths_to_mm(r.spacing_h)) + "," + hundredths_to_mm(r.position_h) +
               "," + half_inches_text(r.length_h) + "\n";
    }
    return out;
}

}  // namespace lpda::model
