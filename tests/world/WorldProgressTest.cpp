#include <gtest/gtest.h>

#include <vector>

#include "world/WorldProgress.h"

namespace volix {
namespace {

r_stage_info Ref(int stageId, int country, int type = 1) {
    r_stage_info row;
    row._stage_id(stageId);
    row._stage_type(type);
    row._country_id(country);
    row._city_id(stageId / 100);
    return row;
}

// Country 21001 with ten cities of ten stages and one extra type-3 stage in its first city,
// country 21002 with one city, and the weekly world-rank stage.
std::vector<r_stage_info> World() {
    std::vector<r_stage_info> rows;
    for (int city = 0; city < 10; ++city)
        for (int n = 1; n <= 10; ++n) rows.push_back(Ref((2001101 + city) * 100 + n, 21001, n == 10 ? 2 : 1));
    rows.push_back(Ref(200110111, 21001, 3));
    for (int n = 1; n <= 10; ++n) rows.push_back(Ref(2002101 * 100 + n, 21002));
    r_stage_info rank = Ref(200900101, 0, 3);
    rank._continent_id(20009);
    rows.push_back(rank);
    return rows;
}

p_stage_info Row(const r_stage_info& ref, float clearTime, int stars) {
    p_stage_info row;
    row._stage_id(ref._stage_id());
    row._country_id(ref._country_id());
    row._city_id(ref._city_id());
    row._clear_time(clearTime);
    row._get_star(stars);
    return row;
}

// The player's rows: the first `cleared` stages of the play order cleared (stars 0..3 round
// robin from `firstStars`), then the next one open.
std::vector<p_stage_info> Played(const std::vector<r_stage_info>& world, int cleared, int firstStars = 1,
                                 bool nextOpen = true) {
    std::vector<p_stage_info> rows;
    int i = 0;
    for (const r_stage_info& ref : world) {
        if (ref._stage_type() == 3) continue;
        if (i < cleared)
            rows.push_back(Row(ref, 30, (firstStars + i) % 4));
        else if (i == cleared && nextOpen)
            rows.push_back(Row(ref, 0, 0));
        else
            break;
        ++i;
    }
    return rows;
}

TEST(WorldProgress, ANewSaveOpensOnlyTheFirstCountryWithItsTarget) {
    const auto world = World();
    const auto player = Played(world, 0);
    const WorldProgress progress(world, player);
    EXPECT_TRUE(progress.IsCountryOpen(21001));
    EXPECT_FALSE(progress.IsCountryOpen(21002));
    EXPECT_TRUE(progress.IsCityOpen(2001101));
    EXPECT_FALSE(progress.IsCityOpen(2001102));
    ASSERT_NE(progress.TargetStage(), nullptr);
    EXPECT_EQ(progress.TargetStage()->_stage_id(), WorldProgress::kTutorialStage);
    EXPECT_EQ(progress.HeaderStars(), (StarSum{0, 3 * 110}));
    EXPECT_EQ(progress.CountryStars(21001), (StarSum{0, 3 * 101}));
    EXPECT_EQ(progress.ClearedCityCount(21001), 0);
    EXPECT_EQ(progress.NextCountry(), 21002);
    // Every stage of the first country, the type-3 one too, stands before the next.
    EXPECT_EQ(progress.StagesLeftBefore(21002), 101);
}

TEST(WorldProgress, AZeroStarClearCountsAsClearedAndAddsNoStars) {
    const auto world = World();
    auto player = Played(world, 0);
    player[0]._clear_time(12.5f);
    const WorldProgress progress(world, player);
    EXPECT_TRUE(WorldProgress::IsCleared(player[0]));
    EXPECT_EQ(progress.TargetStage(), nullptr);
    EXPECT_EQ(progress.CityStars(2001101), (StarSum{0, 33}));
    EXPECT_EQ(progress.StagesLeftBefore(21002), 100);
}

TEST(WorldProgress, CityStatesByClearedRows) {
    const auto world = World();
    struct Case {
        int cleared;
        bool landmarkOpen;
        bool cityCleared;
        bool stamp;
        int clearedCities;
    };
    const Case cases[] = {
        {9, true, false, false, 0},   // nine cleared, the landmark open: not yet
        {10, true, true, true, 1},    // all ten, the next city's first stage open
        {10, false, true, true, 1},   // all ten and nothing open beyond
        {45, true, true, true, 4},    // four cities and half of the fifth
        {100, true, true, true, 10},  // the whole country, the next country opened
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cleared);
        const auto player = Played(world, c.cleared, 1, c.landmarkOpen);
        const WorldProgress progress(world, player);
        EXPECT_EQ(progress.IsCityCleared(2001101), c.cityCleared);
        EXPECT_EQ(progress.CityShowsStamp(2001101), c.stamp);
        EXPECT_EQ(progress.ClearedCityCount(21001), c.clearedCities);
    }
    const auto wholeCountry = Played(world, 100);
    const WorldProgress reached(world, wholeCountry);
    EXPECT_TRUE(reached.IsCountryOpen(21002));
    EXPECT_EQ(reached.TargetStage()->_country_id(), 21002);
}

TEST(WorldProgress, StarSumsUseTheirOwnFiltersAndDenominators) {
    const auto world = World();
    auto player = Played(world, 3, 3);              // stars 3, 0, 1, then stage 4 open
    player.back()._get_star(2);                     // an open stage's stars count only in the city row
    p_stage_info special = Row(world[100], 20, 3);  // the cleared type-3 stage
    player.push_back(special);
    const WorldProgress progress(world, player);
    EXPECT_EQ(progress.HeaderStars(), (StarSum{3 + 0 + 1 + 3, 3 * 110}));
    EXPECT_EQ(progress.CountryStars(21001), (StarSum{7, 3 * 101}));
    EXPECT_EQ(progress.CityStars(2001101), (StarSum{3 + 0 + 1 + 2 + 3, 33}));
    EXPECT_EQ(progress.PassportStars(), 7);
}

TEST(WorldProgress, CountriesCountOnlyStagesBelowTypeThree) {
    const auto world = World();
    EXPECT_EQ(WorldProgress(world, {}).Countries(), (std::vector<int>{21001, 21002}));
}

TEST(WorldProgress, AllClearedLeavesNoTargetAndNoNextCountry) {
    const auto world = World();
    const auto player = Played(world, 110, 1, false);
    const WorldProgress progress(world, player);
    EXPECT_EQ(progress.TargetStage(), nullptr);
    EXPECT_EQ(progress.NextCountry(), 21003);
    EXPECT_FALSE(progress.CountryExists(progress.NextCountry()));
}

TEST(WorldProgress, GroupByCityOrdersByStageAndKeepsFirstAppearance) {
    std::vector<r_stage_info> rows = {Ref(200110202, 21001), Ref(200110101, 21001), Ref(200110201, 21001),
                                      Ref(200110102, 21001)};
    const auto groups = WorldProgress::GroupByCity(rows);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0][0]._stage_id(), 200110101);
    EXPECT_EQ(groups[0][1]._stage_id(), 200110102);
    EXPECT_EQ(groups[1][0]._stage_id(), 200110201);
}

}  // namespace
}  // namespace volix
