/*
 * Checks the built-in questionnaire texts and the arithmetic that ties item numbers to factors,
 * facet positions and facet names. The tests read the tables and functions of Resource directly
 * and share no state, so their order does not matter. Texts pass through a strict UTF-8 decoder
 * first, because lengths and code page membership concern characters, not bytes. Entry 0 of the
 * pairs is a placeholder, so loops over real items start at 1.
 */
#include "core/resource.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace velmora {
namespace {

// Strict UTF-8 decoding; nullopt on any malformed sequence.
std::optional<std::u32string> decodeUtf8(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the number of continuation bytes; -1 marks a byte that
        // cannot start a character, such as a stray 0x80. The length check below keeps the inner
        // loop inside a text that is cut off mid-character.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || s.size() - i <= static_cast<std::size_t>(extra)) {
            return std::nullopt;
        }
        // The mask is 0x1F, 0x0F or 0x07 for one, two or three extra bytes. For D0 A3 it leaves
        // 0x10, and the loop makes (0x10 << 6) | 0x23 = 0x423.
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cc & 0xC0) != 0x80) {
                return std::nullopt;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // Rejects well-shaped sequences that are still invalid: overlong forms (C0 80 yields 0,
        // below the 0x80 minimum for two bytes), surrogates and values past U+10FFFF.
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return std::nullopt;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// Whether the Windows-1251 code page has the character.
bool inCp1251(char32_t cp) {
    static const std::set<char32_t> upperHalf = {
        0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
        0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E,
        0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC,
        0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
        0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};
    // The letters Ё (0x0401) and ё (0x0451) lie outside the run 0x0410 to 0x044F, so the set has
    // to supply them.
    return cp < 0x80 || (cp >= 0x0410 && cp <= 0x044F) || upperHalf.count(cp) > 0;
}

std::vector<std::string_view> allPairTexts() {
    std::vector<std::string_view> texts;
    for (const auto& pair : Resource::StatementPairs) {
        texts.push_back(pair.left);
        texts.push_back(pair.right);
    }
    return texts;
}

TEST(ContentTest, PlaceholderAndFirstItemAreAsGiven) {
    EXPECT_EQ(Resource::StatementPairs[0].left, "Утверждение 1");
    EXPECT_EQ(Resource::StatementPairs[0].right, "Утверждение 2");
    EXPECT_EQ(Resource::StatementPairs[1].left, "Мне нравится заниматься физкультурой");
    EXPECT_EQ(Resource::StatementPairs[1].right, "Я не люблю физические нагрузки");
}

TEST(ContentTest, EveryTextIsUtf8AndFitsWindows1251) {
    const auto texts = allPairTexts();
    ASSERT_EQ(texts.size(), 152u);
    for (auto text : texts) {
        const auto decoded = decodeUtf8(text);
        ASSERT_TRUE(decoded.has_value()) << text;
        for (char32_t cp : *decoded) {
            EXPECT_TRUE(inCp1251(cp)) << text << ": U+" << std::hex << std::uint32_t(cp);
        }
    }
    for (auto text : Resource::FacetNames) {
        EXPECT_TRUE(decodeUtf8(text).has_value()) << text;
    }
}

TEST(ContentTest, ItemTextsAreOneShortSentenceEach) {
    int withQuotes = 0;
    std::set<std::string_view> distinct;
    for (int i = 1; i <= kItemCount; ++i) {
        const auto& pair = Resource::StatementPairs[std::size_t(i)];
        for (auto text : {pair.left, pair.right}) {
            const auto length = decodeUtf8(text)->size();
            EXPECT_GE(length, 20u) << "item " << i << ": " << text;
            EXPECT_LE(length, 69u) << "item " << i << ": " << text;
            EXPECT_NE(text.back(), '.') << "item " << i;
            for (char c : text) {
                // Without the cast, bytes of Cyrillic letters would be negative where char is
                // signed and would fail as control characters.
                EXPECT_GE(static_cast<unsigned char>(c), 0x20) << "item " << i;
            }
            withQuotes += text.find('"') != std::string_view::npos ? 1 : 0;
            distinct.insert(text);
        }
        EXPECT_NE(pair.left, pair.right);
    }
    EXPECT_EQ(withQuotes, 5);
    EXPECT_EQ(distinct.size(), 150u);
}

TEST(ContentTest, ItemKeysFollowTheBlockAndFactorCycle) {
    struct Key {
        int item, factor, position, nameRow;
    };
    // The expected values fit factor = (item - 1) % 5, position = (item - 1) / 15 * 5 + factor and
    // row = position % 5 * 5 + position / 5. Item 34 gives factor 3, position 2 * 5 + 3 = 13 and
    // row 3 * 5 + 2 = 17.
    for (const Key& k :
         {Key{1, 0, 0, 0}, Key{6, 0, 0, 0}, Key{11, 0, 0, 0}, Key{2, 1, 1, 5}, Key{7, 1, 1, 5},
          Key{12, 1, 1, 5}, Key{16, 0, 5, 1}, Key{21, 0, 5, 1}, Key{26, 0, 5, 1},
          Key{34, 3, 13, 17}, Key{65, 4, 24, 24}, Key{70, 4, 24, 24}, Key{75, 4, 24, 24}}) {
        EXPECT_EQ(Resource::factorOf(k.item), k.factor) << "item " << k.item;
        EXPECT_EQ(Resource::facetPosition(k.item), k.position) << "item " << k.item;
        EXPECT_EQ(Resource::facetRowOfPosition(k.position), k.nameRow) << "item " << k.item;
    }
    std::map<int, int> perPosition, perFactor;
    std::set<int> rows;
    for (int i = 1; i <= kItemCount; ++i) {
        ++perPosition[Resource::facetPosition(i)];
        ++perFactor[Resource::factorOf(i)];
    }
    for (int k = 0; k < Resource::kFacetCount; ++k) {
        EXPECT_EQ(perPosition[k], 3) << "position " << k;
        rows.insert(Resource::facetRowOfPosition(k));
        // Swapping rows and columns of a 5 by 5 grid leaves just its diagonal in place: 0, 6, 12,
        // 18 and 24.
        EXPECT_EQ(Resource::facetRowOfPosition(k) == k, k % 6 == 0) << "position " << k;
    }
    EXPECT_EQ(rows.size(), 25u);
    for (int f = 0; f < Resource::kFactorCount; ++f) {
        EXPECT_EQ(perFactor[f], 15);
    }
}

} // namespace
} // namespace velmora
