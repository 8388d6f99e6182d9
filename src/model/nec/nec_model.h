// The array as a NEC-2 model: one wire per element along Y, the boom along
// +X with the longest element at x = 0, the crossed feeder and the shorted
// stub as transmission lines, and the NEC-2 cards that describe it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/array/model_design.h"

namespace lpda::model {

// Segments per wavelength at the highest frequency modelled.
constexpr int default_segments_per_wavelength = 21;

struct ModelOptions {
    int points = 0;                                                 // 0: the default step
    bool stub = true;                                               // --stub shorted|none
    std::optional<float> stub_inches;                               // --stub-length; default the summary's
    std::optional<double> height_m;                                 // --height: over average ground
    bool crossed = true;                                            // false only to show what an uncrossed feeder does
    int segments_per_wavelength = default_segments_per_wavelength;  // at the highest frequency modelled
    std::optional<double> sweep_low;                                // MHz; default the design's lowest frequency
    std::optional<double> sweep_high;                               // MHz; default the design's highest frequency
};

struct ElementWire {
    int tag = 0;
    double x = 0;       // metres along the boom
    double length = 0;  // metres, tip to tip
    int segments = 0;   // odd
    int centre() const { return segments / 2 + 1; }
    double radius = 0;  // metres; 0: the model's radius (an element made thicker or thinner than the rest)
};

struct NecModel {
    std::vector<ElementWire> elements;  // element 1 (longest) first
    double radius = 0;                  // metres
    double z = 0;                       // height of every wire, 0 in free space
    bool ground = false;
    double feeder_z0 = 0;  // ohms, the line's Z0 as its wires are spaced (feeder_line.h), which the deck carries
    bool crossed = true;
    bool stub = true;
    double stub_length = 0;  // metres
    int dummy_tag = 0;       // the one-segment wire that ends the stub
    double dummy_x = 0;
    double dummy_length = 0;
    double f_low = 0;  // the sweep's range: the design band unless --sweep-low/--sweep-high
    double f_high = 0;
    int points = 0;
    double step = 0;  // MHz between points
    std::vector<std::string> warnings;
    std::string version;
    ModelDesign design;
    double dialog_z0 = 0;     // ohms, the feeder match's own figure
    double feeder_vf = 1;     // the lines' electrical lengths are their physical lengths divided by it
    double dummy_radius = 0;  // metres; the stub's end wire is thinner than the elements where they are thick
    int segments_per_wavelength = default_segments_per_wavelength;
    // Ohms, one per line of the feeder as spaced where its spacing differs
    // from line to line: lines 0 .. elements-2 between neighbouring
    // elements, then the stub's. Empty: every line carries feeder_z0.
    std::vector<double> line_z0;
    double element_radius(const ElementWire& w) const { return w.radius > 0 ? w.radius : radius; }
    double line_impedance(std::size_t line) const { return line < line_z0.size() ? line_z0[line] : feeder_z0; }
};

// The elements' lengths and positions are the cut list's millimetres. Throws
// std::runtime_error for a design that cannot be modelled (no_array_reason,
// a bad sweep).
NecModel build_nec_model(const ModelDesign& d, const ModelOptions& o, const std::string& version);

// The default number of sweep points for a band.
int default_points(double f_low, double f_high);

int total_segments(const NecModel& m);

// The cards up to and including the source: comments, geometry, ground,
// feeder, stub and source.
std::string deck_structure(const NecModel& m);

// The sweep cards for frequencies f0, f0 + df, ... (n of them) with forward
// and backward gain (or an elevation cut in the forward and backward
// directions over ground).
std::string deck_sweep(const NecModel& m, int n, double f0, double df);

// A full-sphere pattern with the average-gain flag at one frequency.
std::string deck_average_gain(double mhz);

// The same array with every element's segments doubled (2n + 1, so that
// the centre segment stays the feed point): the convergence test.
NecModel with_doubled_segments(const NecModel& m);

// The same array in free space (the array's own azimuth pattern).
NecModel in_free_space(const NecModel& m);

// One frequency with an azimuth cut in the plane of the array, every 5
// degrees (free space).
std::string deck_azimuth_cut(double mhz);

// One frequency with an elevation cut through the forward and backward
// directions, every degree from the zenith down to the horizon (over ground).
std::string deck_elevation_cut(double mhz);

// The whole deck of the nec subcommand: structure, the full sweep, EN.
std::string nec_deck(const NecModel& m);

}  // namespace lpda::model
