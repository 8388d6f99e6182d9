// The search's report, its CSV of every evaluation and its front.
#include <cstdio>

#include "model/search/candidate.h"
#include "model/search/robust.h"
#include "model/search/search.h"

#include "model/analysis/fixed.h"

namespace lpda::model {

namespace {

// Turns a finished search into text: the report for standard output, a CSV of the evaluations and
// a CSV of the front. The three public functions only read the settings and the result and return
// a string, so they can be called in any order. The report and the front reach their designs
// through indices into `checked`. The helpers word the limits, the design and the errors; `cell`
// pads on the left and leaves text wider than its column whole.
std::string cell(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Only the limits that are set are named, and the rule on checks closes the list in every case.
// With max_elements 12 alone and the gain goal it reads "elements <= 12, worst SWR <= 2, no check
// FAILs".
std::string limits_text(const SearchSettings& s) {
    std::string t;
    auto add = [&](const std::string& part) { t += (t.empty() ? "" : ", ") + part; };
    if (s.limits.max_span_mm) add("element span <= " + trimmed(*s.limits.max_span_mm, 1) + " mm");
    if (s.limits.max_elements) add("elements <= " + std::to_string(*s.limits.max_elements));
    if (s.limits.min_gain_dbi) add("least gain >= " + trimmed(*s.limits.min_gain_dbi, 2) + " dBi");
    if (s.limits.min_fb_db) add("least F/B >= " + trimmed(*s.limits.min_fb_db, 2) + " dB");
    if (s.limits.max_swr) add("worst SWR <= " + trimmed(*s.limits.max_swr, 3));
    else if (s.goal == Goal::gain) add("worst SWR <= 2");
    add("no check FAILs");
    return t;
}

std::string candidate_text(const SearchSettings& s, const Candidate& c) {
    std::string t = "design band " + c.design_low + " to " + c.design_high + " MHz, TAU " + c.tau;
    if (s.space.base.alpha_degrees && c.sigma.empty()) t += "";
    t += ", SIGMA " + c.sigma + ", R0 " + c.r0 + " ohm";
    if (!c.stub_mm.empty()) t += ", stub " + c.stub_mm + " mm";
    return t;
}

// The errors are held in metres and shown in millimetres, so 0.0005 reads as 0.50 mm. An error of
// zero is left out; with all four at zero the text is empty.
std::string errors_text(const ToleranceErrors& e) {
    std::string t;
    auto add = [&](const char* name, double metres) {
        if (metres > 0) t += (t.empty() ? "" : ", ") + std::string(name) + " +-" + fixed(metres * 1000, 2) + " mm";
    };
    add("length", e.length_m);
    add("position", e.position_m);
    add("diameter", e.diameter_m);
    add("spacing", e.spacing_m);
    return t;
}

// A free text in one CSV field: no commas, quotes or line breaks.
std::string csv_safe(std::string text) {
    for (char& c : text)
        if (c == ',' || c == '"' || c == '\n') c = ';';
    return text;
}

}  // namespace

std::string search_report(const SearchSettings& s, const SearchResult& r) {
    std::string t;
    t += "lpda-model optimise: " + trimmed(s.space.base.f_low, 3) + " to " + trimmed(s.space.base.f_high, 3) +
         " MHz, goal: " + (s.goal == Goal::swr ? "the least worst SWR" : "the greatest least gain") + "; SWR against " +
         trimmed(s.swr_ref, 1) + " ohm\n";
    t += "Limits: " + limits_text(s) + "\n";
    // For SWR the high values are the bad ones, for gain and F/B the low ones, so the percentiles
    // mirror each other: 95 for SWR goes with 100 - 95 = 5 for the other two.
    if (s.robust)
        t += "Robust: every design judged over " + std::to_string(s.robust->trials) +
             " trials of the builder's errors (" + errors_text(s.robust->errors) + "): worst SWR at the " +
             trimmed(s.robust->percentile, 1) + "th percentile, least gain and F/B at the " +
             trimmed(100 - s.robust->percentile, 1) + "th\n";
    t += "Search: " + std::to_string(r.evaluations.size()) + " evaluations, " + std::to_string(r.generations) +
         " generations, seed " + std::to_string(s.seed) +
         "; dense checks (the sweep refined where its curves turn): " + std::to_string(r.checked.size()) + "\n\n";
    // Must come before any index into checked: with nothing checked, closest is still 0 and would
    // read past the end.
    if (r.checked.empty()) {
        t += "No design in the ranges could be modelled.\n";
        return t;
    }
    const DenseCheck& shown = r.checked[r.best ? *r.best : r.closest];
    t += std::string(r.best ? "Best design" : "No design meets the limits; the closest") + ": " +
         candidate_text(s, shown.candidate) + "\n\n";
    const std::size_t w = 16;
    t += cell("", 22) + cell("formula", w) + cell(r.best ? "best" : "closest", w) + "\n";
    // Names are padded on the right, values on the left. The size test guards an unsigned
    // subtraction: for a name of 25 characters, 22 - 25 would wrap to a huge count of spaces.
    auto row = [&](const std::string& name, const std::string& a, const std::string& b) {
        t += name + std::string(name.size() < 22 ? 22 - name.size() : 0, ' ') + cell(a, w) + cell(b, w) + "\n";
    };
    const Figures& f = r.formula.figures;
    const Figures& b = shown.figures;
    // Without a model the figures may be mere defaults of 0, which would read as results, so a
    // dash stands for them. Elements and span are printed either way.
    auto figure = [](const Figures& x, double v, int d) { return x.modelled ? fixed(v, d) : std::string("-"); };
    row("design band, MHz", r.formula.candidate.design_low + "-" + r.formula.candidate.design_high,
        shown.candidate.design_low + "-" + shown.candidate.design_high);
    row("TAU", r.formula.candidate.tau, shown.candidate.tau);
    row("SIGMA", r.formula.candidate.sigma, shown.candidate.sigma);
    row("R0, ohm", r.formula.candidate.r0, shown.candidate.r0);
    row("elements", std::to_string(f.elements), std::to_string(b.elements));
    row("element span, mm", fixed(f.span_mm, 1), fixed(b.span_mm, 1));
    row("worst SWR", figure(f, f.worst_swr, 3), figure(b, b.worst_swr, 3));
    row("least gain, dBi", figure(f, f.least_gain_dbi, 2), figure(b, b.least_gain_dbi, 2));
    row("least F/B, dB", figure(f, f.least_fb_db, 2), figure(b, b.least_fb_db, 2));
    row("checks", f.modelled ? f.level : "-", b.modelled ? b.level : "-");
    row("meets the limits", meets_limits(s, f) ? "yes" : "no", meets_limits(s, b) ? "yes" : "no");
    const std::string band = trimmed(s.space.base.f_low, 3) + " to " + trimmed(s.space.base.f_high, 3) + " MHz";
    // A robust search's figures are percentiles over trials, which one analysis of the nominal
    // array does not give, hence the second command for tolerance.
    if (!s.robust) {
        t += "\n(the figures of the refined sweep over " + band + ")\n";
        t += "Reproduce: lpda-model analyse " + analyse_options(s, shown.candidate) + "\n";
    } else {
        t += "\n(the figures at the " + trimmed(s.robust->percentile, 1) + "th percentile of " +
             std::to_string(s.robust->trials) + " trials, each the refined sweep over " + band +
             "; analyse shows the nominal array, tolerance the spread)\n";
        t += "Reproduce: lpda-model analyse " + analyse_options(s, shown.candidate) + "\n";
        t += "Check:     lpda-model tolerance " + tolerance_options(s, shown.candidate, 200) + "\n";
    }
    return t;
}

std::string search_csv(const SearchResult& r) {
    std::string t =
        "evaluation,stage,design_low_mhz,design_high_mhz,tau,sigma,r0,stub_mm,elements,span_mm,worst_swr,"
        "least_gain_dbi,least_fb_db,checks,modelled\n";
    int k = 0;
    for (const Evaluation& e : r.evaluations) {
        const Figures& f = e.figures;
        const Candidate& c = e.candidate;
        // Both branches must fill the same four fields to keep modelled in the 15th column. For a
        // design not modelled, the three commas and the one on each side of them leave four fields
        // empty. The reason is free text, so it goes through csv_safe.
        t += std::to_string(++k) + "," + e.stage + "," + c.design_low + "," + c.design_high + "," + c.tau + "," +
             c.sigma + "," + c.r0 + "," + c.stub_mm + "," + std::to_string(f.elements) + "," + fixed(f.span_mm, 1) +
             "," +
             (f.modelled ? fixed(f.worst_swr, 4) + "," + fixed(f.least_gain_dbi, 3) + "," + fixed(f.least_fb_db, 3) +
                               "," + f.level
                         : std::string(",,,")) +
             "," + (f.modelled ? std::string("yes") : "no: " + csv_safe(f.why)) + "\n";
    }
    return t;
}

// The options are quoted rather than passed through csv_safe, so that a comma in them stays within
// the field and the text can be used unchanged. This relies on the options holding no double
// quote. An empty front gives the heading alone.
std::string pareto_csv(const SearchSettings& s, const SearchResult& r) {
    std::string t = "worst_swr,least_gain_dbi,least_fb_db,span_mm,elements,tau,sigma,r0,stub_mm,options\n";
    for (std::size_t k : r.front) {
        const DenseCheck& d = r.checked[k];
        const Figures& f = d.figures;
        t += fixed(f.worst_swr, 4) + "," + fixed(f.least_gain_dbi, 3) + "," + fixed(f.least_fb_db, 3) + "," +
             fixed(f.span_mm, 1) + "," + std::to_string(f.elements) + "," + d.candidate.tau + "," + d.candidate.sigma +
             "," + d.candidate.r0 + "," + d.candidate.stub_mm + ",\"" + analyse_options(s, d.candidate) + "\"\n";
    }
    return t;
}

}  // namespace lpda::model
