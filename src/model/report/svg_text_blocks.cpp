// The page's text blocks: the verdicts of the checks, in the text report's
// words and levels, and the design's inputs with the model's own figures.
#include <cmath>

#include "model/analysis/checks.h"
#include "model/report/svg_panels.h"

namespace lpda::model::svg {

namespace {

// The words of `s` in lines no wider than `width` at `font_size`; a word
// longer than a line stands alone on its line.
std::vector<std::string> wrapped(const std::string& s, double width, double font_size) {
    // Fills each line greedily: a word joins the current line while the joined text still fits,
    // otherwise it starts the next.
    std::vector<std::string> lines;
    std::string current;
    std::size_t at = 0;
    while (at < s.size()) {
        // After the last space find returns npos, and the minimum turns that into the end of the
        // string.
        const std::size_t end = std::min(s.find(' ', at), s.size());
        const std::string word = s.substr(at, end - at);
        at = end + 1;
        // Spaces in a row give empty words; skipping them leaves one space between words.
        if (word.empty()) continue;
        const std::string joined = current.empty() ? word : current + " " + word;
        // The line is closed only if it holds something, so a first word that is too long makes no
        // empty line before it.
        if (!current.empty() && text_width(joined, font_size) > width) {
            lines.push_back(current);
            current = word;
        } else {
            current = joined;
        }
    }
    // Empty text still gives one empty line, so a caller that takes a row for each line always has
    // one.
    if (!current.empty() || lines.empty()) lines.push_back(current);
    return lines;
}

std::string level_colour(CheckLevel level) {
    switch (level) {
        case CheckLevel::ok: return "#080";
        case CheckLevel::note: return "#555";
        case CheckLevel::warn: return "#c05a00";
        case CheckLevel::fail: return "#d00";
    }
    return "#000";
}

// The decimals apply to the millimetres only: 0.5 in at two decimals is 12.70 mm.
std::string inches(float v, int decimals) {
    return short_fig(static_cast<double>(v)) + " in (" + fig(static_cast<double>(v) * 25.4, decimals) + " mm)";
}

}  // namespace

// Counts the levels first, because the heading above the checks sums them up, then draws the
// checks in the order given. y holds the baseline of the last line drawn, so each line moves it on
// before drawing.
Drawn checks_block(const std::vector<Check>& checks, const Box& box) {
    // A long list of details (anomalies at many frequencies) is cut short
    // here; the text report keeps them all.
    constexpr std::size_t details_shown = 6;
    constexpr double size = 13, step = 17;
    Drawn d;
    std::string& s = d.svg;
    double y = box.y + 14;
    // Indexed by the level's numeric value, so the levels must stay within 0 to 3; a further level
    // needs a longer array.
    int counts[4] = {0, 0, 0, 0};
    CheckLevel worst = CheckLevel::ok;
    for (const Check& c : checks) {
        ++counts[static_cast<int>(c.level)];
        // Compares the enumerators' values, so it relies on their being declared from the mildest
        // to the most severe.
        worst = std::max(worst, c.level);
    }
    std::string heading = span("Checks", "#000", "font-weight=\"bold\"");
    if (checks.empty()) {
        heading += span(": none made in this analysis", "#555");
    } else {
        heading += span(": ", "#000");
        bool first = true;
        // Runs from the most severe level to the mildest and leaves out levels with no checks.
        // Only the worst level present is bold.
        for (CheckLevel level : {CheckLevel::fail, CheckLevel::warn, CheckLevel::note, CheckLevel::ok}) {
            const int n = counts[static_cast<int>(level)];
            if (n == 0) continue;
            heading += span((first ? "" : ", ") + std::to_string(n) + " " + std::string(level_name(level)),
                            level_colour(level), level == worst ? "font-weight=\"bold\"" : "");
            first = false;
        }
    }
    s += spans(box.x, y, heading, "font-size=\"15\"");
    y += 6;
    const double text_x = box.x + 48, detail_x = text_x + 24;
    for (const Check& c : checks) {
        y += step;
        s += text(box.x, y, level_name(c.level),
                  "font-size=\"" + short_fig(size) + "\" font-weight=\"bold\" fill=\"" + level_colour(c.level) + "\"");
        // Wrapped to the column right of the level word, so continuation lines start under the
        // text and not under the level.
        const std::vector<std::string> lines =
            wrapped((c.name.empty() ? "" : c.name + ": ") + c.text, box.right() - text_x, size);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The first line shares its baseline with the level word; only further lines move
            // down.
            if (i > 0) y += step;
            s += text(text_x, y, lines[i], "font-size=\"" + short_fig(size) + "\"");
        }
        // The limit counts details, not lines: one long detail may wrap over several lines and
        // still counts once.
        for (std::size_t k = 0; k < c.details.size() && k < details_shown; ++k) {
            for (const std::string& l : wrapped(c.details[k], box.right() - detail_x, 12)) {
                y += 15;
                s += text(detail_x, y, l, "font-size=\"12\" fill=\"#333\"");
            }
        }
        // With 8 details, 6 are drawn and this line says "and 2 more".
        if (c.details.size() > details_shown) {
            y += 15;
            s += text(detail_x, y,
                      "and " + std::to_string(c.details.size() - details_shown) + " more (in the text report)",
                      "font-size=\"12\" fill=\"#555\"");
        }
    }
    // Measured from the top of the box, with 6 left under the last baseline; the page places the
    // next panel by it.
    d.height = y + 6 - box.y;
    return d;
}

// Gathers the rows first and lays them out afterwards, so a row can be left out or its value
// wrapped without any change to the positions of the others.
Drawn inputs_block(const NecModel& m, const Analysis& a, const Box& box) {
    const DesignRequest& r = m.design.request;
    const DesignState& st = m.design.state;
    std::vector<std::pair<std::string, std::string>> rows;
    rows.emplace_back("Design band", short_fig(static_cast<double>(r.f_low)) + " to " +
                                         short_fig(static_cast<double>(r.f_high)) + " MHz");
    // The design is shown by the pair it was asked for. With alpha given, sigma follows in
    // brackets from the design state.
    if (r.alpha_degrees)
        rows.emplace_back("Tau, alpha", short_fig(static_cast<double>(st.tau)) + ", " +
                                            short_fig(static_cast<double>(*r.alpha_degrees)) + "\u00b0 (sigma " +
                                            fig(static_cast<double>(st.sigma), 4) + ")");
    else
        rows.emplace_back("Tau, sigma",
                          short_fig(static_cast<double>(st.tau)) + ", " + short_fig(static_cast<double>(st.sigma)));
    rows.emplace_back("Elements", std::to_string(m.elements.size()) + ", " + inches(st.element_dia, 2) + " diameter");
    rows.emplace_back("Desired R0", short_fig(static_cast<double>(r.r0)) + " ohm");
    // These impedances come from the design state; the line's impedance further down is the one
    // the NEC model holds, so the two rows may differ.
    rows.emplace_back("Feeder match", "R0 " + fig(static_cast<double>(st.r0_actual), 1) + " ohm, Z0 " +
                                          fig(static_cast<double>(st.z0_actual), 1) + " ohm (the dialog's)");
    rows.emplace_back("Feeder wires", inches(st.feeder_dia, 2) + ", spaced " + inches(st.spacing_actual, 1));
    rows.emplace_back("Line in the model",
                      "Z0 " + fig(m.feeder_z0, 1) + " ohm, velocity factor " + short_fig(m.feeder_vf));
    // The length is held in metres and shown in millimetres, so 0.125 gives 125.0 mm.
    rows.emplace_back("Stub", m.stub ? "shorted, " + fig(m.stub_length * 1000, 1) + " mm" : std::string("none"));
    rows.emplace_back("Ground", m.ground ? short_fig(m.z) + " m over average ground" : std::string("free space"));
    // Refined points are counted from the analysis, while the number and step of the regular sweep
    // come from the model. The count is added only if it isn't zero.
    int refined = 0;
    for (const SweepPoint& q : a.points) refined += q.refined ? 1 : 0;
    rows.emplace_back("Sweep", short_fig(m.f_low) + " to " + short_fig(m.f_high) + " MHz, " + std::to_string(m.points) +
                                   " points " + fig(m.step, 4) + " MHz apart" +
                                   (refined ? ", " + std::to_string(refined) + " refined" : std::string()));
    if (a.engine_frequencies > 0)
        rows.emplace_back("Engine frequencies", std::to_string(a.engine_frequencies) + " in the sweep");
    rows.emplace_back("Segments", std::to_string(total_segments(m)) + " in all");
    // A convergence run that wasn't made is stated as such, whereas the average gain's row is
    // simply left out when there is none.
    if (a.convergence)
        rows.emplace_back("Convergence", "twice the segments at " + fig(a.convergence->mhz, 3) + " MHz: R moves " +
                                             fig(a.convergence->r_change_pct, 2) + " %, gain " +
                                             fig(a.convergence->gain_change_db, 2) + " dB");
    else rows.emplace_back("Convergence", "not run");
    if (a.average_gain)
        rows.emplace_back("Average gain", fig(*a.average_gain, 3) + " at " + fig(a.average_gain_mhz, 3) + " MHz");
    rows.emplace_back("SWR reference", fig(a.swr_ref, 1) + " ohm");
    rows.emplace_back("Program", "lpda-model " + m.version);

    Drawn d;
    std::string& s = d.svg;
    double y = box.y + 14;
    s += text(box.x, y, "Design and model", "font-size=\"15\" font-weight=\"bold\"");
    y += 4;
    const double value_x = box.x + 150;
    for (const auto& [name, value] : rows) {
        // Only the value is wrapped; the name stays on the first line. Rows are 17 apart and the
        // lines within a value 15, so a wrapped value still reads as one row.
        const std::vector<std::string> lines = wrapped(value, box.right() - value_x, 12);
        y += 17;
        s += text(box.x, y, name, "font-size=\"12\" fill=\"#555\"");
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) y += 15;
            s += text(value_x, y, lines[i], "font-size=\"12\"");
        }
    }
    d.height = y + 6 - box.y;
    return d;
}

}  // namespace lpda::model::svg
