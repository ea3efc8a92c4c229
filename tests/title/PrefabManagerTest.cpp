/*
 * Checks when the prefab manager fills its template slots and what a reader gets from them. The
 * fixture writes small template files, a test sets the player's tutorial step and calls a load
 * method, and the slots are then read directly or through ui::Prefab::Load and ui::Instantiate.
 * Slots fall into groups: the overlay root comes with the manager, the popups with the start
 * scene, and the rest with the main scene. The tutorial templates depend on the step, so
 * SetTutorial has to run before LoadMainSceneItem.
 */
#include <gtest/gtest.h>

#include <array>

#include "LoaderAssets.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "support/EngineTest.h"
#include "title/PrefabManager.h"
#include "ui/Prefab.h"

namespace volix {
namespace {

using Slot = PrefabManager::Template PrefabManager::*;

// Pointers to members, so one loop can look at the same slots of whichever manager it is given.
// Nine numbered steps and three extra overlays make the 12 that the tests count.
const std::array<Slot, 12> kTutorialSlots = {
    &PrefabManager::PF_Tutorial_0, &PrefabManager::PF_Tutorial_1, &PrefabManager::PF_Tutorial_2,
    &PrefabManager::PF_Tutorial_3, &PrefabManager::PF_Tutorial_4, &PrefabManager::PF_Tutorial_5,
    &PrefabManager::PF_Tutorial_6, &PrefabManager::PF_Tutorial_7, &PrefabManager::PF_Tutorial_8,
    &PrefabManager::PF_Touch,      &PrefabManager::PF_FiveCombo,  &PrefabManager::PF_SevenCombo};

class PrefabManagerTest : public test::EngineTest {
protected:
    PrefabManagerTest() : assets(GetEngine()) {
        // Templates are written for the slots the tests expect to be filled. PF_RankingItem is
        // left out on purpose, for the case of a slot without a file.
        for (int i = 0; i <= 8; ++i) assets.Template("PF_Tutorial_" + std::to_string(i));
        for (const char* name :
             {"PF_Touch", "PF_FiveCombo", "PF_SevenCombo", "PF_CityListItem", "PF_ProduceTimerItem",
              "PF_MissionCell", "PF_DayReward", "PF_GetStempPopup", "PF_Tile", "PF_TileTarget",
              "PF_PopupMessage", "PF_MaintenancePopupMessage", "PF_PopupYesOrNo", "PF_GameSceneMangerRoot"}) {
            assets.Template(name);
        }
    }

    // Replaces the whole player record, so nothing but the step is set. Step 8 still loads the
    // tutorial templates and step 9 does not.
    void SetTutorial(int step) {
        auto player = std::make_shared<p_info>();
        player->_tutorial(step);
        GameDataManager::Ins().PlayerInfo = player;
    }

    static int Loaded(const PrefabManager& prefabs) {
        int n = 0;
        // A filled slot adds 1 and an empty one 0, so the result runs from 0 to 12.
        for (Slot slot : kTutorialSlots) n += (prefabs.*slot) != nullptr;
        return n;
    }

    test::LoaderAssets assets;
};

TEST_F(PrefabManagerTest, SlotsLoadTheLastPartOfTheirPath) {
    PrefabManager& prefabs = PrefabManager::Ins();
    SetTutorial(9);
    prefabs.LoadMainSceneItem();
    // Slot and file names differ here: PF_ProductionItemCtr holds the template from
    // "PF_ProduceTimerItem". The name checks pin these pairs, which a plain null check would not.
    ASSERT_NE(prefabs.PF_ProductionItemCtr, nullptr);
    EXPECT_EQ(prefabs.PF_ProductionItemCtr->Name(), "PF_ProduceTimerItem");
    ASSERT_NE(prefabs.PF_MissionBox, nullptr);
    EXPECT_EQ(prefabs.PF_MissionBox->Name(), "PF_MissionCell");
    ASSERT_NE(prefabs.PF_TodayReward, nullptr);
    EXPECT_EQ(prefabs.PF_TodayReward->Name(), "PF_DayReward");
    ASSERT_NE(prefabs.PF_PopupGetStemp, nullptr);
    EXPECT_EQ(prefabs.PF_PopupGetStemp->Name(), "PF_GetStempPopup");
    ASSERT_NE(prefabs.PF_Tile, nullptr);
    EXPECT_EQ(prefabs.PF_Tile->Name(), "PF_Tile");
    ASSERT_NE(prefabs.PF_TargetTile, nullptr);
    EXPECT_EQ(prefabs.PF_TargetTile->Name(), "PF_TileTarget");
    EXPECT_NE(prefabs.PF_CityListItem, nullptr);
    // Not in this assets folder: empty, and said (the content build refuses a slot without its file).
    EXPECT_EQ(prefabs.PF_RankingItem, nullptr);
    bool said = false;
    // The whole log history is searched for the slot's name, so the exact wording of the message
    // is free to change.
    for (const engine::LogEntry& entry : engine::LogHistory())
        said = said || entry.text.find("PF_RankingItem") != std::string::npos;
    EXPECT_TRUE(said);
}

// Whoever loads a template by its file name gets what its slot holds: the lessons' overlays are
// gone once the lessons are over, a slot whose file differs answers for its file, and a file no
// slot names loads as it is.
TEST_F(PrefabManagerTest, EveryReaderTakesItsTemplateFromTheSlot) {
    // A file that belongs to no slot, to show that such names are still loaded directly.
    assets.Template("PF_SomeWindow");
    SetTutorial(9);
    PrefabManager& prefabs = PrefabManager::Ins();
    prefabs.LoadMainSceneItem();
    // The file does exist in the folder, so null can come only from the empty slot: the slot
    // decides, not the disk.
    EXPECT_EQ(ui::Prefab::Load("PF_Tutorial_2"), nullptr) << "the lessons are over";
    EXPECT_EQ(ui::Instantiate("PF_Touch", nullptr), nullptr);
    // Asked for by file name, although the slot is called PF_MissionBox; the reader must get the
    // very template the slot holds.
    EXPECT_EQ(ui::Prefab::Load("PF_MissionCell"), prefabs.PF_MissionBox);
    EXPECT_EQ(ui::Prefab::Load("PF_CityListItem"), prefabs.PF_CityListItem);
    EXPECT_NE(ui::Prefab::Load("PF_SomeWindow"), nullptr);
    SetTutorial(3);
    // Step 3 is within the tutorial, so a second load fills the slots that were empty and the same
    // reads now succeed.
    prefabs.LoadMainSceneItem();
    ASSERT_NE(prefabs.PF_Tutorial_2, nullptr);
    EXPECT_EQ(ui::Prefab::Load("PF_Tutorial_2"), prefabs.PF_Tutorial_2);
    EXPECT_NE(ui::Instantiate("PF_Touch", nullptr), nullptr);
}

// Without a title before it, the first reader of a template loads its group.
TEST_F(PrefabManagerTest, AReaderBeforeAnyLoadLoadsTheTemplatesGroup) {
    PrefabManager& prefabs = PrefabManager::Ins();
    // Creating the manager does not load the popups. The read on the next line does, and it brings
    // PF_PopupYesOrNo along although nobody asked for it.
    EXPECT_EQ(prefabs.PF_PopupMessage, nullptr);
    EXPECT_NE(ui::Prefab::Load("PF_PopupMessage"), nullptr);
    EXPECT_NE(prefabs.PF_PopupYesOrNo, nullptr);
    EXPECT_EQ(prefabs.PF_CityListItem, nullptr) << "the main scene's group waits for its own reader";
}

TEST_F(PrefabManagerTest, TutorialTemplatesLoadOnlyWhileTheTutorialIsDue) {
    PrefabManager& prefabs = PrefabManager::Ins();
    SetTutorial(9);
    // The order of the three loads matters. Step 9 on a new manager gives 0, step 8 gives 12, and
    // step 9 again keeps 12, because a load past the tutorial leaves those slots alone and does
    // not empty them.
    prefabs.LoadMainSceneItem();
    EXPECT_EQ(Loaded(prefabs), 0);
    SetTutorial(8);
    prefabs.LoadMainSceneItem();
    EXPECT_EQ(Loaded(prefabs), 12);
    // Past the tutorial the slots keep what the earlier call put there.
    SetTutorial(9);
    prefabs.LoadMainSceneItem();
    EXPECT_EQ(Loaded(prefabs), 12);
}

TEST_F(PrefabManagerTest, StartSceneItemsAreTheThreePopups) {
    PrefabManager& prefabs = PrefabManager::Ins();
    // Already filled before any load call, unlike the popups checked on the next line.
    EXPECT_NE(prefabs.PF_GameSceneMangerRoot, nullptr);
    EXPECT_EQ(prefabs.PF_PopupMessage, nullptr);
    prefabs.LoadStartSceneItem();
    EXPECT_NE(prefabs.PF_PopupMessage, nullptr);
    EXPECT_NE(prefabs.PF_MaintenancePopupMessage, nullptr);
    EXPECT_NE(prefabs.PF_PopupYesOrNo, nullptr);
    EXPECT_EQ(prefabs.PF_CityListItem, nullptr);
}

TEST_F(PrefabManagerTest, MalformedOverlayRootLeavesTheSlotEmpty) {
    // Valid JSON, but an array and not an object. It has to be written before the first Ins(),
    // since the manager loads this slot when it is created.
    assets.Write("prefabs/PF_GameSceneMangerRoot.json", "[1, 2]");
    EXPECT_EQ(PrefabManager::Ins().PF_GameSceneMangerRoot, nullptr);
}

TEST_F(PrefabManagerTest, SecondManagerInOneSceneDestroysItselfAndTheFirstKeepsItsSlots) {
    engine::GameObject& a = GetEngine().CreateObject("A");
    PrefabManager& first = a.Add<PrefabManager>();
    // Loaded before the second manager appears, so the popup slot can show at the end that the
    // first one kept its contents.
    first.LoadStartSceneItem();
    engine::GameObject& b = GetEngine().CreateObject("B");
    b.Add<PrefabManager>();
    // A handle turns false once its object is destroyed, where a plain reference would dangle. The
    // frame stepped next gives the second manager time to remove its object.
    engine::Handle<engine::GameObject> second = &b;
    StepFrames(1);
    EXPECT_FALSE(second);
    EXPECT_EQ(&PrefabManager::Ins(), &first);
    EXPECT_NE(PrefabManager::Ins().PF_PopupMessage, nullptr);
}

}  // namespace
}  // namespace volix
