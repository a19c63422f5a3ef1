#include "core/scoring.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

Responses allAnswers(int answer) {
    Responses r;
    for (int i = 1; i <= kItemCount; ++i) {
        r[i].Answer = answer;
    }
    return r;
}

struct AllThreeCase {
    const char* name;
    int sexIndex;
    std::array<double, 5> factorScores;
};

void PrintTo(const AllThreeCase& c, std::ostream* os) {
    *os << c.name;
}

class AllThreeTest : public ::testing::TestWithParam<AllThreeCase> {};

TEST_P(AllThreeTest, FactorScoresMatchTheNorms) {
    const auto score = ScoreTest(allAnswers(3), GetParam().sexIndex);
    for (int k = 0; k < Resource::kFacetCount; ++k) {
        EXPECT_EQ(score.FacetSums[std::size_t(k)], 9);
    }
    for (std::size_t f = 0; f < 5; ++f) {
        EXPECT_EQ(score.FactorSums[f], 45);
        EXPECT_NEAR(score.FactorScores[f], GetParam().factorScores[f], 0.005) << "factor " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sexes, AllThreeTest,
    ::testing::Values(
        AllThreeCase{"Man", 0, {54.82, 55.06, 52.86, 48.16, 63.91}},
        AllThreeCase{"Woman", 1, {59.37, 55.60, 54.90, 53.78, 62.86}},
        AllThreeCase{"NoneChosenScoresAsMan", -1, {54.82, 55.06, 52.86, 48.16, 63.91}},
        AllThreeCase{"UnknownIndexScoresAsMan", 7, {54.82, 55.06, 52.86, 48.16, 63.91}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScoringTest, AllFivesGiveTheTopSums) {
    const auto score = ScoreTest(allAnswers(5), 0);
    for (auto sum : score.FacetSums) {
        EXPECT_EQ(sum, 15);
    }
    for (auto sum : score.FactorSums) {
        EXPECT_EQ(sum, 75);
    }
}

TEST(ScoringTest, ScoringTwiceGivesTheSameRecord) {
    Responses r = allAnswers(2);
    r[40].Answer = 5;
    const auto first = ScoreTest(r, 1);
    const auto second = ScoreTest(r, 1);
    EXPECT_EQ(first.FacetSums, second.FacetSums);
    EXPECT_EQ(first.FactorSums, second.FactorSums);
    EXPECT_EQ(first.FacetScores, second.FacetScores);
    EXPECT_EQ(first.FactorScores, second.FactorScores);
}

// Items 2, 7 and 12 (position 1, written for facet row 5) answered 5, all others 1. Worked by
// hand from the men's tables: position 1 is normed by row 5 (10.4, 2.3), giving
// (10.4 - 15) * 10 / 2.3 + 50 = 30; row 1 (9.4, 2.6) would give 28.46, a swapped sign 70.
// Position 5 (items 16, 21, 26; row 1) sums 3: (9.4 - 3) * 10 / 2.6 + 50 = 74.615.
// Factor 1 sums 15 + 4 * 3 = 27: (49.4 - 27) * 10 / 8.7 + 50 = 75.747.
TEST(ScoringTest, MixedAnswersNormEachFacetByItsOwnRow) {
    Responses r = allAnswers(1);
    for (int item : {2, 7, 12}) {
        r[item].Answer = 5;
    }
    const auto score = ScoreTest(r, 0);
    EXPECT_EQ(score.FacetSums[1], 15);
    EXPECT_EQ(score.FacetSums[5], 3);
    EXPECT_EQ(score.FactorSums[1], 27);
    EXPECT_EQ(score.FactorSums[0], 15);
    EXPECT_NEAR(score.FacetScores[1], 30.0, 1e-9);
    EXPECT_NEAR(score.FacetScores[5], 74.615, 0.001);
    EXPECT_NEAR(score.FactorScores[1], 75.747, 0.001);
    // Position 0 is its own row 0 (10.6, 2.4): (10.6 - 3) * 10 / 2.4 + 50 = 81.667.
    EXPECT_NEAR(score.FacetScores[0], 81.667, 0.001);
}

} // namespace
} // namespace velmora
