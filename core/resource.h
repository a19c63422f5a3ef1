#pragma once

#include "core/test_state.h"

#include <array>
#include <string_view>

// The questionnaire's constant content: names, norms and statement pairs, and the item keys that
// tie items to facets and factors.
namespace velmora::Resource {

constexpr int kFactorCount = 5;
constexpr int kFacetCount = 25;

struct NormRow {
    double mean;
    double sd;
};

struct StatementPair {
    std::string_view left;
    std::string_view right;
};

extern const std::array<std::string_view, kFactorCount> FactorNames;
extern const std::array<NormRow, kFactorCount> FactorNormsWomen;
extern const std::array<NormRow, kFactorCount> FactorNormsMen;
extern const std::array<std::string_view, kFacetCount> FacetNames;
extern const std::array<NormRow, kFacetCount> FacetNormsWomen;
extern const std::array<NormRow, kFacetCount> FacetNormsMen;
// Row 0 is the placeholder of the ready screen; rows 1..75 are the items.
extern const std::array<StatementPair, kItemCount + 1> StatementPairs;

// Item keys of item i = 1..75.
constexpr int factorOf(int item) {
    return (item - 1) % 5;
}
constexpr int blockOf(int item) {
    return (item - 1) / 15;
}
constexpr int facetPosition(int item) {
    return 5 * blockOf(item) + factorOf(item);
}
// Row of FacetNames / FacetNorms for the facet whose items are summed at position k.
constexpr int facetRowOfPosition(int k) {
    return 5 * (k % 5) + k / 5;
}

} // namespace velmora::Resource
