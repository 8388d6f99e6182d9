// The analyses of many models through one runner, round by round.
#include "model/analysis/batch_analysis.h"

#include <algorithm>
#include <cstddef>

namespace lpda::model {

std::vector<std::vector<int>> interleaved_decks(int count, int decks) {
    if (count <= 0) return {};
    const int n = std::max(1, std::min(decks, count));
    std::vector<std::vector<int>> out(static_cast<std::size_t>(n));
    for (int i = 0; i < count; ++i) out[static_cast<std::size_t>(i % n)].push_back(i);
    return out;
}

namespace {

// Which model and which of its frequencies each task of a round holds.
struct RoundTask {
    std::size_t model = 0;
    std::vector<int> indices;  // into the model's list for this round
};

// A deck of the given frequencies, a frequency card each, as a model's own
// analysis asks for them one deck at a time: the engine's frequencies are
// then the same to the last digit however they are grouped.
std::string frequencies_deck(const NecModel& m, const std::string& structure, const std::vector<double>& mhz,
                             const std::vector<int>& indices) {
    std::string deck = structure;
    for (int i : indices) deck += deck_sweep(m, 1, mhz[static_cast<std::size_t>(i)], 0);
    return deck + "EN\n";
}

}  // namespace

std::vector<Analysis> analyse_batch(const std::vector<NecModel>& models, const Runner& runner, double swr_ref,
                                    const BatchOptions& o) {
    std::vector<std::string> structures;
    for (const NecModel& m : models) structures.push_back(deck_structure(m));

    // The plain sweeps: each model's points interleaved over its decks.
    std::vector<SweepPlan> plans(models.size());
    std::vector<EngineTask> tasks;
    for (std::size_t k = 0; k < models.size(); ++k) {
        const NecModel& m = models[k];
        SweepPlan& plan = plans[k];
        plan.structure = structures[k];
        plan.indices = interleaved_decks(m.points, o.decks_per_model);
        plan.centre_mhz = (m.f_low + m.f_high) / 2;
        std::vector<double> mhz;
        for (int i = 0; i < m.points; ++i) mhz.push_back(m.f_low + i * m.step);
        for (const std::vector<int>& idx : plan.indices)
            tasks.push_back({frequencies_deck(m, plan.structure, mhz, idx), static_cast<int>(idx.size())});
        if (o.average_gain && !m.ground) {
            plan.average_deck = static_cast<int>(plan.indices.size());
            plan.indices.emplace_back();
            tasks.push_back({plan.structure + deck_average_gain(plan.centre_mhz) + "EN\n", 1});
        }
    }
    std::vector<std::string> outputs = runner(tasks);
    std::vector<Analysis> analyses;
    std::size_t next = 0;
    for (std::size_t k = 0; k < models.size(); ++k) {
        std::vector<std::vector<FrequencyBlock>> parsed;
        for (std::size_t d = 0; d < plans[k].indices.size(); ++d)
            parsed.push_back(parse_nec_output(outputs.at(next++)));
        analyses.push_back(analyse_outputs(models[k], plans[k], parsed, swr_ref));
    }
    if (!o.refine) return analyses;

    // The refinement, one round of every model that still refines at a time.
    std::vector<bool> refined(models.size(), false);
    for (;;) {
        std::vector<std::vector<double>> asked(models.size());
        std::vector<RoundTask> round;
        tasks.clear();
        for (std::size_t k = 0; k < models.size(); ++k) {
            asked[k] = next_refinement(models[k], analyses[k]);
            const int count = static_cast<int>(asked[k].size());
            for (std::vector<int>& idx : interleaved_decks(count, o.decks_per_model)) {
                tasks.push_back(
                    {frequencies_deck(models[k], structures[k], asked[k], idx), static_cast<int>(idx.size())});
                round.push_back({k, std::move(idx)});
            }
        }
        if (tasks.empty()) break;
        outputs = runner(tasks);
        std::vector<std::vector<SweepPoint>> rows(models.size());
        for (std::size_t k = 0; k < models.size(); ++k) rows[k].resize(asked[k].size());
        for (std::size_t t = 0; t < round.size(); ++t) {
            const RoundTask& r = round[t];
            std::vector<double> mhz;
            for (int i : r.indices) mhz.push_back(asked[r.model][static_cast<std::size_t>(i)]);
            const std::vector<FrequencyBlock> blocks = parse_nec_output(outputs.at(t));
            check_engine_output(blocks, mhz);
            for (std::size_t j = 0; j < r.indices.size(); ++j)
                rows[r.model][static_cast<std::size_t>(r.indices[j])] = sweep_point(blocks[j], mhz[j], swr_ref);
        }
        for (std::size_t k = 0; k < models.size(); ++k)
            if (!asked[k].empty()) {
                add_refined_rows(analyses[k], asked[k], std::move(rows[k]));
                refined[k] = true;
            }
    }
    for (std::size_t k = 0; k < models.size(); ++k)
        if (refined[k]) finish_analysis(models[k], analyses[k]);
    return analyses;
}

}  // namespace lpda::model
