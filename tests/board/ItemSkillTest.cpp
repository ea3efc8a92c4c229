/*
 * Puts the board's skills and player items to work on small hand-written maps and checks what each
 * one removes, counts and posts. A test deals its map with StartStage, calls HoldClock, starts a
 * skill routine or presses an item button, then steps frames or seconds before it reads the tiles,
 * the counters, the events and the fake services. Position in the nested lists gives row and
 * column, -1 leaves a cell empty, and walls (100) stay out of the remaining count. Skills must
 * leave no trace of a spent item, while a normal eraser press counts one use and posts one event.
 */
#include <gtest/gtest.h>

#include <functional>

#include "BoardFixture.h"
#include "board/GameData.h"
#include "board/TileManager.h"
#include "engine/Log.h"

namespace volix {
namespace {

using test::BoardTest;

// An empty cell is null, so the null test has to come before the code is read. The comparison
// yields 0 or 1, which is added straight to the sum.
int CountCode(const TileManager& board, int code) {
    int n = 0;
    for (int r = 0; r < 13; ++r)
        for (int c = 0; c < 12; ++c) n += board.At(r, c) != nullptr && board.At(r, c)->m_nType == code;
    return n;
}

// No skill action costs an item or posts an item event.
void ExpectFree(const test::FakeBoardServices& services, const std::vector<EVENT_TYPE>& events) {
    // Spending and posting are recorded in different places, so a skill that did only one of them
    // would slip past a single check.
    EXPECT_TRUE(services.usedItems.empty());
    for (EVENT_TYPE e : events) {
        EXPECT_NE(e, EVENT_TYPE::USE_ITEM_HINT);
        EXPECT_NE(e, EVENT_TYPE::USE_ITME_BEAK);
        EXPECT_NE(e, EVENT_TYPE::USE_ITME_BEAK3);
    }
}

TEST_F(BoardTest, LetterSkillRemovesOnlyTheCurrentLetterPair) {
    // Four letters and four faces make 8 tiles. One erased pair leaves 6, and the two 601 tiles
    // must survive even though they become the current letters during the same skill.
    StartStage(Map({{}, {600, -1, 600, -1, 601, -1, 601}, {}, {0, 0, -1, 0, 0}}));
    HoldClock();
    board->StartRoutine(board->DestroyAlphabetTile());
    StepFrames(3);
    EXPECT_EQ(CountCode(*board, 600), 0);
    EXPECT_EQ(CountCode(*board, 601), 2) << "the second erase found its tile gone";
    EXPECT_TRUE(board->At(1, 4)->m_bRemovable) << "the next letters are up";
    EXPECT_EQ(board->m_nRemainCount, 6.0f);
    EXPECT_EQ(board->comboCount, 0) << "an erase is no combo step";
    ExpectFree(services, events);
}

TEST_F(BoardTest, GermSkillHitsBothGermsAndMakesThemJump) {
    StartStage(Map({{}, {0, 0}, {}, {-1, -1, 900, -1, -1, -1, -1, -1, 900}}));
    HoldClock();
    // The germs move during the test, so they are held by pointer; their starting cells would not
    // find them afterwards.
    TileInfo* a = board->At(3, 2);
    TileInfo* b = board->At(3, 8);
    board->StartRoutine(board->AttackGermTile());
    // No frame has been stepped yet: the routine deals the damage (3 to 2) and takes the board
    // hold before its first wait.
    EXPECT_EQ(a->m_nHealth, 2);
    EXPECT_EQ(b->m_nHealth, 2);
    EXPECT_TRUE(board->isNowShuffle) << "the jump holds the board";
    StepSeconds(1.0);
    EXPECT_FALSE(board->isNowShuffle);
    EXPECT_FALSE(a->m_nRow == 3 && a->m_nCol == 2);
    // The grid and the tile each store the position, and a jump must change both. A germ missing
    // from the cell it names would be lost to taps and pair searches.
    EXPECT_EQ(board->At(a->m_nRow, a->m_nCol), a);
    EXPECT_EQ(board->At(b->m_nRow, b->m_nCol), b);
    EXPECT_EQ(board->m_nRemainCount, 4.0f);
    ExpectFree(services, events);
}

TEST_F(BoardTest, GermSkillWithoutAPartnerDoesNothing) {
    // Codes 900 and 901 differ, so neither germ has a partner and both keep their full health of
    // 3.
    StartStage(Map({{}, {0, 0}, {}, {-1, -1, 900, -1, -1, -1, -1, -1, 901}}));
    HoldClock();
    board->StartRoutine(board->AttackGermTile());
    StepSeconds(1.0);
    EXPECT_EQ(board->At(3, 2)->m_nHealth, 3);
    EXPECT_EQ(board->At(3, 8)->m_nHealth, 3);
    EXPECT_FALSE(board->isNowShuffle);
}

TEST_F(BoardTest, OnePairSkillErasesAPairOfAnyKind) {
    StartStage(Map({{}, {0, 0, -1, 0, 0, -1, 0, 0}}));
    HoldClock();
    board->StartRoutine(board->DestroyOnePair());
    StepFrames(3);
    // Six faces less one pair is 4, and both counters must drop together.
    EXPECT_EQ(board->m_nRemainCount, 4.0f);
    EXPECT_EQ(board->m_nBreakableCount, 4.0f);
    EXPECT_EQ(board->comboCount, 0) << "an erase is no combo step";
    ExpectFree(services, events);
}

TEST_F(BoardTest, SeekSkillShowsTheFirstPairWithoutCost) {
    StartStage(Map({{}, {0, 0, -1, 0, 0}}));
    HoldClock();
    // This is a copy taken before the press, so the check still names the original first pair if
    // the list is rebuilt meanwhile.
    const auto first = board->guidePosition.at(0);
    board->ItemHintButtonClick(TileManager::ITEM_HINT_USE_TYPE::BONUS);
    StepFrames(2);
    EXPECT_EQ(board->used_hint_item_count, 0);
    EXPECT_EQ(board->At(first.row, first.col)->tileState, TileInfo::TILE_STATE::HINT);
    EXPECT_EQ(board->At(first.row2, first.col2)->tileState, TileInfo::TILE_STATE::HINT);
    ExpectFree(services, events);
}

TEST_F(BoardTest, FreeErasersWhileOneIsArmedPostNothing) {
    StartStage(Map({{}, {0, 0, -1, 0, 0}}));
    HoldClock();
    board->ItemBeakButtonClick(TileManager::ITEM_BEAK_USE_TYPE::NORMAL);
    // The rest of the test means nothing unless the first press really armed the eraser, hence the
    // assertion.
    ASSERT_TRUE(board->beakItem);
    board->ItemBeakButtonClick(TileManager::ITEM_BEAK_USE_TYPE::BONUS);
    board->ItemBeakButtonClick(TileManager::ITEM_BEAK_USE_TYPE::STUCK);
    board->ItemBeakButtonClick(TileManager::ITEM_BEAK_USE_TYPE::NORMAL);
    EXPECT_EQ(CountEvents(EVENT_TYPE::USE_ITEM_BEAK_BONUS), 0);
    EXPECT_EQ(CountEvents(EVENT_TYPE::USE_ITEM_BEAK_STUCK), 0);
    // Two normal presses were made, but the second came while the eraser was armed, so one event
    // and one use remain.
    EXPECT_EQ(CountEvents(EVENT_TYPE::USE_ITME_BEAK), 1);
    EXPECT_EQ(board->used_eraser_item_count, 1);
}

TEST_F(BoardTest, ErasingAnUnlistedTileTakesTheFirstOtherTileOfItsFace) {
    // The bomb at (2, 1) is walled in, so only the pair of the two free bombs is listed.
    StartStage(Map({{},
                    {100, 100, 100},
                    {100, 800, 100},
                    {100, 100, 100},
                    {},
                    {-1, -1, -1, 800, -1, -1, -1, -1, 800},
                    {},
                    {0, 0}}),
               3, 120.0f);
    HoldClock();
    board->ItemBeakButtonClick(TileManager::ITEM_BEAK_USE_TYPE::NORMAL);
    Tap(2, 1);
    StepFrames(3);
    EXPECT_EQ(board->At(2, 1), nullptr);
    EXPECT_EQ(board->At(5, 3), nullptr) << "the first other bomb in reading order";
    EXPECT_NE(board->At(5, 8), nullptr);
    // Three bombs and two faces make 5, since the walls are not counted; the tapped bomb and its
    // partner leave 3.
    EXPECT_EQ(board->m_nRemainCount, 3.0f);
}

TEST_F(BoardTest, ArmedEraserIgnoresKeysLettersBowlsAndGerms) {
    StartStage(Map({{}, {500, 500, -1, 600, 600, -1, 700, 700, -1, 900, -1, 900}, {}, {0, 0, -1, 0, 0}}));
    HoldClock();
    board->ItemBeakButtonClick(TileManager::ITEM_BEAK_USE_TYPE::NORMAL);
    // These are the first tiles of the key, letter, bowl and germ pairs. The eraser is armed once
    // before the loop, so each tap also proves that the one before did not use it up.
    for (int col : {0, 3, 6, 9}) {
        SCOPED_TRACE(col);
        Tap(1, col);
        StepFrames(3);
        EXPECT_NE(board->At(1, col), nullptr);
        EXPECT_EQ(board->m_SelectedTile, nullptr);
        EXPECT_TRUE(board->beakItem) << "the eraser stays armed";
    }
    EXPECT_EQ(board->m_nRemainCount, 12.0f);
}

struct MultiEraserCase {
    int faces;        // face tiles on the board
    float breakable;  // the breakable count the multi-eraser reads
    // Pairs gone when the run ends, which can be fewer than the count asks for when tiles run out.
    int pairsTaken;
};

class MultiEraserTest : public BoardTest, public ::testing::WithParamInterface<MultiEraserCase> {};

TEST_P(MultiEraserTest, PairsByBreakableCount) {
    const MultiEraserCase& c = GetParam();
    std::vector<int> row(static_cast<size_t>(c.faces), 0);
    StartStage(Map({{}, row}), 3);
    HoldClock();
    // The count is set apart from the board so each threshold is met with tiles to spare (and the
    // last case runs out of tiles first).
    board->m_nBreakableCount = c.breakable;
    board->ItemBeak3ButtonClick();
    // The press pauses the board at once, and the pause must last until the last pair is gone.
    EXPECT_TRUE(board->isNowPause);
    StepSeconds(3.0);
    EXPECT_FALSE(board->isNowPause);
    EXPECT_FALSE(board->beak3Item);
    // For example, 10 faces and 3 pairs leave 10 - 6 = 4.
    EXPECT_EQ(board->m_nRemainCount, static_cast<float>(c.faces - 2 * c.pairsTaken));
    EXPECT_EQ(CountEvents(EVENT_TYPE::USE_ITME_BEAK3), 1);
    EXPECT_EQ(CountEvents(EVENT_TYPE::USE_ITEM_BEAK3_END), 1);
    EXPECT_EQ(std::count(services.sounds.begin(), services.sounds.end(), TileManager::SFX_ERASER), 0)
        << "the hammers play, not the eraser sound";
}

// Counts of 3, 4, 5 and 6 give 1, 2, 2 and 3 pairs, so 4 and 6 are the steps up. The last case
// asks for 3 pairs but has 4 tiles, so it must stop at 2 and still end properly.
INSTANTIATE_TEST_SUITE_P(Count, MultiEraserTest,
                         ::testing::Values(MultiEraserCase{10, 3, 1}, MultiEraserCase{10, 4, 2},
                                           MultiEraserCase{10, 5, 2}, MultiEraserCase{10, 6, 3},
                                           MultiEraserCase{4, 6, 2}));

// The fourth press of each counted item: the limit popup, scaled time stopped, tiles face down.
TEST_F(BoardTest, FourthPressOfEachItemShowsTheLimitPopup) {
    struct Case {
        const char* name;
        // Points at the board's own counter, so the loop can preset it and then see whether the
        // press changed it.
        int* used;
        std::function<void()> press;
        EVENT_TYPE event;
    };
    StartStage(Map({{}, {0, 0, -1, 0, 0}}));
    HoldClock();
    TileManager& b = *board;
    const Case cases[] = {
        {"hint", &b.used_hint_item_count,
         [&b] { b.ItemHintButtonClick(TileManager::ITEM_HINT_USE_TYPE::NORMAL); }, EVENT_TYPE::USE_ITEM_HINT},
        {"eraser", &b.used_eraser_item_count,
         [&b] { b.ItemBeakButtonClick(TileManager::ITEM_BEAK_USE_TYPE::NORMAL); }, EVENT_TYPE::USE_ITME_BEAK},
        {"multi-eraser", &b.used_bomb_item_count, [&b] { b.ItemBeak3ButtonClick(); },
         EVENT_TYPE::USE_ITME_BEAK3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *c.used = 3;
        // Popups pile up over the three cases, so each case compares with the size just before its
        // own press.
        const size_t popups = services.popups.size();
        c.press();
        StepFrames(2);
        ASSERT_EQ(services.popups.size(), popups + 1);
        EXPECT_EQ(services.popups.back(), "ITEM_COUNT_POPUP");
        EXPECT_EQ(GetEngine().GetTime().timeScale, 0.0);
        EXPECT_TRUE(board->At(1, 0)->isClose);
        EXPECT_FALSE(board->isItemBonus);
        // A refused press is not counted, so the counter stays at the limit of 3.
        EXPECT_EQ(*c.used, 3);
        EXPECT_EQ(CountEvents(c.event), 0);
        // Confirming restarts scaled time and turns the tiles face up again. Without it the next
        // case would begin with its expected state already in place and prove nothing.
        services.popupConfirm();
        StepFrames(30);
        EXPECT_EQ(GetEngine().GetTime().timeScale, 1.0);
        EXPECT_FALSE(board->At(1, 0)->isClose);
    }
    EXPECT_FALSE(board->beakItem);
    EXPECT_FALSE(board->beak3Item);
    EXPECT_TRUE(services.usedItems.empty());
}

}  // namespace
}  // namespace volix

namespace volix {
namespace {

TEST_F(BoardTest, ScavengerTakesOneOrTwoPairsWhateverTheBreakableCount) {
    // 24 tiles are enough for the whole loop: four runs of at most two pairs take 16.
    StartStage(Map({{}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}), 30);
    HoldClock();
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE(run);
        // An equal count logged by an earlier run would otherwise satisfy the log check below.
        engine::ClearLogHistory();
        const float before = board->m_nRemainCount;
        board->StartRoutine(board->UseBeak3Item(TileManager::ITEM_BEAK_USE_TYPE::CHARACTER));
        StepSeconds(3.0);
        // A drop from 24 to 20, for instance, gives 2 pairs, which must match the logged number.
        const int pairs = static_cast<int>(before - board->m_nRemainCount) / 2;
        EXPECT_TRUE(pairs == 1 || pairs == 2) << pairs;
        EXPECT_TRUE(engine::LogContains("beakCount: " + std::to_string(pairs)));
    }
    EXPECT_TRUE(services.usedItems.empty());
    EXPECT_EQ(CountEvents(EVENT_TYPE::USE_ITEM_BEAK3_END), 4);
}

TEST_F(BoardTest, BombItemTakesEveryTileOfTheFaceATenthOfASecondApart) {
    // Bombs carry their code as their face: four tiles of one face.
    StartStage(Map({{}, {800, -1, 800, -1, 800, -1, 800}, {}, {0, 0}}), 3, 120.0f);
    HoldClock();
    board->ItemBombButtonClick();
    // The tap picks the face to clear. Column 4 is in the middle of the row, which tells the
    // tapped tile's turn apart from reading order: 4 first, then 0, 2 and 6.
    Tap(1, 4);
    EXPECT_EQ(board->At(1, 4), nullptr) << "the tapped tile goes at once";
    EXPECT_NE(board->At(1, 0), nullptr);
    StepSeconds(0.1);
    EXPECT_EQ(board->At(1, 0), nullptr) << "then the others in reading order";
    EXPECT_NE(board->At(1, 2), nullptr);
    StepSeconds(0.1);
    EXPECT_EQ(board->At(1, 2), nullptr);
    EXPECT_NE(board->At(1, 6), nullptr);
    StepSeconds(0.15);
    EXPECT_EQ(board->At(1, 6), nullptr);
    // Four bombs and two faces make 6, so only the faces are left in both counters.
    EXPECT_EQ(board->m_nRemainCount, 2.0f);
    EXPECT_EQ(board->m_nBreakableCount, 2.0f);
    EXPECT_FALSE(board->bombItem);
    EXPECT_EQ(services.bombItemCount, 10);
}

}  // namespace
}  // namespace volix
