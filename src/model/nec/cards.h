// NEC-2 cards, one small function each, with the fields named: each returns
// the card's line, its integers in decimal and its reals to seven
// significant digits (%.7g), as the engine's free-format reader takes them.
#pragma once

#include <string>

namespace lpda::model::cards {

struct Point {
    double x = 0, y = 0, z = 0;  // metres
};

// A segment of a wire: its tag and its number along it, from 1.
struct Segment {
    int tag = 0;
    int segment = 0;
};

// A real field as the cards write it: %.7g.
std::string real(double v);

// A comment card (the text should fit in 80 columns with "CM ").
std::string cm(const std::string& text);
// The end of the comments.
std::string ce();
// A straight wire of `segments` equal segments from `from` to `to`.
std::string gw(int tag, int segments, Point from, Point to, double radius);
// The end of the geometry: ground_plane 0 in free space, 1 over ground.
std::string ge(int ground_plane);
// Free space (type -1), no ground parameters.
std::string gn(int type);
// A ground of `type` (2: the Sommerfeld-Norton finite ground) with
// `radials` radial wires, its relative permittivity and conductivity (S/m).
std::string gn(int type, int radials, double permittivity, double conductivity);

// What the far end of a transmission line carries besides the line.
enum class FarEnd {
    none,     // nothing: both ends connect straight to their segments
    shorted,  // a shunt admittance of 1E6 S: the line is shorted there
};
// A transmission line from one segment to another: Z0 in ohms (negative:
// the line is crossed), its length in metres.
std::string tl(Segment from, Segment to, double z0, double length, FarEnd far_end = FarEnd::none);
// A voltage source (type 0) on a segment.
std::string ex(Segment at, double volts_real, double volts_imag);
// Linear frequency steps: `count` frequencies from `first_mhz`.
std::string fr(int count, double first_mhz, double step_mhz);

// A radiation pattern (mode 0: the ground as GN says): theta and phi from
// their first angles by their steps, in degrees; `xnda` the output and
// averaging flags (1000: major and minor axes; 1001: with the average gain).
struct Pattern {
    int theta_count = 1;
    int phi_count = 1;
    int xnda = 1000;
    double theta_deg = 0;
    double phi_deg = 0;
    double theta_step = 0;
    double phi_step = 0;
};
std::string rp(const Pattern& pattern);

// What the engine prints of the currents (-1: none).
std::string pt(int flag);
// The end of the deck.
std::string en();

}  // namespace lpda::model::cards
