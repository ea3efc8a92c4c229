#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "board/ShuffleRules.h"
#include "board/Tile.h"

namespace volix {
namespace {

// UpdateSpriteTile changes the face alone, while GetOption and UpdateShuffleTile carry face, type
// and timer together. The difference lets a test see which kind of exchange was made.
struct FakeTile {
    int m_nNo = 0;
    int m_nType = 0;
    float m_fTimer = 0.0f;
    void UpdateSpriteTile(int no) { m_nNo = no; }
    TileOption GetOption() const {
        TileOption option;
        option.Init(m_nNo, m_nType, true, 0, m_fTimer);
        return option;
    }
    void UpdateShuffleTile(const TileOption& option) {
        m_nNo = option.m_nNo;
        m_nType = option.m_nType;
        m_fTimer = option.m_fTimer;
    }
};

TEST(ShuffleRules, WhichTilesTakePart) {
    struct Case {
        int code;
        bool deal;
        bool play;
    };
    const Case cases[] = {{0, true, true},     {200, true, true},   {300, true, true},   {1000, true, true},
                          {800, false, true},  {803, false, true},  {500, false, false}, {604, false, false},
                          {700, false, false}, {900, false, false}, {100, false, false}, {400, false, false}};
    // Codes 800 and 803 join a play shuffle but not the deal. When the second argument is false,
    // no code takes part, whatever the phase.
    for (const auto& c : cases) {
        EXPECT_EQ(ShuffleRules::TakesPart(c.code, true, true), c.deal) << c.code;
        EXPECT_EQ(ShuffleRules::TakesPart(c.code, true, false), c.play) << c.code;
        EXPECT_FALSE(ShuffleRules::TakesPart(c.code, false, false)) << c.code;
    }
}

TEST(ShuffleRules, DealExchangesFacesPlayExchangesWholeStates) {
    FakeTile ice{3, 200, 0.0f}, bomb{800, 800, 12.5f};
    std::vector<FakeTile*> targets = {&ice, &bomb};
    // In a deal the faces swap but the types stay, so the first tile shows 800 and still has type
    // 200. The second call swaps the faces back before the full exchange is tried.
    ShuffleRules::Exchange(targets, 1, true);
    EXPECT_EQ(ice.m_nNo, 800);
    EXPECT_EQ(ice.m_nType, 200);
    ShuffleRules::Exchange(targets, 1, true);
    ShuffleRules::Exchange(targets, 1, false);
    EXPECT_EQ(ice.m_nType, 800);
    EXPECT_FLOAT_EQ(ice.m_fTimer, 12.5f);
    EXPECT_EQ(bomb.m_nType, 200);
    // Index 0 has no earlier entry to swap with, so the call changes nothing.
    ShuffleRules::Exchange(targets, 0, false);
    EXPECT_EQ(ice.m_nType, 800);
}

TEST(ShuffleRules, SwapPassKeepsEveryFaceCount) {
    std::vector<FakeTile> tiles;
    // Faces run from 1 to 7 in twos: 40 tiles give faces 1 to 6 six tiles each and face 7 four.
    for (int i = 0; i < 40; ++i) tiles.push_back({1 + i / 2 % 7, 0, 0.0f});
    std::vector<FakeTile*> list;
    // Pointers are taken after the vector has stopped growing, since a reallocation would leave
    // them dangling.
    for (auto& t : tiles) list.push_back(&t);
    auto faces = [&] {
        std::vector<int> f;
        for (auto& t : tiles) f.push_back(t.m_nNo);
        std::sort(f.begin(), f.end());
        return f;
    };
    const auto before = faces();
    std::mt19937 rng(7);
    // The callback must return an index from 0 to n - 1; the fixed seed gives the same draws on
    // each run with a given library.
    ShuffleRules::SwapPass(list, [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); });
    EXPECT_EQ(faces(), before);

    FakeTile single{5, 0, 0.0f};
    std::vector<FakeTile*> one = {&single};
    ShuffleRules::SwapPass(one, [](int n) { return n - 1; });
    EXPECT_EQ(single.m_nNo, 5);
}

TEST(ShuffleRules, BlindIndexStaysInTheRebuiltList) {
    // An index past the end moves to the last entry, so 4 in a list of 2 becomes 1. An empty list
    // has no valid index and gives -1.
    EXPECT_EQ(ShuffleRules::ClampBlindIndex(4, 2), 1);
    EXPECT_EQ(ShuffleRules::ClampBlindIndex(1, 2), 1);
    EXPECT_EQ(ShuffleRules::ClampBlindIndex(0, 0), -1);
}

}  // namespace
}  // namespace volix
