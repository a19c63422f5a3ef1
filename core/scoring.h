#pragma once

#include "core/resource.h"
#include "core/test_state.h"

#include <array>
#include <cstdint>

namespace velmora {

struct ScoreRecord {
    std::array<std::int32_t, Resource::kFacetCount> FacetSums{};   // by position k = 5*b + f
    std::array<std::int32_t, Resource::kFactorCount> FactorSums{}; // by factor f
    std::array<double, Resource::kFacetCount> FacetScores{};
    std::array<double, Resource::kFactorCount> FactorScores{};
};

// Index of "Женский" in the sex box; any other index scores with the men's norms.
constexpr int kSexIndexWoman = 1;

// Raw sums of the 75 answers and their T-scores against the norms of the given sex. The
// T-score is (mean - sum) * 10 / sd + 50: a sum above the mean scores below 50.
ScoreRecord ScoreTest(const Responses& responses, int sexIndex);

} // namespace velmora
