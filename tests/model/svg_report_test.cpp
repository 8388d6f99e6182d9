// The SVG page a modeller looks at: well-formed XML with its text escaped,
// no two texts on top of each other on any of the bands builders use, the
// verdicts in the text report's words, gain and F/B each on an axis that
// shows their variation, the SWR <= 2 band between the interpolated crossings
// of 2, the refined points and the anomalies marked, the polar patterns with
// the take-off angle, and the array with the cut list's boom figures and a
// feeder drawn to scale or said not to be.
//
// The analyses here are made up, with the shape the engine gives (R and X
// wandering about R0, a cardioid-like azimuth lobe towards phi 0), so that
// every panel can be filled and emptied at will without running the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "model/analysis/analysis.h"
#include "model/array/cutlist.h"
#include "model/nec/nec_model.h"
#include "model/report/svg_panels.h"
#include "model/report/svg_report.h"

namespace lpda::model {
namespace {

// The search goes on one character after each hit, so overlapping hits would count too. The class
// attributes and labels counted here cannot overlap themselves, so the result is the number of
// marks drawn.
int occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The tests fill this by position, as in {50, 54, 10.0, true} for the band, the height and the
// anomalies, so a new field belongs at the end or those lists change their meaning. With the band
// alone it is a crossed-feeder design in free space.
struct Fixture {
    float f_low, f_high;
    std::optional<double> height = std::nullopt;
    bool many_anomalies = false;
    bool crossed = true;
    float tau = 0.9f, sigma = 0.05f, element_dia = 0.125f;
    std::optional<float> feeder_spacing = std::nullopt;
    double sweep_beyond = 0;  // MHz the sweep runs beyond the design band at each end
};

// The design and the NEC model come from the real calculations, so element counts and boom figures
// on the page are genuine; the analysis alone is made up. many_anomalies and sweep_beyond are not
// used here: the tests hand them to analysis_of and widened.
NecModel model_of(const Fixture& f) {
    DesignRequest r;
    r.f_low = f.f_low;
    r.f_high = f.f_high;
    r.tau = f.tau;
    r.sigma = f.sigma;
    r.element_dia = f.element_dia;
    r.feeder_spacing = f.feeder_spacing;
    ModelOptions o;
    o.height_m = f.height;
    o.crossed = f.crossed;
    return build_nec_model(compute_model_design(r), o, LPDA_VERSION);
}

// The angles stop at 355, leaving the curve open by one step; the plot has to join the last point
// to the first, which the pattern test checks.
PatternCut azimuth_cut(double mhz, double peak) {
    PatternCut c;
    c.mhz = mhz;
    for (int phi = 0; phi < 360; phi += 5) {
        // A cardioid: 1 at phi 0, 0.5 at 90 degrees and 0 at 180. The floor of 0.05 below keeps
        // the logarithm finite at the back, where the gain bottoms out at 26 dB under the peak.
        const double lobe = (1 + std::cos(phi * M_PI / 180)) / 2;
        c.angle_deg.push_back(phi);
        c.gain_dbi.push_back(peak + 20 * std::log10(std::max(0.05, lobe)));
    }
    return c;
}

// The angle runs over the top from the forward horizon at 0 to the backward one at 180. The
// take-off angle is stored as given, not looked for among the gains, so a test knows exactly which
// label to expect.
PatternCut elevation_cut(double mhz, double peak, double takeoff) {
    PatternCut c;
    c.mhz = mhz;
    c.elevation = true;
    for (int a = 0; a <= 180; a += 2) {
        const double lobe = std::abs(std::sin(a * M_PI / 180 * 90 / takeoff / 2)) * (a < 90 ? 1 : 0.2);
        c.angle_deg.push_back(a);
        // Both horizons get -999.99, the figure NEC prints for no gain at all, so the plot must
        // cope with a value far below the bottom of its scale. Elsewhere the floor of 0.01 holds
        // the gain to at most 40 dB under the peak.
        c.gain_dbi.push_back(a == 0 || a == 180 ? -999.99 : peak + 20 * std::log10(std::max(0.01, lobe)));
    }
    c.takeoff_deg = takeoff;
    return c;
}

// An analysis of the model's sweep with a refined point between every pair
// of the first few, and with many anomalies where asked; checks of every level,
// long texts and details among them; the three pattern cuts.
Analysis analysis_of(const NecModel& m, bool many_anomalies) {
    Analysis a;
    a.swr_ref = 200;
    a.r0 = 200;
    // Makes one sweep point whose figures depend on the frequency alone, so a refined point lies
    // on the same smooth curves as its neighbours. The SWR is worked out from the same R and X,
    // which keeps the SWR and impedance plots in agreement.
    auto point = [&](double mhz, bool refined) {
        SweepPoint p;
        // Runs from 0 to 12 across the design band whatever its width, so R swings through nearly
        // two full cycles between 160 and 240 ohm on 50-54 MHz just as on 3.5-30 MHz.
        const double t = (mhz - m.f_low) / (m.f_high - m.f_low) * 12;
        p.mhz = mhz;
        p.r = 200 + 40 * std::sin(t);
        p.x = 35 * std::cos(1.3 * t);
        p.swr = swr_of(p.r, p.x, 200);
        p.gain_dbi = 6.5 + 1.2 * std::sin(0.7 * t);
        p.fb_db = 16 + 6 * std::cos(0.9 * t);
        p.refined = refined;
        return p;
    };
    // Each refined point goes in straight after the sweep point below it, which keeps the
    // frequencies rising. With at least four sweep points the refined ones sit at indices 1, 3, 5
    // and 7, and the test of the marks counts on exactly four.
    for (int i = 0; i < m.points; ++i) {
        a.points.push_back(point(m.f_low + i * m.step, false));
        if (i < 4) a.points.push_back(point(m.f_low + (i + 0.5) * m.step, true));
    }
    // Every other point is made anomalous, so no two anomalous points are neighbours and each is a
    // run of its own. That gives the plots their most crowded set of marks and strips.
    if (many_anomalies)
        for (std::size_t i = 0; i < a.points.size(); i += 2) {
            a.points[i].fb_db = -3;
            a.points[i].swr = 40;
            a.points[i].anomalies = {"F/B < 8 dB", "SWR spike"};
        }
    a.checks.push_back({CheckLevel::ok, "feeder", "the engine reports all lines between the elements CROSSED", {}});
    Check direction{CheckLevel::fail, "direction", "more gain backwards than forwards at 3 of 65 frequencies", {}};
    // The details are numbered by frequency from 14.000 MHz, so a test can tell which were drawn:
    // with 40 of them the last is 53.000 MHz. The '<' in each also has to be escaped by the page.
    for (int k = 0; k < (many_anomalies ? 40 : 2); ++k)
        direction.details.push_back(std::to_string(14 + k) +
                                    ".000 MHz: F/B < 8 dB (SWR 2.10, gain 6.1 dBi, F/B -0.04 dB)");
    a.checks.push_back(direction);
    a.checks.push_back({CheckLevel::warn,
                        "convergence",
                        "twice the segments at the band's centre move R by 6.5 % and the forward gain by 0.31 dB; "
                        "raise the segmentation with --segments-per-wavelength, for the model is not converged at "
                        "this segmentation and its figures move with it",
                        {}});
    // The '&', '<' and '>' are there on purpose: the page is well-formed only if it escapes the
    // texts of checks, and the test looks for this one in its escaped form.
    a.checks.push_back({CheckLevel::note, "feed resistance", "mean R 180 ohm = 0.90 of R0 & <more>", {}});
    const double centre = (m.f_low + m.f_high) / 2;
    // One cut at each end of the band and one at its centre. A model over ground gets three
    // elevation cuts as well, so a page has three patterns in free space and six over ground.
    for (double mhz : {m.f_low, centre, m.f_high}) a.patterns.push_back(azimuth_cut(mhz, 7));
    if (m.ground)
        for (double mhz : {m.f_low, centre, m.f_high}) a.patterns.push_back(elevation_cut(mhz, 11, 12));
    a.convergence = Convergence{centre, 6.5, 0.31};
    a.engine_frequencies = static_cast<int>(a.points.size());
    return a;
}

// The analysis with a point `by` MHz beyond each end of its sweep, as a
// sweep wider than the design band gives.
Analysis widened(Analysis a, double by) {
    // An analysis without points has no end to copy, so it comes back unchanged, as it does for a
    // zero width.
    if (by <= 0 || a.points.empty()) return a;
    // The end points are copied before the insertion, which may move the vector's storage. Their
    // figures are kept and the frequency alone changes, so the curves run level outside the old
    // sweep. The model is not touched, so its design band stays narrower than the sweep.
    SweepPoint low = a.points.front(), high = a.points.back();
    low.mhz -= by;
    high.mhz += by;
    a.points.insert(a.points.begin(), low);
    a.points.push_back(high);
    return a;
}

// Whether `s` is well-formed as the page uses XML: one root element, every
// tag closed in order, attributes quoted, and '<' and '&' only as markup or
// as the entities the page writes. Returns what is wrong, or "".
std::string xml_fault(const std::string& s) {
    // The names of the elements still open, innermost last: a closing tag must match the last one,
    // and anything left at the end was never closed. XML comments and CDATA are not known here; a
    // page that began to use them would be reported as faulty.
    std::vector<std::string> open;
    int roots = 0;
    std::size_t i = 0;
    if (s.rfind("<?xml", 0) == 0) i = s.find("?>") + 2;
    const std::regex entity("^&(amp|lt|gt|quot|#39);");
    // Looks at each '&' between two positions and wants one of the five entities to begin right
    // there. It serves both the text between tags and the attribute values inside them.
    auto text_ok = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k)
            if (s[k] == '&' && !std::regex_search(s.begin() + static_cast<long>(k), s.end(), entity)) return false;
        return true;
    };
    // Each turn takes the text up to the next '<' and then the tag that follows, leaving i just
    // past its '>'.
    while (i < s.size()) {
        const std::size_t lt = s.find('<', i);
        const std::size_t text_end = lt == std::string::npos ? s.size() : lt;
        if (!text_ok(i, text_end)) return "a bare & in text near " + s.substr(i, 40);
        // XML itself allows a bare '>' in text. The check is stricter, because the page escapes it
        // and an unescaped one shows that a text went round the escaping.
        if (s.substr(i, text_end - i).find('>') != std::string::npos) return "a bare > in text near " + s.substr(i, 40);
        if (lt == std::string::npos) break;
        // Between the prolog and the root, or between two roots, spaces and line breaks alone may
        // stand: the first other character must be the '<' itself.
        if (open.empty() && s.find_first_not_of(" \n", i) < lt) return "text outside the root";
        const std::size_t gt = s.find('>', lt);
        if (gt == std::string::npos) return "a tag not closed";
        std::string tag = s.substr(lt + 1, gt - lt - 1);
        // This catches an unescaped '<' in a text: in "a < b</text>" the tag would seem to run
        // from that '<' to the end of </text>, with a second '<' inside it.
        if (tag.find('<') != std::string::npos) return "a < inside the tag " + tag;
        i = gt + 1;
        if (tag[0] == '/') {
            if (open.empty() || open.back() != tag.substr(1)) return "</" + tag.substr(1) + "> closes nothing open";
            open.pop_back();
            continue;
        }
        // A self-closed element loses its slash before the attributes are checked and is never
        // pushed, since no closing tag will come for it. It still counts as a root when nothing is
        // open.
        const bool empty = tag.back() == '/';
        if (empty) tag.pop_back();
        // A tag without attributes has no space, so the search gives npos and the minimum brings
        // that back to the tag's length.
        const std::size_t name_end = std::min(tag.find_first_of(" \n"), tag.size());
        const std::string name = tag.substr(0, name_end);
        // The attributes: name="value" pairs and nothing else.
        static const std::regex attributes(R"re(^(\s+[A-Za-z_:][-A-Za-z0-9_:.]*="[^"<]*")*\s*$)re");
        const std::string rest = tag.substr(name_end);
        if (!std::regex_match(rest, attributes)) return "bad attributes in <" + tag + ">";
        if (!text_ok(lt, gt)) return "a bare & in <" + tag + ">";
        // An element opened while nothing else is open is a root. Counting them lets the end tell
        // an empty page (0) and two drawings in a row (2) from a proper page (1).
        if (open.empty()) ++roots;
        if (!empty) open.push_back(name);
    }
    if (!open.empty()) return "<" + open.back() + "> never closed";
    if (roots != 1) return std::to_string(roots) + " root elements";
    return "";
}

// The other tests take an empty answer as proof of a good page, so the checker must be shown to
// object. After one good page come a bare &, an unclosed element, an unquoted attribute and a
// second root.
TEST(SvgPage, xml_check_finds_what_it_is_for) {
    EXPECT_EQ(xml_fault("<svg><text x=\"1\">a &amp; b</text></svg>"), "");
    EXPECT_NE(xml_fault("<svg><text x=\"1\">a & b</text></svg>"), "");
    EXPECT_NE(xml_fault("<svg><text x=\"1\">a</svg>"), "");
    EXPECT_NE(xml_fault("<svg><text x=1>a</text></svg>"), "");
    EXPECT_NE(xml_fault("<svg></svg><svg></svg>"), "");
}

TEST(SvgPage, is_well_formed_with_its_text_escaped_full_or_empty) {
    const NecModel free_space = model_of({14, 30});
    const NecModel ground = model_of({50, 54, 10.0});
    // Nothing but the reference SWR is set: no points, checks, patterns or convergence, so each
    // panel has to draw its empty state.
    Analysis empty;
    empty.swr_ref = 200;
    Analysis no_points = analysis_of(free_space, false);
    no_points.points.clear();
    // A single point gives a frequency axis of no width, where scaling by the width would divide
    // by zero. The searches for "nan" and "inf" below are there to catch such a result in the
    // coordinates.
    Analysis one_point = analysis_of(free_space, false);
    one_point.points.resize(1);
    // The models are held by reference, as two of them serve five cases, while each case has its
    // own analysis.
    const struct {
        const char* name;
        const NecModel& m;
        Analysis a;
    } cases[] = {
        {"free space", free_space, analysis_of(free_space, false)},
        {"over ground, many anomalies", ground, analysis_of(ground, true)},
        {"nothing filled", free_space, empty},
        {"no points", free_space, no_points},
        {"one point", free_space, one_point},
    };
    for (const auto& c : cases) {
        const std::string svg = analysis_svg(c.m, c.a);
        EXPECT_EQ(xml_fault(svg), "") << c.name;
        // This is a plain search of the whole page, so a label containing these letters, such as
        // "information", would fail it just as a bad coordinate does.
        EXPECT_EQ(svg.find("nan"), std::string::npos) << c.name;
        EXPECT_EQ(svg.find("inf"), std::string::npos) << c.name;
    }
    const std::string svg = analysis_svg(free_space, analysis_of(free_space, false));
    EXPECT_NE(svg.find("0.90 of R0 &amp; &lt;more&gt;"), std::string::npos);
    EXPECT_NE(svg.find("F/B &lt; 8 dB"), std::string::npos);
}

// The texts of a page as boxes: where each is drawn, as wide as a
// sans-serif face's letters are on average, rotated ones left out.
struct TextBox {
    double x0, x1, y0, y1;
    std::string text;
};

// The pattern wants x and y as a text's first attributes, in that order, and the text on one line.
// Texts written in another way would be passed over in silence, so the caller first asks for more
// than 50 boxes.
std::vector<TextBox> text_boxes(const std::string& svg) {
    std::vector<TextBox> boxes;
    static const std::regex element(R"re(<text x="([-0-9.]+)" y="([-0-9.]+)"([^>]*)>(.*?)</text>)re");
    static const std::regex size(R"re(font-size="([0-9.]+)")re");
    static const std::regex markup("<[^>]*>");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element); it != std::sregex_iterator(); ++it) {
        const std::smatch& e = *it;
        const std::string attrs = e[3];
        if (attrs.find("rotate") != std::string::npos) continue;
        std::smatch sm;
        // Where the element names no size of its own, 16 px is taken, the usual default of
        // browsers.
        const double font = std::regex_search(attrs, sm, size) ? std::stod(sm[1]) : 16;
        // Tags inside the text, such as tspan, take no room on the page. Each entity is then
        // replaced by one '?', because "&amp;" is drawn as one character and not five.
        std::string text = std::regex_replace(std::string(e[4]), markup, "");
        for (const char* entity : {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"})
            for (std::size_t at; (at = text.find(entity)) != std::string::npos;)
                text.replace(at, std::string(entity).size(), "?");
        double chars = 0;
        // UTF-8 continuation bytes are passed over, so the degree sign, two bytes long, counts as
        // one character.
        for (unsigned char c : text) chars += (c & 0xC0) != 0x80 ? 1 : 0;
        // Ten characters at 16 px come to 83.2 px. The width is an estimate that needs no font, so
        // the test gives the same answer on any machine.
        const double w = chars * font * 0.52;
        double x = std::stod(e[1]);
        // x is the text's start, middle or end depending on its anchor; the box is moved left by
        // half its width or by all of it to give the left edge.
        if (attrs.find("text-anchor=\"middle\"") != std::string::npos) x -= w / 2;
        if (attrs.find("text-anchor=\"end\"") != std::string::npos) x -= w;
        const double y = std::stod(e[2]);
        // y is the baseline: a text of 10 px at y 100 takes up 92.8 to 102, most of it above the
        // line and a little below for descenders.
        boxes.push_back({x, x + w, y - 0.72 * font, y + 0.2 * font, text});
    }
    return boxes;
}

TEST(SvgPage, no_text_runs_into_another_on_the_bands_builders_use) {
    // The mix changes what crowds the page: wide and narrow bands, the extra patterns over ground,
    // long lists of anomalies, a feeder wide enough to be drawn to scale, an uncrossed feeder, and
    // a sweep that brings in the marks of the design band's edges.
    const Fixture designs[] = {
        {14, 30},
        {3.5f, 30},
        {3.5f, 30, 15.0, true},
        {50, 54},
        {50, 54, 10.0},
        {420, 450},
        {420, 450, 5.0, true},
        {144, 148, std::nullopt, false, true, 0.95f, 0.07f, 0.236f},
        {14, 30, std::nullopt, true, false},
        {.f_low = 14, .f_high = 30, .sweep_beyond = 3},
    };
    for (const Fixture& f : designs) {
        const NecModel m = model_of(f);
        const std::string svg = analysis_svg(m, widened(analysis_of(m, f.many_anomalies), f.sweep_beyond));
        const std::vector<TextBox> boxes = text_boxes(svg);
        ASSERT_GT(boxes.size(), 50u);
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                const TextBox &a = boxes[i], &b = boxes[j];
                // The comparisons are strict, so boxes that just touch do not overlap. Two boxes
                // collide when they share both some width and some height.
                const bool overlap = a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
                EXPECT_FALSE(overlap) << f.f_low << " to " << f.f_high << " MHz" << (f.height ? " over ground" : "")
                                      << ": \"" << a.text << "\" and \"" << b.text << "\"";
            }
        // And all of it on the page.
        static const std::regex page(R"re(<svg [^>]*width="([0-9.]+)" height="([0-9.]+)")re");
        std::smatch sm;
        ASSERT_TRUE(std::regex_search(svg, sm, page));
        for (const TextBox& b : boxes) {
            EXPECT_GE(b.x0, 0) << b.text;
            EXPECT_LE(b.x1, std::stod(sm[1])) << b.text;
            EXPECT_LE(b.y1, std::stod(sm[2])) << b.text;
        }
    }
}

TEST(SvgPage, shows_every_check_with_the_text_reports_level_words) {
    const NecModel m = model_of({14, 30});
    const Analysis a = analysis_of(m, false);
    const std::string svg = analysis_svg(m, a);
    const struct {
        CheckLevel level;
        const char* word;
    } words[] = {
        {CheckLevel::ok, "ok"}, {CheckLevel::note, "note"}, {CheckLevel::warn, "WARN"}, {CheckLevel::fail, "FAIL"}};
    // The words are spelled out here instead of being taken from level_word, so a change to that
    // function shows up as a failure.
    for (const auto& w : words) EXPECT_EQ(svg::level_word(w.level), w.word);
    for (const Check& c : a.checks) {
        EXPECT_NE(svg.find(">" + svg::level_word(c.level) + "</text>"), std::string::npos) << c.name;
        EXPECT_NE(svg.find(c.name + ": "), std::string::npos) << c.name;
    }
    // The long text wrapped, not lost: its last words are on the page.
    EXPECT_NE(svg.find("its figures move with it"), std::string::npos);
    // The detail's '<' is looked for in its escaped form, since that is how it stands in the
    // page's source.
    EXPECT_NE(svg.find("14.000 MHz: F/B &lt; 8 dB"), std::string::npos) << "a detail under its check";
    EXPECT_NE(svg.find(">1 FAIL</tspan>"), std::string::npos) << "the count of each level";

    // Many details are cut short, saying how many are left out.
    const std::string many = analysis_svg(m, analysis_of(m, true));
    // Of the 40 details six are drawn, which leaves 34 to be counted in the closing line. The
    // last, at 53.000 MHz, must therefore be missing.
    EXPECT_NE(many.find("and 34 more (in the text report)"), std::string::npos);
    EXPECT_EQ(many.find("53.000 MHz: F/B"), std::string::npos);

    Analysis none = a;
    none.checks.clear();
    EXPECT_NE(analysis_svg(m, none).find("none made in this analysis"), std::string::npos);
}

// The y coordinates of the first polyline of a drawing.
std::vector<double> polyline_ys(const std::string& svg) {
    std::vector<double> ys;
    // The search for the points starts at the first polyline, so the points of an earlier shape
    // are not taken by mistake. The 8 is the length of the opening points=" that is stepped over.
    const std::size_t at = svg.find("points=\"", svg.find("<polyline"));
    std::string points = svg.substr(at + 8, svg.find('"', at + 8) - at - 8);
    static const std::regex pair(R"([-0-9.]+,([-0-9.]+))");
    for (auto it = std::sregex_iterator(points.begin(), points.end(), pair); it != std::sregex_iterator(); ++it)
        ys.push_back(std::stod((*it)[1]));
    return ys;
}

TEST(SvgPlots, gain_and_front_to_back_each_fill_an_axis_of_their_own) {
    // 5 to 8 dBi and 12 to 30 dB: on one 0 to 50 dB axis the gain would look flat.
    std::vector<SweepPoint> pts;
    // The gain rises while the F/B falls, each in a straight line. SVG's y grows downwards, so the
    // tests below use the spread of the y values and not their direction.
    for (int i = 0; i <= 20; ++i) {
        SweepPoint p;
        p.mhz = 14 + 0.8 * i;
        p.gain_dbi = 5 + 3.0 * i / 20;
        p.fb_db = 30 - 18.0 * i / 20;
        pts.push_back(p);
    }
    const svg::Box box{80, 100, 560, 210};
    for (const auto& [name, drawn] : {std::pair{"gain", svg::gain_plot(pts, box)}, {"F/B", svg::fb_plot(pts, box)}}) {
        const std::vector<double> ys = polyline_ys(drawn);
        ASSERT_EQ(ys.size(), pts.size()) << name;
        const auto [lo, hi] = std::minmax_element(ys.begin(), ys.end());
        // Half of the 210 px is 105 px. On a shared axis of 0 to 50 dB the gain's 3 dB would cover
        // just 12.6 px and fail.
        EXPECT_GT(*hi - *lo, 0.5 * box.h) << name << " spans at least half its plot";
        EXPECT_GE(*lo, box.y) << name;
        EXPECT_LE(*hi, box.bottom()) << name;
    }
    EXPECT_NE(svg::gain_plot(pts, box).find(">dBi</text>"), std::string::npos);
    EXPECT_NE(svg::fb_plot(pts, box).find(">dB</text>"), std::string::npos);
}

// A point with the frequency and SWR set and the rest at its defaults, for the drawings that
// depend on these two.
SweepPoint swr_point(double mhz, double swr) {
    SweepPoint p;
    p.mhz = mhz;
    p.swr = swr;
    return p;
}

TEST(SvgPlots, a_sweep_beyond_the_design_band_marks_the_bands_edges) {
    const NecModel m = model_of({14, 30});
    const std::string wide = analysis_svg(m, widened(analysis_of(m, false), 4));
    // Two edges on each of four plots make 8 lines, while the label stands once on each plot. A
    // sweep that ends with the design band needs no edges, hence the count of 0 further down.
    EXPECT_EQ(occurrences(wide, "class=\"design-band\""), 8) << "both edges on each of the four plots";
    EXPECT_EQ(occurrences(wide, ">design band</text>"), 4);
    EXPECT_EQ(occurrences(analysis_svg(m, analysis_of(m, false)), "class=\"design-band\""), 0);
    // 10 to 34 MHz across 400 px: the band's edges at 66.67 and 333.33 px.
    std::vector<SweepPoint> pts = {swr_point(10, 1.5), swr_point(34, 1.5)};
    // The sweep is 24 MHz wide, so 14 MHz lies at 4/24 of 400 px, or 66.67, and 30 MHz at 20/24,
    // or 333.33.
    const std::string drawn = svg::design_band_marks(pts, 14, 30, svg::Box{0, 0, 400, 100});
    EXPECT_NE(drawn.find("<line x1=\"66.67\""), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("<line x1=\"333.33\""), std::string::npos) << drawn;
}

TEST(SvgPlots, the_swr_band_runs_between_the_interpolated_crossings_of_2) {
    // An SWR of exactly 2 counts as within, and an infinite one must not upset the result. In the
    // last case 1.5 to 3.5 passes 2 after a quarter of the step, at 15.25; the way back passes it
    // after three quarters, at 16.75; and 1.5 to 2.5 passes it halfway, at 17.5.
    const struct {
        const char* name;
        std::vector<SweepPoint> pts;
        std::vector<std::pair<double, double>> band;
    } cases[] = {
        {"all within", {swr_point(14, 1.2), swr_point(15, 1.8), swr_point(16, 2.0)}, {{14, 16}}},
        {"none", {swr_point(14, 2.5), swr_point(15, 3), swr_point(16, INFINITY)}, {}},
        {"in from 3 to 1 at 14.5", {swr_point(14, 3), swr_point(15, 1), swr_point(16, 1.5)}, {{14.5, 16}}},
        {"out at a quarter",
         {swr_point(14, 1), swr_point(15, 1.5), swr_point(16, 3.5), swr_point(17, 1.5), swr_point(18, 2.5)},
         {{14, 15.25}, {16.75, 17.5}}},
    };
    for (const auto& c : cases) {
        const auto band = svg::swr_within_two(c.pts);
        ASSERT_EQ(band.size(), c.band.size()) << c.name;
        for (std::size_t k = 0; k < band.size(); ++k) {
            EXPECT_NEAR(band[k].first, c.band[k].first, 1e-9) << c.name;
            EXPECT_NEAR(band[k].second, c.band[k].second, 1e-9) << c.name;
        }
    }
    // Drawn as shaded stretches of the plot, in the MHz of the crossings.
    const svg::Box box{100, 50, 400, 200};
    // The sweep of 14 to 18 MHz takes 400 px, or 100 px a MHz, so the first stretch of 1.25 MHz
    // starts at the box's left edge, x 100, and is 125 px wide. The cases are picked by index, so
    // a new one belongs at the end of the list.
    const std::string drawn = svg::swr_plot(cases[3].pts, 200, box);
    EXPECT_EQ(occurrences(drawn, "class=\"swr-band\""), 2);
    EXPECT_NE(drawn.find("<rect x=\"100.00\" y=\"50.00\" width=\"125.00\" height=\"200.00\" class=\"swr-band\""),
              std::string::npos)
        << drawn;
    EXPECT_NE(svg::swr_plot(cases[1].pts, 200, box).find("SWR above 2 everywhere"), std::string::npos);
}

TEST(SvgPlots, refined_points_and_anomalies_are_marked_on_their_curves) {
    const NecModel m = model_of({14, 30});
    Analysis a = analysis_of(m, false);
    int refined = 0;
    for (const SweepPoint& p : a.points) refined += p.refined ? 1 : 0;
    ASSERT_EQ(refined, 4);
    // Four points are marked with five anomalies: point 2 concerns the gain, points 5, 7 and 8 the
    // F/B, and point 7 the SWR too. That gives the circle counts of 1, 1 and 3, while the legend
    // counts the four frequencies.
    a.points[2].anomalies = {"gain dip"};
    a.points[5].anomalies = {"F/B < 8 dB"};
    a.points[7].anomalies = {"SWR spike", "F/B < 8 dB"};
    a.points[8].anomalies = {"F/B < 8 dB"};
    const svg::Box box{80, 100, 560, 210};
    // One mark per refined point on each curve: SWR, R and X, gain, F/B.
    EXPECT_EQ(occurrences(svg::swr_plot(a.points, 200, box), "class=\"refined\""), refined);
    // R and X are two curves in one plot, so each refined point is marked twice.
    EXPECT_EQ(occurrences(svg::impedance_plot(a.points, 200, box), "class=\"refined\""), 2 * refined);
    EXPECT_EQ(occurrences(svg::gain_plot(a.points, box), "class=\"refined\""), refined);
    EXPECT_EQ(occurrences(svg::fb_plot(a.points, box), "class=\"refined\""), refined);
    // Each anomaly circled on the curve it concerns.
    EXPECT_EQ(occurrences(svg::swr_plot(a.points, 200, box), "class=\"anomaly\""), 1);
    EXPECT_EQ(occurrences(svg::gain_plot(a.points, box), "class=\"anomaly\""), 1);
    EXPECT_EQ(occurrences(svg::fb_plot(a.points, box), "class=\"anomaly\""), 3);
    EXPECT_NE(svg::fb_plot(a.points, box).find("anomaly (4 frequencies)"), std::string::npos);
    // Along the top, one strip for each run of anomalous points: 2, 5, and 7 with 8.
    EXPECT_EQ(occurrences(svg::gain_plot(a.points, box), "class=\"anomaly-strip\""), 3);

    // A sweep of 100000 points, every one refined and anomalous, draws marks
    // a pixel and a half apart at most, not one on top of another.
    std::vector<SweepPoint> dense;
    // Some 179 points fall on each pixel of the 560. Marks 1.5 px apart come to about 370, well
    // inside the limits of 100 and 1000 below. The F/B stays between 3 and 5 dB, and the single
    // unbroken run of anomalies must give one strip.
    for (int i = 0; i < 100000; ++i) {
        SweepPoint p;
        p.mhz = 14 + 16.0 * i / 99999;
        p.fb_db = 4 + std::sin(i / 5000.0);
        p.refined = true;
        p.anomalies = {"F/B < 8 dB"};
        dense.push_back(p);
    }
    const std::string drawn = svg::fb_plot(dense, box);
    EXPECT_GT(occurrences(drawn, "class=\"refined\""), 100);
    EXPECT_LT(occurrences(drawn, "class=\"refined\""), 1000);
    EXPECT_LT(occurrences(drawn, "class=\"anomaly\""), 1000);
    EXPECT_EQ(occurrences(drawn, "class=\"anomaly-strip\""), 1);
}

TEST(SvgPatterns, azimuth_forward_to_the_right_elevation_with_its_take_off_angle) {
    const svg::Box box{20, 100, 340, 680};
    // The highest peak of the three cuts, 7.5 dBi, sets the outer ring, so the 14 MHz cut with its
    // 7 dBi stops 0.5 dB short of it.
    const svg::Drawn az = svg::pattern_plot({azimuth_cut(14, 7), azimuth_cut(22, 7.5), azimuth_cut(30, 6)}, false, box);
    EXPECT_EQ(occurrences(az.svg, "class=\"pattern\""), 3);
    EXPECT_NE(az.svg.find("22.000 MHz: 7.50 dBi"), std::string::npos);
    EXPECT_NE(az.svg.find("outer ring 7.50 dBi"), std::string::npos);
    // The 14 MHz lobe's tip (phi 0, the first point) is the rightmost point
    // drawn, 0.5 dB inside the outer ring of a 30 dB scale.
    const std::size_t at = az.svg.find("points=\"", az.svg.find("class=\"pattern\""));
    // The pattern is centred in the box with 36 px left outside the ring on each side: the radius
    // is 134 px and the tip falls at x 321.77. The 36 must agree with the margin that pattern_plot
    // leaves.
    const double radius = box.w / 2 - 36;
    EXPECT_NEAR(std::stod(az.svg.substr(at + 8)), box.x + box.w / 2 + radius * (1 - 0.5 / 30), 0.01);
    EXPECT_LE(az.height, box.h);
    // The cut (0 to 355 degrees) is drawn round, back to its first point.
    const std::string points = az.svg.substr(at + 8, az.svg.find('"', at + 8) - at - 8);
    const std::string first = points.substr(0, points.find(' '));
    // The list of points ends with a space, so the tail compared is the first point and that
    // space.
    EXPECT_EQ(points.substr(points.size() - first.size() - 1), first + " ");

    // The ring and the legend take each cut's own peak and take-off angle, so two different cuts
    // show that the figures are not mixed up.
    const svg::Drawn el = svg::pattern_plot({elevation_cut(50, 11, 12), elevation_cut(54, 11.5, 9)}, true, box);
    EXPECT_NE(el.svg.find("50.000 MHz: 11.00 dBi, take-off 12\u00b0"), std::string::npos) << el.svg;
    EXPECT_NE(el.svg.find("54.000 MHz: 11.50 dBi, take-off 9\u00b0"), std::string::npos);
    EXPECT_NE(el.svg.find("backward"), std::string::npos);

    const svg::Drawn none = svg::pattern_plot({}, true, box);
    EXPECT_NE(none.svg.find("no pattern data"), std::string::npos);
    EXPECT_EQ(none.svg.find("class=\"pattern\""), std::string::npos);

    // The page draws the azimuth cuts in free space and both kinds over ground.
    const NecModel ground = model_of({50, 54, 10.0});
    const std::string page = analysis_svg(ground, analysis_of(ground, false));
    EXPECT_EQ(occurrences(page, "class=\"pattern\""), 6);
    EXPECT_NE(page.find("take-off 12\u00b0"), std::string::npos);
    EXPECT_NE(page.find("Elevation pattern"), std::string::npos);
    const NecModel free_space = model_of({14, 30});
    Analysis bare = analysis_of(free_space, false);
    // The page must say that there are no patterns instead of leaving the panel blank, as the plot
    // does when given no cuts above.
    bare.patterns.clear();
    EXPECT_NE(analysis_svg(free_space, bare).find("no pattern data"), std::string::npos);
}

// Rounds to one decimal as the page does, so the figures can be compared as text.
std::string mm(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f mm", v);
    return b;
}

TEST(SvgArray, the_boom_figures_in_the_cut_lists_words_and_the_span_never_called_boom) {
    // The spans differ greatly, from several metres at 14-30 MHz to about a tenth of a metre at
    // 420-450 MHz, so the wording is checked on short and long arrays.
    for (const Fixture& f : {Fixture{14, 30}, Fixture{50, 54}, Fixture{420, 450}}) {
        const NecModel m = model_of(f);
        const BoomFigures b = boom_figures(m.design);
        const std::string page = analysis_svg(m, analysis_of(m, false));
        EXPECT_NE(page.find("element span " + mm(b.span_mm)), std::string::npos) << f.f_low;
        EXPECT_NE(page.find("boom (recommended) " + mm(b.recommended_mm) + " (the span and " + mm(b.stub_room_mm)),
                  std::string::npos)
            << f.f_low;
        // The apostrophe is searched for as &#39; because the page escapes it like the other
        // special characters.
        EXPECT_NE(page.find("boom length (design) " + mm(b.design_mm) + " (the dialog&#39;s figure)"),
                  std::string::npos)
            << f.f_low;
        // A bare "boom" followed by the span would lead a builder to cut the boom without the room
        // for the stub, so that wording must not appear.
        EXPECT_EQ(page.find("boom " + mm(b.span_mm)), std::string::npos) << f.f_low;
        EXPECT_EQ(occurrences(page, "class=\"element\""), static_cast<int>(m.elements.size())) << f.f_low;
        // Two feeder wires between each pair of elements.
        EXPECT_EQ(occurrences(page, "class=\"feeder\""), 2 * static_cast<int>(m.elements.size() - 1)) << f.f_low;
    }
}

TEST(SvgArray, the_feeder_drawn_to_scale_or_said_not_to_be_and_touching_wires_said) {
    // The drawing has to give up its scale at both extremes: a gap too small to be seen beside a
    // long span, and one far larger than the whole array. The third design lies between the two
    // and is drawn true.
    const struct {
        const char* name;
        Fixture f;
        const char* says;
    } cases[] = {
        {"a few millimetres on a 6 m span", {14, 30}, "apart centre to centre, drawn apart, not to scale"},
        {"4.3 m on a 96 mm span", {420, 450}, "4331.5 mm apart centre to centre, drawn apart, not to scale"},
        {"226 mm on a 1 m element", {144, 148, std::nullopt, false, true, 0.95f, 0.07f, 0.236f}, "drawn to scale"},
    };
    for (const auto& c : cases) {
        const NecModel m = model_of(c.f);
        const std::string page = analysis_svg(m, analysis_of(m, false));
        EXPECT_NE(page.find(c.says), std::string::npos) << c.name;
        EXPECT_NE(page.find("Feeder cross-section"), std::string::npos) << c.name;
        EXPECT_EQ(page.find("no gap"), std::string::npos) << c.name;
    }
    // 0.1 in apart, 0.125 in wires: they overlap, and the section says so.
    Fixture touching{14, 30};
    // 0.1 in is 2.54 mm, shown as 2.5 mm, while the wires are 3.175 mm thick, so they run into
    // each other by about 0.6 mm.
    touching.feeder_spacing = 0.1f;
    const NecModel m = model_of(touching);
    const std::string page = analysis_svg(m, analysis_of(m, false));
    EXPECT_NE(page.find("no gap: the wires overlap"), std::string::npos);
    EXPECT_NE(page.find("2.5 mm centre to centre"), std::string::npos);
}

TEST(SvgPage, lists_the_designs_inputs_and_the_models_figures) {
    // The inputs differ from those of the other fixtures, so a page that showed fixed values would
    // be found out. Alpha is given in place of sigma, and the page must name it as the input and
    // add the sigma that follows from it.
    DesignRequest r;
    r.f_low = 50;
    r.f_high = 54;
    r.alpha_degrees = 12;
    r.r0 = 150;
    r.feeder_vf = 0.8f;
    ModelOptions o;
    o.height_m = 10;
    o.stub = false;
    const NecModel m = build_nec_model(compute_model_design(r), o, LPDA_VERSION);
    const std::string page = analysis_svg(m, analysis_of(m, false));
    // The '>' and '<' around a phrase tie it to the start or end of an element's text, so ">150
    // ohm<" is not met by a longer phrase that merely contains it. The convergence figures are
    // those analysis_of puts in, at the band's centre of 52 MHz.
    for (const char* shown :
         {">50 to 54 MHz<", ">Tau, alpha<", ">0.9, 12\u00b0 (sigma ", ">150 ohm<", ">none<",
          ">10 m over average ground<", "0.125 in (3.17 mm) diameter", ", velocity factor 0.8<",
          "twice the segments at 52.000 MHz: R moves 6.50 %", "0.31 dB<", "lpda-model " LPDA_VERSION})
        EXPECT_NE(page.find(shown), std::string::npos) << shown;
    Analysis unconverged = analysis_of(m, false);
    // Convergence is optional: without it the page says that the check was not run, instead of
    // showing zeros that would look like a perfect result.
    unconverged.convergence.reset();
    EXPECT_NE(analysis_svg(m, unconverged).find(">not run<"), std::string::npos);
}

}  // namespace
}  // namespace lpda::model
