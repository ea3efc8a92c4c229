#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "board/MapLoader.h"
#include "board/MapText.h"
#include "board/TileManager.h"
#include "engine/GameObject.h"
#include "ui/Sprite.h"

namespace volix {
namespace {

class FakeLesson : public TutorialCtrBase {
public:
    int clicks = 0;
    void ClickTutorial(engine::GameObject*) override { ++clicks; }
};

class LessonBoardTest : public test::BoardTest {
protected:
    FakeLesson* lesson = nullptr;
    engine::GameObject* list = nullptr;

    // `blockCount` faces cycle over the pairs, as in the lesson's map row.
    void BuildLesson(const char* rootName, const std::vector<std::vector<int>>& rows, int blockCount = 3) {
        GameData::GetInstance().playState = GameState::PLAY_STATE::PLAY;
        board = &GetEngine().CreateObject("@TileManager").Add<TileManager>();
        board->SetServices(&services);
        board->m_Algorithm->InitMapSize(13, 12);
        auto result = MapText::Convert(Map(rows), blockCount, false, false, MapLoader::Instance().m_MapArray);
        ASSERT_TRUE(result.ok) << result.error;
        engine::GameObject& root = GetEngine().CreateObject(rootName);
        lesson = &root.Add<FakeLesson>();
        board->m_ScriptTutorialCtr = lesson;
        list = &root.AddChild("TileList_0");
        board->CreateTileForTutorial(list);
        StepFrames(1);
    }
    // The joinable pairs among the lesson tiles still shown.
    std::vector<m_TileGuidePosition> ShownPairs() {
        std::vector<m_TileGuidePosition> pairs;
        ListJoinablePairs(
            [this](int r, int c) {
                TileInfo* t = board->At(r, c);
                return t != nullptr && t->IsShown() ? t : nullptr;
            },
            *board->m_Algorithm, pairs);
        return pairs;
    }
    void TapLesson(int row, int col) {
        board->PressLessonTile(board->At(row, col));
        board->ReleaseLessonTile(board->At(row, col));
    }
};

TEST_F(LessonBoardTest, LessonTilesBurstButKeepTheirCells) {
    BuildLesson("PF_Tutorial_5", {{}, {0, 0, 300, 300}});
    EXPECT_TRUE(services.flags.isQuestion);
    EXPECT_EQ(board->m_nRemainCount, 4.0f);
    TileInfo* first = board->At(1, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->m_bIsTutorial);
    EXPECT_EQ(first->GetGameObject().Parent(), list);
    services.flags = ItemOptionFlags{};  // lesson presses do not look at the option flags anyway
    // Find a joinable pair and take it.
    std::vector<m_TileGuidePosition> pairs;
    ListJoinablePairs([this](int r, int c) { return board->At(r, c); }, *board->m_Algorithm, pairs);
    ASSERT_FALSE(pairs.empty());
    const auto pair = pairs.front();
    TapLesson(pair.row, pair.col);
    EXPECT_EQ(lesson->clicks, 1) << "the first press of lesson 5 advances it";
    TapLesson(pair.row2, pair.col2);
    EXPECT_FALSE(board->At(pair.row, pair.col)->IsShown());
    EXPECT_NE(board->At(pair.row, pair.col), nullptr) << "the cell keeps its tile";
    EXPECT_TRUE(board->m_Algorithm->IsMoveAble(pair.row, pair.col)) << "paths may cross it again";
    EXPECT_EQ(board->m_nRemainCount, 2.0f);
    EXPECT_EQ(board->comboCount, 1);
}

// The play screen's "connectable" counter tells the pairs of a lesson board from its build on, and
// counts down as the lesson's pairs burst (their tiles keep their cells).
TEST_F(LessonBoardTest, TheConnectableCounterCountsTheShownPairs) {
    BuildLesson("PF_Tutorial_3", {{}, {0, 0, -1, 0, 0, -1, 0, 0}});
    std::vector<m_TileGuidePosition> pairs = ShownPairs();
    ASSERT_GE(pairs.size(), 2u);
    EXPECT_EQ(board->m_LabelRemovableCount, std::to_string(pairs.size()));
    while (!pairs.empty()) {
        TapLesson(pairs.front().row, pairs.front().col);
        TapLesson(pairs.front().row2, pairs.front().col2);
        pairs = ShownPairs();
        EXPECT_EQ(board->m_LabelRemovableCount, std::to_string(pairs.size()));
    }
    EXPECT_EQ(board->m_nRemainCount, 0.0f);
}

// Four tiles of one face in a row (one face for every pair, as faces repeat on the combo map):
// after the first pair the selection is over, so the third tile starts a new one instead of
// joining the hidden first tile and leaving the fourth alone.
TEST_F(LessonBoardTest, AJoinedPairEndsTheSelection) {
    BuildLesson("PF_Tutorial_3", {{}, {0, 0, 0, 0}}, 1);
    ASSERT_EQ(board->At(1, 0)->m_nNo, board->At(1, 3)->m_nNo);
    TapLesson(1, 0);
    TapLesson(1, 1);
    EXPECT_EQ(board->m_SelectedTile, nullptr);
    EXPECT_EQ(board->m_nRemainCount, 2.0f);
    TapLesson(1, 2);
    EXPECT_TRUE(board->At(1, 2)->IsShown()) << "the first tap of a pair removes nothing";
    EXPECT_EQ(board->m_SelectedTile, board->At(1, 2));
    TapLesson(1, 3);
    for (int col = 0; col < 4; ++col) EXPECT_FALSE(board->At(1, col)->IsShown()) << col;
    EXPECT_EQ(board->m_nRemainCount, 0.0f);
    EXPECT_EQ(board->m_SelectedTile, nullptr);
}

TEST_F(LessonBoardTest, FirstLessonKeepsAFailedPairAndAdvances) {
    BuildLesson("PF_Tutorial_1", {{100, 100, 100, 100}, {0, 100, 0, 100}, {100, 100, 100, 100}});
    TapLesson(1, 0);
    TapLesson(1, 2);
    EXPECT_EQ(lesson->clicks, 1);
    EXPECT_FALSE(board->At(1, 0)->m_bIsTutorial);
    EXPECT_EQ(board->m_SelectedTile, nullptr);
    EXPECT_EQ(services.vibrations, 1);
}

TEST_F(LessonBoardTest, LessonComboWindowIsThreeSeconds) {
    BuildLesson("PF_Tutorial_3", {{}, {0, 0, -1, 0, 0, -1, 0, 0}});
    for (int i = 0; i < 2; ++i) {
        const std::vector<m_TileGuidePosition> pairs = ShownPairs();
        ASSERT_FALSE(pairs.empty());
        TapLesson(pairs.front().row, pairs.front().col);
        TapLesson(pairs.front().row2, pairs.front().col2);
        StepSeconds(2.5);
    }
    EXPECT_EQ(board->maxComboInThisGame, 2);
    EXPECT_GE(board->lessonEffects, 5);
    StepSeconds(3.2);
    EXPECT_EQ(board->comboCount, 0);
}

TEST_F(LessonBoardTest, LessonPairsBurstWithNewCopiesAndShowTheComboFromTheTemplate) {
    BuildLesson("PF_Tutorial_3", {{}, {0, 0, -1, 0, 0, -1, 0, 0}});
    engine::GameObject& effects = list->AddChild("Effect");
    const std::size_t children = list->ChildCount();
    for (int i = 0; i < 2; ++i) {
        const std::vector<m_TileGuidePosition> pairs = ShownPairs();
        ASSERT_FALSE(pairs.empty());
        const auto pair = pairs.front();
        TapLesson(pair.row, pair.col);
        TapLesson(pair.row2, pair.col2);
        // Two new bursts beside the lesson's tiles, none taken from the pool.
        ASSERT_EQ(list->ChildCount(), children + 2);
        TileExploEffect* burst = list->Child(children + 1)->Get<TileExploEffect>();
        ASSERT_NE(burst, nullptr);
        EXPECT_EQ(burst->isCombo, i == 1);
        EXPECT_EQ(burst->GetGameObject().WorldPosition().x,
                  board->At(pair.row2, pair.col2)->GetGameObject().WorldPosition().x);
        for (TileExploEffect* pooled : board->exploPoolList)
            EXPECT_FALSE(pooled->GetGameObject().ActiveSelf());
        StepSeconds(1.1);
        EXPECT_EQ(list->ChildCount(), children) << "the bursts went back under the effect root";
    }
    // The second pair is a combo of 2: a copy of the combo template under the lesson's "Effect".
    ASSERT_EQ(effects.ChildCount(), 1u);
    engine::GameObject* number = effects.Child(0)->Find("Number1");
    ASSERT_NE(number, nullptr);
    EXPECT_TRUE(number->ActiveSelf());
    EXPECT_EQ(number->Get<ui::Sprite>()->SpriteName(), "combo_2");
    EXPECT_FLOAT_EQ(number->LocalPosition().x, -20.0f);
}

}  // namespace
}  // namespace volix

namespace volix {
namespace {

// The stage pair removal (as the eraser uses it) on a lesson pair hides the tiles the lesson way.
TEST_F(LessonBoardTest, StagePairRemovalOfLessonTilesKeepsTheirCells) {
    BuildLesson("PF_Tutorial_5", {{}, {0, 0, -1, -1, 0, 0}});
    std::vector<m_TileGuidePosition> pairs;
    ListJoinablePairs([this](int r, int c) { return board->At(r, c); }, *board->m_Algorithm, pairs);
    ASSERT_FALSE(pairs.empty());
    const auto pair = pairs.front();
    TileInfo* a = board->At(pair.row, pair.col);
    TileInfo* b = board->At(pair.row2, pair.col2);
    board->BurstTile(a, b);
    EXPECT_FALSE(a->IsShown());
    EXPECT_FALSE(b->IsShown());
    EXPECT_EQ(board->At(pair.row, pair.col), a) << "the lesson keeps its cells";
    EXPECT_EQ(board->At(pair.row2, pair.col2), b);
    EXPECT_TRUE(board->m_Algorithm->IsMoveAble(pair.row, pair.col));
    EXPECT_EQ(board->m_nRemainCount, 2.0f);
    EXPECT_EQ(board->comboCount, 0) << "no stage combo starts";
}

}  // namespace
}  // namespace volix
