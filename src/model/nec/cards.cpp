/*
 * Turns values into the text lines of a NEC-2 deck, which a caller builds by joining the returned
 * strings. Nothing is stored or checked here, so the order of the cards and the sense of their
 * values rest with the caller. Fields are told apart by position alone, so the fixed zeros in some
 * cards hold places and cannot be dropped.
 */
#include "model/nec/cards.h"

#include <cstdio>

namespace lpda::model::cards {

namespace {

std::string integer(int v) { return std::to_string(v); }

std::string point(const Point& p) { return real(p.x) + " " + real(p.y) + " " + real(p.z); }

std::string segment(const Segment& s) { return integer(s.tag) + " " + integer(s.segment); }

}  // namespace

std::string real(double v) {
    char buffer[40];
    // Trailing zeros are dropped and very small or large values get an exponent: 299.792458
    // becomes 299.7925 and 0.00001 becomes 1e-05. The longest such text fits well within the
    // buffer.
    std::snprintf(buffer, sizeof buffer, "%.7g", v);
    return buffer;
}

std::string cm(const std::string& text) { return "CM " + text + "\n"; }

std::string ce() { return "CE\n"; }

std::string gw(int tag, int segments, Point from, Point to, double radius) {
    return "GW " + integer(tag) + " " + integer(segments) + " " + point(from) + " " + point(to) + " " + real(radius) +
           "\n";
}

std::string ge(int ground_plane) { return "GE " + integer(ground_plane) + "\n"; }

std::string gn(int type) { return "GN " + integer(type) + "\n"; }

std::string gn(int type, int radials, double permittivity, double conductivity) {
    return "GN " + integer(type) + " " + integer(radials) + " 0 0 " + real(permittivity) + " " + real(conductivity) +
           "\n";
}

// Z0 keeps its sign, which is how a crossed line reaches the engine. A shorted line from {1, 5} to
// {11, 1} of 50 ohms and 0.3 m gives "TL 1 5 11 1 50 0.3 0 0 1E6 0".
std::string tl(Segment from, Segment to, double z0, double length, FarEnd far_end) {
    // The shunt admittances, real and imaginary, at the near end and the far.
    const std::string shunts = far_end == FarEnd::shorted ? "0 0 1E6 0" : "0 0 0 0";
    return "TL " + segment(from) + " " + segment(to) + " " + real(z0) + " " + real(length) + " " + shunts + "\n";
}

std::string ex(Segment at, double volts_real, double volts_imag) {
    return "EX 0 " + segment(at) + " 0 " + real(volts_real) + " " + real(volts_imag) + "\n";
}

std::string fr(int count, double first_mhz, double step_mhz) {
    return "FR 0 " + integer(count) + " 0 0 " + real(first_mhz) + " " + real(step_mhz) + "\n";
}

std::string rp(const Pattern& p) {
    return "RP 0 " + integer(p.theta_count) + " " + integer(p.phi_count) + " " + integer(p.xnda) + " " +
           real(p.theta_deg) + " " + real(p.phi_deg) + " " + real(p.theta_step) + " " + real(p.phi_step) + "\n";
}

std::string pt(int flag) { return "PT " + integer(flag) + "\n"; }

std::string en() { return "EN\n"; }

}  // namespace lpda::model::cards
