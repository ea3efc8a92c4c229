/*
 * Taps tiles on a live board and checks what follows: the selection, the sounds, the touch area,
 * the selection markers and the picture sizes. SetUp picks the template and atlas, Start builds
 * the stage from them, and Press then sends a tap by one of three routes, so a test may change the
 * template only between SetUp and Start. Results are read back from the board and from the
 * recorded sounds in services. The lesson tests build their board by hand instead, because their
 * tiles must sit in a list inside a lesson root.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoardFixture.h"
#include "board/MapLoader.h"
#include "board/MapText.h"
#include "board/MoveListing.h"
#include "board/TileKinds.h"
#include "engine/GameObject.h"
#include "ui/Controls.h"
#include "ui/Sprite.h"
#include "ui/UISystem.h"

namespace volix {
namespace {

using test::BoardTest;

// Cell calls the board by row and column, Point sends a press and release through the engine's
// input at a screen position, and Path clicks the tile's game object with ClickNow.
enum class Route { Cell, Point, Path };

// A stage board of real tile views under a widget root, so taps can come from the engine's input.
class TileTouchTest : public BoardTest {
protected:
    void SetUp() override {
        tilePrefab = ui::Prefab::Load("PF_Tile");
        ASSERT_TRUE(tilePrefab) << ui::Prefab::LastError();
        services.tileAtlas = "Tile_21002";
    }

    // Row 0 is left empty in the maps used here, so {{}, {0, 0}} puts its two tiles at (1, 0) and
    // (1, 1). The UI root and screen size must be set before PointOf can give useful screen
    // positions, and the closing frame lets the components catch up with the new tiles.
    void Start(const std::vector<std::vector<int>>& rows) {
        StartStage(Map(rows), 3, 120.0f);
        HoldClock();
        board->GetGameObject().Add<ui::UIRoot>();
        ui::UISystem::Ins().SetScreenSize(1080, 1920);
        StepFrames(1);
    }

    // The screen point in the middle of a tile's touch area.
    engine::Vector2 PointOf(TileInfo* tile) {
        engine::GameObject& object = tile->GetGameObject();
        // The collider's center is local to the tile, so it goes through world space before it
        // becomes a screen point.
        const engine::Vector2 center = object.Get<ui::BoxCollider>()->Center();
        return ui::UISystem::Ins().WorldToScreen(object, object.LocalToWorld({center.x, center.y, 0}));
    }

    // Reports nothing about whether the tap was taken, and drops ClickNow's result, so the same
    // call serves for taps that should be refused. Callers judge by the selection and the sounds.
    void Press(TileInfo* tile, Route route) {
        engine::Input& input = GetEngine().GetInput();
        switch (route) {
            case Route::Cell:
                board->PressCell(tile->m_nRow, tile->m_nCol);
                board->ReleaseCell(tile->m_nRow, tile->m_nCol);
                break;
            case Route::Point:
                input.Press(PointOf(tile));
                // The point is worked out again after the press, so the release follows the tile
                // if the press moved it.
                input.Release(PointOf(tile));
                break;
            case Route::Path:
                ClickNow(tile->GetGameObject());
                break;
        }
    }

    // Finds a pair by the game's own joining rules, so tests don't depend on where the faces were
    // dealt. An empty list is reported with EXPECT because ASSERT can't be used in a function that
    // returns a value; the caller then gets a default pair.
    m_TileGuidePosition FirstPair() {
        std::vector<m_TileGuidePosition> pairs;
        ListJoinablePairs(
            [this](int r, int c) {
                // Hidden tiles are passed off as empty cells, so a tile already removed can't be
                // offered in a pair.
                TileInfo* t = board->At(r, c);
                return t != nullptr && t->IsShown() ? t : nullptr;
            },
            *board->m_Algorithm, pairs);
        EXPECT_FALSE(pairs.empty());
        return pairs.empty() ? m_TileGuidePosition{} : pairs.front();
    }

    // A shown tile whose face differs from the tile's.
    TileInfo* OtherFace(TileInfo* tile) {
        // Requiring a removable tile leaves out stones, which can't take the selection. Gives null
        // when nothing fits, so callers assert on the result.
        for (TileInfo* t : board->AllTiles())
            if (t->IsShown() && t->m_bRemovable && t->m_nNo != tile->m_nNo) return t;
        return nullptr;
    }

    // Gives a minus b: a marker at x 90 over a tile at x 100 yields -10. Both positions must be
    // measured under the same parent.
    static engine::Vector3 Offset(engine::Vector3 a, engine::Vector3 b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }
};

class TileTouchRouteTest : public TileTouchTest, public ::testing::WithParamInterface<Route> {};

// Runs once for each route with the same expectations, which is what holds the three routes to the
// same behaviour. The second half needs the tiles left over from the first.
TEST_P(TileTouchRouteTest, TapsJoinAPairAsTheCellCallsDo) {
    Start({{}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}});
    const auto pair = FirstPair();
    TileInfo* first = board->At(pair.row, pair.col);
    TileInfo* second = board->At(pair.row2, pair.col2);
    // Cleared after the stage has started, so the list compared below holds only the sounds of the
    // two taps.
    services.sounds.clear();

    Press(first, GetParam());
    EXPECT_EQ(board->m_SelectedTile, first);
    EXPECT_FALSE(first->touchArea) << "the released selection takes no second press";
    EXPECT_TRUE(board->m_TileSelector->ActiveSelf());

    Press(second, GetParam());
    EXPECT_EQ(board->m_SelectedTile, nullptr);
    EXPECT_FALSE(first->IsShown());
    EXPECT_FALSE(second->IsShown());
    // The cell is already empty here while the tile's TileInfo can still be read, which is why
    // first and second were fetched before the taps.
    EXPECT_EQ(board->At(pair.row, pair.col), nullptr);
    // Twelve tiles were dealt and two joined, 12 - 2 = 10.
    EXPECT_EQ(board->m_nRemainCount, 10.0f);
    EXPECT_EQ(board->comboCount, 1);
    // The second tap plays the select sound too, before the burst of the pair.
    EXPECT_EQ(services.sounds, (std::vector<int>{TileManager::SFX_TILE_SELECT, TileManager::SFX_TILE_SELECT,
                                                 TileManager::SFX_TILE_BURST}));
    EXPECT_FALSE(board->m_TileSelector->ActiveSelf());
    EXPECT_TRUE(first->touchArea) << "unselection gives the touch area back";

    // A failed pair moves the selection to the new tile.
    TileInfo* third = nullptr;
    // Keeps the last shown tile found. Its partner below has a different face, so the two can't
    // join.
    for (TileInfo* t : board->AllTiles())
        if (t->IsShown()) third = t;
    ASSERT_NE(third, nullptr);
    TileInfo* fourth = OtherFace(third);
    ASSERT_NE(fourth, nullptr);
    Press(third, GetParam());
    Press(fourth, GetParam());
    EXPECT_EQ(board->m_SelectedTile, fourth);
    EXPECT_TRUE(third->touchArea);
    EXPECT_TRUE(third->IsShown());
}

// The lambda turns the route into the test's name suffix, so a failure shows which route broke.
// The suffixes must be unique.
INSTANTIATE_TEST_SUITE_P(Routes, TileTouchRouteTest,
                         ::testing::Values(Route::Cell, Route::Point, Route::Path), [](const auto& info) {
                             return std::string(info.param == Route::Cell    ? "cell"
                                                : info.param == Route::Point ? "point"
                                                                             : "path");
                         });

// Selecting a tile clears touchArea at once, but its collider follows only on a later frame. The
// test covers both moments: the tap before the frame, and the hit test and taps after it.
TEST_F(TileTouchTest, SwitchedOffTouchAreaRefusesTheTap) {
    Start({{}, {0, 0, 0, 0}, {100, 100}});
    TileInfo* tile = board->At(1, 0);
    Press(tile, Route::Point);
    ASSERT_EQ(board->m_SelectedTile, tile);
    services.sounds.clear();
    // Refused at once, before the collider mirrors the switch.
    ClickNow(tile->GetGameObject());
    EXPECT_TRUE(services.sounds.empty());

    StepFrames(1);
    auto* collider = tile->GetGameObject().Get<ui::BoxCollider>();
    EXPECT_FALSE(collider->IsEnabled());
    // Compared with the tile's own object and not with null, since something else may lie under
    // that point.
    EXPECT_NE(ui::UISystem::Ins().HitTest(PointOf(tile).x, PointOf(tile).y), &tile->GetGameObject());
    Press(tile, Route::Point);
    Press(tile, Route::Path);
    EXPECT_TRUE(services.sounds.empty());
    EXPECT_EQ(board->m_SelectedTile, tile);

    // Another face takes the selection; the first tile's area comes back on.
    TileInfo* other = OtherFace(tile);
    // The two stones in row 2 aren't removable, so the other face has to come from row 1.
    ASSERT_NE(other, nullptr);
    Press(other, Route::Point);
    StepFrames(1);
    EXPECT_TRUE(collider->IsEnabled());
    EXPECT_EQ(ui::UISystem::Ins().HitTest(PointOf(tile).x, PointOf(tile).y), &tile->GetGameObject());

    // A stone takes the tap on its area but is not removable: no sound, no selection, no press
    // feedback.
    services.sounds.clear();
    engine::GameObject& stone = board->At(2, 0)->GetGameObject();
    ASSERT_NE(stone.Get<ui::ButtonScale>(), nullptr);
    EXPECT_FALSE(stone.Get<ui::ButtonScale>()->IsEnabled());
    EXPECT_TRUE(other->GetGameObject().Get<ui::ButtonScale>()->IsEnabled());
    Press(board->At(2, 0), Route::Point);
    EXPECT_TRUE(services.sounds.empty());
    EXPECT_EQ(board->m_SelectedTile, other);
    EXPECT_FLOAT_EQ(stone.Find("NormalState")->LocalScale().x, 1.0f);
}

// Columns 0 to 3 hold ordinary tiles and columns 4 and 5 blind ones, so both sources of the
// marker's depth are met.
TEST_F(TileTouchTest, MarkerSitsOverTheSelectionAndFollowsIt) {
    Start({{}, {0, 0, 0, 0, 1000, 1000}});
    ASSERT_NE(board->m_TileSelector, nullptr);
    ASSERT_NE(board->comboTileSelector, nullptr);
    engine::GameObject* marker = board->m_TileSelector;
    EXPECT_EQ(marker->Parent(), board->m_RootMap);
    EXPECT_FALSE(marker->ActiveSelf());
    EXPECT_EQ(marker->Get<ui::Sprite>()->SpriteName(), "tile_select");
    EXPECT_EQ(marker->Get<ui::Sprite>()->AtlasName(), "Tile_21002");
    EXPECT_NE(marker->Get<ui::Sprite>()->Look(), nullptr);

    TileInfo* tile = board->At(1, 0);
    Press(tile, Route::Point);
    EXPECT_TRUE(marker->ActiveSelf());
    const engine::Vector3 offset = Offset(marker->LocalPosition(), tile->GetGameObject().LocalPosition());
    EXPECT_FLOAT_EQ(offset.x, -10.0f);
    EXPECT_FLOAT_EQ(offset.y, 32.0f);
    EXPECT_EQ(marker->Get<ui::Sprite>()->Depth(), tile->GetTileBackgroundDepth() + 2);
    EXPECT_EQ(tile->GetTileBackgroundDepth(), tile->bgDepth);
    // The marker sits 2 above the background, so 514 means a background depth of at least 512,
    // even after the release.
    EXPECT_GE(marker->Get<ui::Sprite>()->Depth(), 514) << "above the lifted tile's background";
    // The marker pops from 1.7 times its size back to it.
    StepFrames(1);
    EXPECT_GT(marker->LocalScale().x, 1.0f);
    StepSeconds(0.1);
    EXPECT_FLOAT_EQ(marker->LocalScale().x, 1.0f);

    // A blind tile's marker sits over its cover.
    board->UnSelectedTile();
    TileInfo* blind = board->At(1, 4);
    Press(blind, Route::Point);
    EXPECT_EQ(board->m_SelectedTile, blind);
    EXPECT_FLOAT_EQ(Offset(marker->LocalPosition(), blind->GetGameObject().LocalPosition()).x, -10.0f);
    // For a blind tile the background depth is that of its cover, where the plain tile above gave
    // bgDepth.
    EXPECT_EQ(blind->GetTileBackgroundDepth(), blind->coverDepth);
    EXPECT_EQ(marker->Get<ui::Sprite>()->Depth(), blind->coverDepth + 2);

    board->UnSelectedTile();
    EXPECT_FALSE(marker->ActiveSelf());
    EXPECT_FALSE(board->comboTileSelector->ActiveSelf());
    // No frame has been stepped since the blind tile was selected, so a scale of 1 can't come from
    // a pop that ran its full time.
    EXPECT_FLOAT_EQ(marker->LocalScale().x, 1.0f);
}

TEST_F(TileTouchTest, ComboUsesTheComboMarker) {
    Start({{}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}});
    const auto pair = FirstPair();
    Press(board->At(pair.row, pair.col), Route::Point);
    Press(board->At(pair.row2, pair.col2), Route::Point);
    ASSERT_EQ(board->comboCount, 1);
    engine::GameObject* combo = board->comboTileSelector;
    EXPECT_EQ(combo->Get<ui::Sprite>()->SpriteName(), "tile_select_combo");
    EXPECT_NE(combo->Get<ui::Sprite>()->Look(), nullptr);

    TileInfo* next = nullptr;
    for (TileInfo* t : board->AllTiles())
        if (t->IsShown()) next = t;
    ASSERT_NE(next, nullptr);
    Press(next, Route::Path);
    EXPECT_TRUE(combo->ActiveSelf());
    EXPECT_FALSE(board->m_TileSelector->ActiveSelf());
    EXPECT_FLOAT_EQ(Offset(combo->LocalPosition(), next->GetGameObject().LocalPosition()).y, 32.0f);

    // Once the combo window has closed the plain marker is back.
    board->UnSelectedTile();
    StepSeconds(2.0);
    ASSERT_EQ(board->comboCount, 0);
    Press(next, Route::Path);
    EXPECT_TRUE(board->m_TileSelector->ActiveSelf());
    EXPECT_FALSE(combo->ActiveSelf());
}

TEST_F(TileTouchTest, IconIsPixelPerfectThenScaled) {
    // A template whose icon is not the picture's size.
    nlohmann::json root = tilePrefab->Root();
    // Changes a copy of the template's JSON, which is then built into a new prefab before Start
    // uses it.
    root["children"][0]["children"][1]["sprite"]["size"] = {40, 40};
    // The node is reached by index, so this fails if the template's children are ever reordered.
    ASSERT_EQ(root["children"][0]["children"][1]["name"], "SpriteBurstTile");
    std::string error;
    tilePrefab = ui::Prefab::FromJson(root, "PF_Tile_small", error);
    ASSERT_TRUE(tilePrefab) << error;
    Start({{}, {0, 0, 500, 500}});
    for (TileInfo* tile : {board->At(1, 0), board->At(1, 2)}) {
        engine::GameObject* icon = tile->GetGameObject().Find("NormalState/SpriteBurstTile");
        const auto* look = icon->Get<ui::Sprite>()->Look();
        ASSERT_NE(look, nullptr);
        EXPECT_FLOAT_EQ(icon->Get<ui::Sprite>()->Width(), static_cast<float>(look->width));
        EXPECT_FLOAT_EQ(icon->Get<ui::Sprite>()->Height(), static_cast<float>(look->height));
        // The size comes from the picture and the shrinking from the scale: a picture 80 wide
        // keeps Width 80 and is drawn at 0.9. Kind 500 stays at full scale.
        EXPECT_FLOAT_EQ(icon->LocalScale().x, tile->m_nType == 500 ? 1.0f : 0.9f);
    }
}

// Works on a single view without a board. The stone must come first, so that its cover size is
// there to be lost when the view is set up again as a blind tile.
TEST_F(TileTouchTest, MiniMapStoneCoverIsPixelPerfectAndAReusedViewLosesIt) {
    engine::GameObject& object = ui::Instantiate(*tilePrefab, nullptr);
    TileInfo& view = object.Add<TileInfo>();
    Tile stone;
    stone.m_nType = Constants::kTILE_STONE;
    stone.m_nNo = Constants::kTILE_STONE;
    view.InitForMiniMap(stone, "Tile_21002");
    StepFrames(1);
    auto* cover = object.Find("NormalState/Obstacle")->Get<ui::Sprite>();
    ASSERT_NE(cover->Look(), nullptr);
    EXPECT_EQ(cover->SpriteName(), "100");
    EXPECT_FLOAT_EQ(cover->Width(), static_cast<float>(cover->Look()->width));
    EXPECT_FLOAT_EQ(cover->Height(), static_cast<float>(cover->Look()->height));
    // If the stone's picture were also 89 wide, the width check after the second setup could not
    // tell a restored size from a leftover one.
    EXPECT_NE(cover->Width(), 89.0f) << "the stone picture differs from the template's cover";

    // The blind cover's picture is smaller than the template's cover, which it gets back.
    Tile blind;
    blind.m_nType = Constants::kTILE_BLIND;
    view.InitForMiniMap(blind, "Tile_21002");
    StepFrames(1);
    EXPECT_EQ(cover->SpriteName(), "1000");
    EXPECT_FLOAT_EQ(cover->Width(), 89.0f);
    EXPECT_FLOAT_EQ(cover->Height(), 124.0f);
}

// A lesson under the board root at child 4, with its marker first in its tile list.
class LessonTouchTest : public BoardTest {
protected:
    // ClickTutorial does nothing but count, so it changes neither the selection nor the marker
    // that the test looks at.
    struct Lesson : TutorialCtrBase {
        int clicks = 0;
        void ClickTutorial(engine::GameObject*) override { ++clicks; }
    };
    engine::GameObject* list = nullptr;
    engine::GameObject* lessonMarker = nullptr;

    // Does by hand what a lesson stage needs, in order: the board and its services, the map, the
    // lesson root with its list and marker, and only then the tiles.
    void BuildLesson(const std::vector<std::vector<int>>& rows) {
        GameData::GetInstance().playState = GameState::PLAY_STATE::PLAY;
        board = &GetEngine().CreateObject("@TileManager").Add<TileManager>();
        board->SetServices(&services);
        board->m_PrefabTile = ui::Prefab::Load("PF_Tile");
        board->m_Algorithm->InitMapSize(13, 12);
        auto result = MapText::Convert(Map(rows), 3, false, false, MapLoader::Instance().m_MapArray);
        ASSERT_TRUE(result.ok) << result.error;
        // The root map already has one child at index 0; the three fillers take 1 to 3, so the
        // lesson lands on 4.
        for (const char* fixture : {"Fixture1", "Fixture2", "Fixture3"}) board->m_RootMap->AddChild(fixture);
        engine::GameObject& root = board->m_RootMap->AddChild("PF_Tutorial_3");
        ASSERT_EQ(board->m_RootMap->Child(4), &root);
        board->m_ScriptTutorialCtr = &root.Add<Lesson>();
        list = &root.AddChild("TileList_0");
        // Added before the tiles so that it stays child 0 of the list, and hidden so that only a
        // tap can account for it showing.
        lessonMarker = &list->AddChild("TileSelecter");
        lessonMarker->SetActive(false);
        board->CreateTileForTutorial(list);
        board->GetGameObject().Add<ui::UIRoot>();
        ui::UISystem::Ins().SetScreenSize(1080, 1920);
        StepFrames(1);
    }
};

TEST_F(LessonTouchTest, LessonTapShowsTheLessonMarkerAndTheBurstHidesIt) {
    BuildLesson({{}, {0, 0}});
    TileInfo* tile = board->At(1, 0);
    TileInfo* partner = board->At(1, 1);
    ASSERT_EQ(tile->m_nNo, partner->m_nNo);
    EXPECT_EQ(list->Child(0), lessonMarker) << "the tiles come after the lesson's marker";

    ASSERT_TRUE(ClickNow(tile->GetGameObject())) << LastClickFailure();
    EXPECT_EQ(board->m_SelectedTile, tile);
    EXPECT_TRUE(lessonMarker->ActiveSelf());
    EXPECT_FALSE(board->m_TileSelector->ActiveSelf());
    const engine::Vector3 at = tile->GetGameObject().LocalPosition();
    // The lesson's marker has its own offset of (-5, 30), unlike the board marker's (-10, 32).
    EXPECT_FLOAT_EQ(lessonMarker->LocalPosition().x, at.x - 5.0f);
    EXPECT_FLOAT_EQ(lessonMarker->LocalPosition().y, at.y + 30.0f);
    EXPECT_EQ(lessonMarker->Get<ui::Widget>(), nullptr) << "a bare marker takes no depth";

    EXPECT_TRUE(ClickNow(partner->GetGameObject())) << LastClickFailure();
    EXPECT_FALSE(partner->IsShown());
    EXPECT_FALSE(tile->IsShown());
    EXPECT_FALSE(lessonMarker->ActiveSelf());
    EXPECT_EQ(board->m_nRemainCount, 0.0f);
}

}  // namespace
}  // namespace volix
