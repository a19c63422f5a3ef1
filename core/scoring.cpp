/*
 * Adds the answers into facet sums, adds those into factor sums, then norms both with the table
 * for the chosen sex.
 */
#include "core/scoring.h"

namespace velmora {

namespace {

// With mean 30, sd 5 and sum 35 this gives (30 - 35) * 10 / 5 + 50 = 40; sd must not be zero.
double tScore(const Resource::NormRow& norm, std::int32_t sum) {
    return (norm.mean - sum) * 10.0 / norm.sd + 50.0;
}

} // namespace

ScoreRecord ScoreTest(const Responses& responses, int sexIndex) {
    ScoreRecord score;
    // Items 1, 6 and 11 add to position 0, item 16 to position 5 and item 75 to position 24.
    for (int i = 1; i <= kItemCount; ++i) {
        score.FacetSums[static_cast<std::size_t>(Resource::facetPosition(i))] +=
            responses[i].Answer;
    }
    // Positions 0, 5, 10, 15 and 20 all belong to factor 0.
    for (int k = 0; k < Resource::kFacetCount; ++k) {
        score.FactorSums[static_cast<std::size_t>(k % 5)] +=
            score.FacetSums[static_cast<std::size_t>(k)];
    }

    const bool women = sexIndex == kSexIndexWoman;
    const auto& factorNorms = women ? Resource::FactorNormsWomen : Resource::FactorNormsMen;
    const auto& facetNorms = women ? Resource::FacetNormsWomen : Resource::FacetNormsMen;

    for (std::size_t f = 0; f < score.FactorSums.size(); ++f) {
        score.FactorScores[f] = tScore(factorNorms[f], score.FactorSums[f]);
    }
    // Each facet sum is normed by its own facet's row, not by the row of the same number.
    for (int k = 0; k < Resource::kFacetCount; ++k) {
        const auto pos = static_cast<std::size_t>(k);
        // Position 1 reads row 5 and position 5 reads row 1.
        const auto row = static_cast<std::size_t>(Resource::facetRowOfPosition(k));
        score.FacetScores[pos] = tScore(facetNorms[row], score.FacetSums[pos]);
    }
    return score;
}

} // namespace velmora
