/*
 * Checks what a tile's view shows at rest, when pressed and after removal. Tests set the atlas,
 * start a stage, hold the clock and step a frame before reading the sprites, since the view's
 * children are looked up by their path in the template.
 */
#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "board/TileKinds.h"
#include "engine/GameObject.h"
#include "ui/Label.h"
#include "ui/Sprite.h"

namespace volix {
namespace {

using test::BoardTest;

// Gives null when the path has no child, so a test that can't be sure of the child must check
// before using the sprite.
ui::Sprite* SpriteOf(TileInfo* tile, const char* path) {
    engine::GameObject* child = tile->GetGameObject().Find(path);
    return child ? child->Get<ui::Sprite>() : nullptr;
}

class TileViewTest : public BoardTest {
protected:
    void SetUp() override {
        tilePrefab = ui::Prefab::Load("PF_Tile");
        ASSERT_TRUE(tilePrefab) << ui::Prefab::LastError();
        // Differs from the template's own atlas, Tile_21001, so a view that ignored the services'
        // choice would be noticed.
        services.tileAtlas = "Tile_21003";
    }
};

// The map mixes ordinary faces in row 1 with special kinds in row 3, and one loop holds them all
// to the same rule: the icon is named after m_nNo and a cover after m_nType.
TEST_F(TileViewTest, EachCellShowsTheSpriteOfItsFaceOrKind) {
    StartStage(Map({{}, {0, 0, 0, 0, 0, 0}, {}, {300, 300, 800, 800, 100, 200, 200, 1000, 1000}}), 3, 120.0f);
    HoldClock();
    StepFrames(1);
    int checked = 0;
    for (int r = 0; r < 13; ++r)
        for (int c = 0; c < 12; ++c) {
            TileInfo* tile = board->At(r, c);
            if (tile == nullptr) continue;
            ++checked;
            // Adds the tile's name to a failure inside the loop, which would otherwise not say
            // which cell it came from.
            SCOPED_TRACE(tile->GetGameObject().Name());
            ui::Sprite* icon = SpriteOf(tile, "NormalState/SpriteBurstTile");
            ASSERT_NE(icon, nullptr);
            EXPECT_EQ(icon->AtlasName(), "Tile_21003");
            EXPECT_EQ(icon->SpriteName(), std::to_string(tile->m_nNo));
            ASSERT_NE(icon->Look(), nullptr) << "the atlas lacks " << icon->SpriteName();
            if (tile->m_nType == 0) EXPECT_FALSE(icon->Look()->picture.empty());
            // Kinds 800 and 100 are in the map as well and must show no cover on the board.
            const bool covered = tile->m_nType == 300 || tile->m_nType == 200 || tile->m_nType == 1000;
            engine::GameObject* cover = tile->GetGameObject().Find("NormalState/Obstacle");
            EXPECT_EQ(cover->ActiveSelf(), covered);
            if (covered) {
                EXPECT_EQ(SpriteOf(tile, "NormalState/Obstacle")->SpriteName(),
                          std::to_string(tile->m_nType));
                EXPECT_NE(SpriteOf(tile, "NormalState/Obstacle")->Look(), nullptr);
            }
            EXPECT_NE(SpriteOf(tile, "NormalState/Background")->Look(), nullptr);
        }
    // Six tiles in row 1 and nine in row 3 make 15; without this the loop would pass on an empty
    // board.
    EXPECT_EQ(checked, 15);
    // Two faces of the same number show the same picture; different numbers differ.
    TileInfo* a = board->At(1, 0);
    for (int c = 1; c < 6; ++c) {
        TileInfo* b = board->At(1, c);
        const auto* la = SpriteOf(a, "NormalState/SpriteBurstTile")->Look();
        const auto* lb = SpriteOf(b, "NormalState/SpriteBurstTile")->Look();
        // Compares the look pointers, so tiles with the same number must share one look. Equal
        // numbers must match and unequal ones must not.
        EXPECT_EQ(a->m_nNo == b->m_nNo, la == lb);
    }
    // Column 2 of row 3 is the first tile of kind 800, the one with a countdown.
    auto* timer = board->At(3, 2)->GetGameObject().Find("NormalState/SpriteBurstTile/Timer");
    EXPECT_TRUE(timer->ActiveSelf());
    EXPECT_EQ(timer->Get<ui::Label>()->Text(), "20");
    EXPECT_EQ(timer->Get<ui::Label>()->GetColor().r, 1.0f);
}

TEST_F(TileViewTest, RemovedTileIsHiddenNotDestroyed) {
    // The pair in row 3 keeps the board from being cleared when row 1 is joined.
    StartStage(Map({{}, {0, 0}, {}, {300, 300}}), 3, 120.0f);
    HoldClock();
    TileInfo* first = board->At(1, 0);
    TileInfo* second = board->At(1, 1);
    ASSERT_EQ(first->m_nNo, second->m_nNo);
    engine::GameObject* object = &first->GetGameObject();
    Tap(1, 0);
    Tap(1, 1);
    // Leaves time for the burst, so a view destroyed shortly after the join would be caught too.
    StepSeconds(1.0);
    EXPECT_FALSE(object->ActiveSelf());
    EXPECT_FALSE(object->IsDestroying());
    EXPECT_EQ(object->Get<TileInfo>(), first);
    EXPECT_EQ(object->Find("NormalState/SpriteBurstTile")->Get<ui::Sprite>()->SpriteName(),
              std::to_string(first->m_nNo));
    EXPECT_TRUE(board->At(3, 0)->GetGameObject().ActiveSelf());
}

// Press and release are sent apart, with a frame after each, so both poses can be read. The icon
// drops from 92 to 26 and the background from 1.5 to -45 on release.
TEST_F(TileViewTest, PressedTileLiftsItsWidgetsAndReleaseSettlesThem) {
    StartStage(Map({{}, {0, 0, 0, 0}}), 3, 120.0f);
    HoldClock();
    TileInfo* tile = board->At(1, 0);
    engine::GameObject& view = tile->GetGameObject();
    board->PressCell(1, 0);
    StepFrames(1);
    const auto icon = view.Find("NormalState/SpriteBurstTile");
    const auto bg = view.Find("NormalState/Background");
    EXPECT_FLOAT_EQ(icon->LocalScale().x, 1.2f);
    EXPECT_FLOAT_EQ(icon->LocalPosition().y, 92.0f);
    EXPECT_FLOAT_EQ(bg->LocalScale().x, 1.25f);
    EXPECT_FLOAT_EQ(bg->LocalPosition().y, 1.5f);
    EXPECT_EQ(icon->Get<ui::Sprite>()->Depth(), tile->iconDepth);
    EXPECT_GE(tile->iconDepth, 512);
    board->ReleaseCell(1, 0);
    StepFrames(1);
    EXPECT_FLOAT_EQ(icon->LocalScale().x, 0.9f);
    EXPECT_FLOAT_EQ(icon->LocalPosition().y, 26.0f);
    EXPECT_FLOAT_EQ(bg->LocalPosition().y, -45.0f);
}

TEST_F(TileViewTest, UnreadableAtlasKeepsTheTemplateAtlas) {
    // Replaces the name from SetUp, and must do so before the stage is started.
    services.tileAtlas = "NoSuchAtlas";
    StartStage(Map({{}, {0, 0}}), 3, 120.0f);
    HoldClock();
    StepFrames(1);
    ui::Sprite* icon = SpriteOf(board->At(1, 0), "NormalState/SpriteBurstTile");
    EXPECT_EQ(icon->AtlasName(), "Tile_21001");
    EXPECT_NE(icon->Look(), nullptr);
}

}  // namespace
}  // namespace volix
