/*
 * Checks that the badges on the top bar and the bottom menu switch on and off with the player's
 * flags. A scene test builds the objects and the controller, writes a flag row to the active save,
 * asks for a refresh and steps frames, then reads which badge objects are active. The collection
 * badge follows a record in memory instead, and the rule for the event badge is tested with no
 * scene.
 */
#include <gtest/gtest.h>

#include "shell/NewCtr.h"
#include "shell/PanelFixture.h"
#include "shell/TopInfoCtr.h"

namespace volix {
namespace {

class NewCtrTest : public test::PanelTest {
protected:
    // Must run before Flags, which needs the save and the player's uid that MakeSave provides. The
    // controller is added last, once the objects it switches exist.
    NewCtr& OpenBadges() {
        MakeSave(test::SaveFolder::Player(test::kPanelUid));
        ui::Instantiate("TopInfo", At("UI Root"));
        // The bottom menu's two buttons, as the main scene has them.
        engine::GameObject& grid = GetEngine().CreateObject(
            "Grid",
            &GetEngine().CreateObject("Menu", &GetEngine().CreateObject("BottomMenu", At("UI Root"))));
        for (const char* button : {"CharacterButton", "CollectionButton"})
            GetEngine().CreateObject("New", &GetEngine().CreateObject(button, &grid)).SetActive(false);
        return GetEngine().CreateObject("MainSceneManager").Add<NewCtr>();
    }
    // Empties the table first, so the new row is the only one whatever the save held before.
    void Flags(int character, int mail, int mission, int eventMission, int planner) {
        test::SaveFolder::Exec(
            Save(),
            "DELETE FROM p_newcheck; INSERT INTO p_newcheck(player_uid, character_new, mail_new, mission_new,"
            " event_mission_new, planner_new) VALUES(" +
                std::to_string(manager->PlayerInfo->_player_uid()) + ", " + std::to_string(character) + ", " +
                std::to_string(mail) + ", " + std::to_string(mission) + ", " + std::to_string(eventMission) +
                ", " + std::to_string(planner) + ")");
    }
    bool Badge(const char* path) { return IsActive(std::string("UI Root/") + path); }
};

TEST_F(NewCtrTest, EachBadgeFollowsItsFlag) {
    NewCtr& badges = OpenBadges();
    // Lit by hand, so that the flag of 0 has to put it out; a badge that was dark already would
    // prove nothing.
    At("UI Root/BottomMenu/Menu/Grid/CharacterButton/New")->SetActive(true);
    Flags(0, 1, 1, 0, 0);
    badges.UpdateNewMark();
    StepFrames(5);
    EXPECT_TRUE(Badge("TopInfo/Widget/MailBoxButton/New"));
    EXPECT_TRUE(Badge("TopInfo/Widget/MissionButton/New"));
    EXPECT_FALSE(Badge("BottomMenu/Menu/Grid/CharacterButton/New"));

    // No frames are stepped here: the collection badge has to change within the call, reading the
    // record afresh each time.
    auto collection = std::make_shared<p_collection_newcheck>();
    collection->_level_new(1);
    manager->PlayerCollectionNewcheck = collection;
    badges.UpdateNewCollection();
    EXPECT_TRUE(Badge("BottomMenu/Menu/Grid/CollectionButton/New"));
    collection->_level_new(0);
    badges.UpdateNewCollection();
    EXPECT_FALSE(Badge("BottomMenu/Menu/Grid/CollectionButton/New"));
}

TEST_F(NewCtrTest, TheServersEventFlagsSetTheEventBadges) {
    NewCtr& badges = OpenBadges();
    Flags(0, 0, 0, 0, 0);
    badges.CheckNewEventReward();
    badges.UpdateNewPlanner();
    // Both answers land in some order; each badge then follows the flags the server sent.
    auto settled = [&] {
        // Null until an answer has arrived, which counts as not settled.
        const auto flags = manager->PlayerNewCheck;
        // The two badges use different rules: a planner flag of 2 lights the planner badge but
        // does not count for the event badge.
        return flags && Badge("TopInfo/Widget/EventButton/New") == NewCtr::EventTableIsNew(*flags) &&
               Badge("TopInfo/Widget/Background/Table/PlannerEventButton/New") ==
                   (flags->_planner_new() != 0);
    };
    // The row was written with planner 0, so waiting for a lit planner badge waits for the flag
    // the server itself sets.
    StepUntil([&] { return settled() && Badge("TopInfo/Widget/Background/Table/PlannerEventButton/New"); });
    StepFrames(10);
    EXPECT_TRUE(settled());
    EXPECT_FALSE(Badge("TopInfo/Widget/Background/Table/OpenEventButton/New"))
        << "not refreshed by these two";
}

TEST(NewMarkRules, TheEventTableCountsOnlyAFlagOfOne) {
    p_newcheck row;
    row._planner_new(2);
    EXPECT_FALSE(NewCtr::EventTableIsNew(row));
    row._planner_new(1);
    EXPECT_TRUE(NewCtr::EventTableIsNew(row));
    // Cleared first, so that the event mission flag alone gives the true result.
    row._planner_new(0);
    row._event_mission_new(1);
    EXPECT_TRUE(NewCtr::EventTableIsNew(row));
}

}  // namespace
}  // namespace volix
