// The search's page: two plots drawn here, the analysis page nested below.
#include "model/search/search_svg.h"

#include <algorithm>
#include <cstdio>

#include "model/report/svg_report.h"
#include "model/search/candidate.h"
#include "model/search/evaluator.h"
#include "model/state/state_folder.h"

namespace lpda::model {

namespace {

// Draws the search as one SVG page held in a string: progress at the left, the Pareto front at the
// right if there is one, and the analysis page of the shown design nested below. Axes turns
// figures into page coordinates, and frame uses it to draw the box, labels and ticks. A plot's
// ranges must be settled before anything is drawn in it, and the outer tag is written last, since
// its height depends on the nested page.
constexpr double page_w = 1340, plot_w = 560, plot_h = 240, top = 60;

std::string n(double v) {
    char t[32];
    std::snprintf(t, sizeof t, "%.1f", v);
    return t;
}

struct Axes {
    double x0, y0, w, h, xmin, xmax, ymin, ymax;
    // A range of no width maps to the middle, which avoids a division by zero. With x0 76, w 560
    // and a range of 0 to 1200, the value 300 lands at 76 + 0.25 * 560 = 216.
    double x(double v) const { return x0 + (xmax > xmin ? (v - xmin) / (xmax - xmin) : 0.5) * w; }
    // Turned over because y grows downwards in SVG: ymin lies on the lower edge of the box, ymax
    // on the upper.
    double y(double v) const { return y0 + h - (ymax > ymin ? (v - ymin) / (ymax - ymin) : 0.5) * h; }
};

std::string frame(const Axes& a, const std::string& title, const std::string& xlabel, const std::string& ylabel) {
    std::string s = "<rect x=\"" + n(a.x0) + "\" y=\"" + n(a.y0) + "\" width=\"" + n(a.w) + "\" height=\"" + n(a.h) +
                    "\" fill=\"none\" stroke=\"#444\"/>\n";
    s += "<text x=\"" + n(a.x0) + "\" y=\"" + n(a.y0 - 10) + "\" font-size=\"15\" font-weight=\"bold\">" + title +
         "</text>\n";
    s += "<text x=\"" + n(a.x0 + a.w / 2) + "\" y=\"" + n(a.y0 + a.h + 34) +
         "\" font-size=\"12\" text-anchor=\"middle\">" + xlabel + "</text>\n";
    s += "<text x=\"" + n(a.x0 - 48) + "\" y=\"" + n(a.y0 + a.h / 2) + "\" font-size=\"12\" text-anchor=\"middle\" " +
         "transform=\"rotate(-90 " + n(a.x0 - 48) + " " + n(a.y0 + a.h / 2) + ")\">" + ylabel + "</text>\n";
    for (int k = 0; k <= 4; ++k) {
        const double xv = a.xmin + (a.xmax - a.xmin) * k / 4, yv = a.ymin + (a.ymax - a.ymin) * k / 4;
        s += "<text x=\"" + n(a.x(xv)) + "\" y=\"" + n(a.y0 + a.h + 16) +
             "\" font-size=\"11\" text-anchor=\"middle\">" + trimmed(xv, 2) + "</text>\n";
        s += "<text x=\"" + n(a.x0 - 6) + "\" y=\"" + n(a.y(yv) + 4) + "\" font-size=\"11\" text-anchor=\"end\">" +
             trimmed(yv, 2) + "</text>\n";
    }
    return s;
}

}  // namespace

std::string search_svg(const SearchSettings& s, const SearchResult& r) {
    std::string body;
    // Progress: the goal figure of every modelled evaluation, and the best
    // so far among those that meet the limits.
    std::vector<std::pair<double, double>> dots, best_line;
    // Judged on the evaluations' own figures, so it may differ from r.best, which points into the
    // dense checks.
    std::optional<double> best;
    for (std::size_t k = 0; k < r.evaluations.size(); ++k) {
        const Figures& f = r.evaluations[k].figures;
        // A skipped evaluation still uses up its number, so a dot's x agrees with the first column
        // of search_csv.
        if (!f.modelled) continue;
        const double v = s.goal == Goal::swr ? f.worst_swr : f.least_gain_dbi;
        dots.emplace_back(static_cast<double>(k + 1), v);
        if (meets_limits(s, f) && (!best || (s.goal == Goal::swr ? v < *best : v > *best))) best = v;
        // The line starts at the first evaluation that meets the limits and then repeats the best:
        // SWRs of 2.5, 3.0 and 2.1, all within the limits, give 2.5, 2.5, 2.1.
        if (best) best_line.emplace_back(static_cast<double>(k + 1), *best);
    }
    Axes a{76, top, plot_w, plot_h, 0, static_cast<double>(std::max<std::size_t>(1, r.evaluations.size())), 0, 1};
    if (!dots.empty()) {
        a.ymin = a.ymax = dots.front().second;
        for (const auto& d : dots) {
            a.ymin = std::min(a.ymin, d.second);
            a.ymax = std::max(a.ymax, d.second);
        }
        // Keeps a few very high SWRs from flattening the rest of the plot. From 1.4 to 35 the top
        // becomes 4; from 5 to 35 it becomes 5.5, as 4 would lie below the least value.
        if (s.goal == Goal::swr) a.ymax = std::min(a.ymax, std::max(a.ymin + 0.5, 4.0));
    }
    body += frame(a, "Search progress", "evaluation", s.goal == Goal::swr ? "worst SWR" : "least gain, dBi");
    for (const auto& d : dots)
        if (d.second <= a.ymax)
            body += "<circle cx=\"" + n(a.x(d.first)) + "\" cy=\"" + n(a.y(d.second)) + "\" r=\"2\" fill=\"#9ab\"/>\n";
    if (!best_line.empty()) {
        body += "<polyline fill=\"none\" stroke=\"#c22\" stroke-width=\"2\" points=\"";
        for (const auto& p : best_line) body += n(a.x(p.first)) + "," + n(a.y(p.second)) + " ";
        body += "\"/>\n<text x=\"" + n(a.x0 + a.w - 4) + "\" y=\"" + n(a.y0 + 16) +
                "\" font-size=\"12\" text-anchor=\"end\" fill=\"#c22\">best that meets the limits</text>\n";
    }
    if (!r.front.empty()) {
        // The ranges start inverted so that the first point of the front sets both ends.
        Axes b{756, top, plot_w, plot_h, 1e9, -1e9, 1e9, -1e9};
        for (std::size_t k : r.front) {
            const Figures& f = r.checked[k].figures;
            b.xmin = std::min(b.xmin, f.worst_swr);
            b.xmax = std::max(b.xmax, f.worst_swr);
            b.ymin = std::min(b.ymin, f.least_gain_dbi);
            b.ymax = std::max(b.ymax, f.least_gain_dbi);
        }
        body += frame(b, "Pareto front (refined check; label: span, m)", "worst SWR", "least gain, dBi");
        for (std::size_t k : r.front) {
            const Figures& f = r.checked[k].figures;
            body += "<circle cx=\"" + n(b.x(f.worst_swr)) + "\" cy=\"" + n(b.y(f.least_gain_dbi)) +
                    "\" r=\"4\" fill=\"#27a\"/><text x=\"" + n(b.x(f.worst_swr) + 6) + "\" y=\"" +
                    n(b.y(f.least_gain_dbi) - 4) + "\" font-size=\"10\">" + trimmed(f.span_mm / 1000, 2) + "</text>\n";
        }
    }
    double y = top + plot_h + 60;
    std::string page;
    if (!r.checked.empty()) {
        const DenseCheck& shown = r.checked[r.best ? *r.best : r.closest];
        // checked keeps only the figures, while the nested page needs the model and its whole
        // analysis, so the design is built and analysed again.
        const BuiltCandidate built = build_candidate(s, shown.candidate, s.space.model.points);
        if (built.model) {
            StateFolder none("", "", "search", {});
            const Runner unused;
            Evaluator ev(s, unused, none);
            const Analysis an = ev.dense_analysis(*built.model);
            page = analysis_svg(*built.model, an);
            const std::size_t open = page.find("<svg");
            // Drops whatever comes before the root tag, as an XML declaration is not allowed
            // inside a document.
            page = page.substr(open);
            // 4 is the length of "<svg", so the attributes go straight after the tag's name. y is
            // the top of the nested page here and must be used before that page's height is added
            // to it.
            page.insert(4, " x=\"0\" y=\"" + n(y) + "\"");
            // Takes the first height in the text, so the root tag must carry one ahead of any
            // other element. The 8 skips the attribute's name, equals sign and opening quote, and
            // stod stops at the closing one: a height of 900 takes y from 360 to 1260.
            const std::size_t h = page.find("height=\"");
            y += std::stod(page.substr(h + 8));
        }
    }
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      n(page_w) + "\" height=\"" + n(y) + "\" font-family=\"sans-serif\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += "<text x=\"24\" y=\"28\" font-size=\"18\" font-weight=\"bold\">lpda-model optimise: " +
           trimmed(s.space.base.f_low, 3) + " to " + trimmed(s.space.base.f_high, 3) + " MHz, " +
           std::to_string(r.evaluations.size()) + " evaluations, seed " + std::to_string(s.seed) + "</text>\n";
    return svg + body + page + "</svg>\n";
}

}  // namespace lpda::model
