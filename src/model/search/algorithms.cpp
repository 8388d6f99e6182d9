// pagmo2 and NLopt behind the seam of algorithms.h; their heavy headers
// stay in this one file.
#include "model/search/algorithms.h"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>

#include <nlopt.hpp>
#include <pagmo/algorithm.hpp>
#include <pagmo/algorithms/nsga2.hpp>
#include <pagmo/algorithms/pso_gen.hpp>
#include <pagmo/batch_evaluators/default_bfe.hpp>
#include <pagmo/bfe.hpp>
#include <pagmo/population.hpp>
#include <pagmo/problem.hpp>

namespace lpda::model {

namespace {

// What the problem and the batch evaluator share: the scoring function, and
// the first exception it threw (pagmo would wrap or swallow it).
struct Shared {
    BatchFitness fitness;
    // Kept until population_search throws it again in place of whatever pagmo passed on.
    std::exception_ptr error;
    // Once a batch has failed, each later call throws at once without scoring, so an algorithm
    // that carries on costs no more engine runs.
    std::vector<std::vector<double>> run(const std::vector<std::vector<double>>& xs) {
        if (error) throw std::runtime_error("search stopped");
        try {
            return fitness(xs);
        } catch (...) {
            error = std::current_exception();
            throw std::runtime_error("search stopped");
        }
    }
};

// pagmo keeps its own copies of the problem. The shared pointer makes them all use one scoring
// function and one error slot.
struct SearchProblem {
    std::vector<double> lower, upper;
    pagmo::vector_double::size_type objectives = 1;
    std::shared_ptr<Shared> shared;

    // A single point goes through the same path as a batch, as a batch of one.
    pagmo::vector_double fitness(const pagmo::vector_double& x) const { return shared->run({x}).front(); }
    std::pair<pagmo::vector_double, pagmo::vector_double> get_bounds() const { return {lower, upper}; }
    pagmo::vector_double::size_type get_nobj() const { return objectives; }
};

// A generation's candidates handed over as one batch, in the algorithm's order.
struct SearchBatch {
    // pagmo passes the candidates end to end in one vector: 6 numbers with 3 variables are 2
    // candidates. The fitness vectors go back the same way and must keep that order, since pagmo
    // matches them by position.
    pagmo::vector_double operator()(const pagmo::problem& p, const pagmo::vector_double& dvs) const {
        const SearchProblem* sp = p.extract<SearchProblem>();
        const std::size_t nx = p.get_nx();
        std::vector<std::vector<double>> xs;
        for (std::size_t i = 0; i + nx <= dvs.size(); i += nx)
            xs.emplace_back(dvs.begin() + static_cast<std::ptrdiff_t>(i),
                            dvs.begin() + static_cast<std::ptrdiff_t>(i + nx));
        pagmo::vector_double out;
        for (const std::vector<double>& f : sp->shared->run(xs)) out.insert(out.end(), f.begin(), f.end());
        return out;
    }
    std::string get_name() const { return "lpda-model engine batch"; }
};

}  // namespace

// Evolves one generation at a time so that the caller hears of each: 0 after the first population
// is scored, then 1 up to the number of generations. An exception from the callback ends the
// search and reaches the caller.
std::vector<double> population_search(const PopulationSearch& p, const BatchFitness& fitness,
                                      const std::function<void(int)>& generation_done) {
    auto shared = std::make_shared<Shared>();
    shared->fitness = fitness;
    SearchProblem udp;
    for (const Interval& b : p.bounds) {
        udp.lower.push_back(b.low);
        udp.upper.push_back(b.high);
    }
    udp.objectives = p.objectives;
    udp.shared = shared;
    // The problem copies udp, so the bounds, objectives and shared state must be set before this.
    const pagmo::problem prob{udp};
    const pagmo::bfe batch{SearchBatch{}};
    try {
        // Building the population already scores p.size random candidates, so it has to be inside
        // the try.
        pagmo::population pop{prob, batch, p.size, p.seed};
        generation_done(0);
        if (p.objectives == 1) {
            // One generation per evolve call. The memory flag (true) carries the particles'
            // velocities and best points over to the next call; without it each generation would
            // start the swarm afresh.
            pagmo::pso_gen method(1u, 0.7298, 2.05, 2.05, 0.5, 5u, 2u, 4u, true, p.seed);
            method.set_bfe(batch);
            for (int k = 1; k <= p.generations; ++k) {
                pop = method.evolve(pop);
                generation_done(k);
            }
            // The champion is the best point the population has met, even if its particle has
            // since moved on. pagmo has one only for a single objective.
            return pop.champion_x();
        }
        // pagmo's NSGA-II refuses a population whose size is not a multiple of four.
        pagmo::nsga2 method(1u, 0.95, 10., 0.01, 50., p.seed);
        method.set_bfe(batch);
        for (int k = 1; k <= p.generations; ++k) {
            pop = method.evolve(pop);
            generation_done(k);
        }
        return pop.get_x().front();
    } catch (...) {
        if (shared->error) std::rethrow_exception(shared->error);
        throw;
    }
}

namespace {

// The polish's state, shared by its objective and constraint callbacks:
// COBYLA asks for the objective and then each constraint at the same point,
// which is scored once.
struct Polish {
    std::vector<Interval> bounds;
    const BatchFitness* fitness = nullptr;
    // Keyed by the exact coordinates on the unit cube. A map leaves its entries in place as it
    // grows, so the references score returns stay valid.
    std::map<std::vector<double>, std::vector<double>> seen;
    std::exception_ptr error;
    int left = 0;

    // Only a point not seen before uses up the budget. When none is left, forced_stop makes NLopt
    // end the run.
    const std::vector<double>& score(const std::vector<double>& u) {
        const auto held = seen.find(u);
        if (held != seen.end()) return held->second;
        if (left <= 0) throw nlopt::forced_stop();
        --left;
        std::vector<double> x(u.size());
        // Back from the unit cube to real units: 0.25 between 10 and 20 is 12.5.
        for (std::size_t i = 0; i < u.size(); ++i) x[i] = bounds[i].low + u[i] * (bounds[i].high - bounds[i].low);
        try {
            return seen.emplace(u, (*fitness)({x}).front()).first->second;
        } catch (...) {
            // The exception is kept here because NLopt would not pass on its type; local_polish
            // throws it again after the run.
            error = std::current_exception();
            throw nlopt::forced_stop();
        }
    }
};

struct PolishConstraint {
    Polish* polish;
    std::size_t index;  // into the fitness vector
};

// The gradient is left alone, as COBYLA works without derivatives.
double polish_objective(const std::vector<double>& u, std::vector<double>&, void* data) {
    return static_cast<Polish*>(data)->score(u).front();
}

double polish_constraint(const std::vector<double>& u, std::vector<double>&, void* data) {
    const auto* c = static_cast<PolishConstraint*>(data);
    return c->polish->score(u).at(c->index);
}

}  // namespace

// Returns how many new points were scored. The end point is not returned, so a caller that wants
// it must note the points its fitness function is given.
int local_polish(const std::vector<Interval>& bounds, const std::vector<double>& x0, unsigned constraints,
                 int evaluations, const BatchFitness& fitness) {
    if (evaluations <= 0 || bounds.empty()) return 0;
    const std::size_t n = bounds.size();
    // On the unit cube, so that one step means alike in every variable.
    Polish polish;
    polish.bounds = bounds;
    polish.fitness = &fitness;
    polish.left = evaluations;
    nlopt::opt opt(nlopt::LN_COBYLA, static_cast<unsigned>(n));
    opt.set_lower_bounds(std::vector<double>(n, 0.0));
    opt.set_upper_bounds(std::vector<double>(n, 1.0));
    opt.set_min_objective(polish_objective, &polish);
    std::vector<PolishConstraint> limits;
    // Entry 0 of the fitness vector is the objective, so the constraints start at 1. NLopt takes a
    // constraint as met when its value is at most 0.
    for (unsigned k = 0; k < constraints; ++k) limits.push_back(PolishConstraint{&polish, 1 + k});
    // NLopt keeps the addresses of these elements, so the vector must be full before this loop and
    // stay unchanged until the run ends.
    for (PolishConstraint& c : limits) opt.add_inequality_constraint(polish_constraint, &c, 1e-9);
    // NLopt counts repeated points too, while score does not. The one extra call lets score's
    // budget end the run when no point repeats.
    opt.set_maxeval(evaluations + 1);
    // A twentieth of each variable's range: 0.5 for bounds of 10 and 20.
    opt.set_initial_step(0.05);
    opt.set_xtol_abs(1e-4);
    std::vector<double> u(n);
    // Each interval needs a width above zero to divide by. The clamp is there because NLopt
    // rejects a start outside its bounds.
    for (std::size_t i = 0; i < n; ++i)
        u[i] = std::clamp((x0.at(i) - bounds[i].low) / (bounds[i].high - bounds[i].low), 0.0, 1.0);
    double value = 0;
    // A spent budget and the limit of rounding are both ordinary ends of a polish, so neither
    // reaches the caller.
    try {
        opt.optimize(u, value);
    } catch (const nlopt::forced_stop&) {
    } catch (const nlopt::roundoff_limited&) {}
    // forced_stop also stands for a failed scoring; the kept exception tells the two apart.
    if (polish.error) std::rethrow_exception(polish.error);
    return evaluations - polish.left;
}

}  // namespace lpda::model
