// The design as lpda-model sees it: the dialog's own calculations (the array
// design, the element schedule's loop and the feeder match) run on the
// command line's values, and their results in one record.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "design/calculations/design_record.h"

namespace lpda::model {

// What the user asked for; the defaults are the dialog's.
struct DesignRequest {
    float f_low = 0;
    float f_high = 0;
    float tau = 0.9f;
    float sigma = 0.05f;
    std::optional<float> alpha_degrees;  // instead of sigma, as the A command
    float r0 = 200;
    float element_dia = 0.125f;           // inches
    float feeder_dia = 0.125f;            // inches
    std::optional<float> feeder_spacing;  // inches; default the required spacing
    float feeder_vf = 1;                  // the feeder line's velocity factor, 0 < V <= 1
};

// A design the dialog's arithmetic faults on: the fault's name and where.
struct DesignFault : std::runtime_error {
    int code;
    DesignFault(int fault_code, const std::string& what) : std::runtime_error(what), code(fault_code) {}
};

struct ModelDesign {
    DesignRequest request;
    DesignState state;            // every field as the dialog holds it after the feeder match
    std::vector<float> lengths;   // feet, element 1 (longest) first, one per schedule row
    std::vector<float> spacings;  // feet, spacings[k] from element k to k+1 (0-based); size rows-1
};

// Runs the calculations; throws DesignFault on an arithmetic fault.
ModelDesign compute_model_design(const DesignRequest& request);

// Why a design describes no array to cut, model or analyse: the highest
// frequency not above the lowest, TAU above 1, fewer than two elements.
// None for a design that describes one. The same words for every
// subcommand, which refuse such a design with status 2.
std::optional<std::string> no_array_reason(const ModelDesign& d);

}  // namespace lpda::model
