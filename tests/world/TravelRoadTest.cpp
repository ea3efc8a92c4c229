/*
 * Follows the travel windows from the map to the start of play and checks what that start costs.
 * One test taps the whole way through, while several others open the ready screen through the
 * router and press its buttons by tap or direct call. A normal start takes one carrier in memory
 * and in the save and loads the play scene some seconds later, so the tests look shortly after the
 * press and again after a longer wait.
 */
#include <gtest/gtest.h>

#include "core/DateTime.h"
#include "core/Message.h"
#include "services/PopUpManager.h"
#include "ui/Label.h"
#include "ui/Sprite.h"
#include "world/CitySelectCtr.h"
#include "world/ReadyToPlayCtr.h"
#include "world/StageSelectCtr.h"
#include "world/TravelFixture.h"
#include "world/WorldUi.h"

namespace volix {
namespace {

using test::TravelFixture;

class TravelRoadTest : public TravelFixture {};

const char* kReady = "ReadyToPlay/";
const char* kStart = "UI Root/ReadyToPlay/ItemListPanel/ItemPanel/StartButton";

TEST_F(TravelRoadTest, MarkerCityStageReadyBoostersCarrierIntoPlay) {
    Start();
    Tap("UI Root/WorldMap/ScrollView/Map/PF_Country_21001/Base");
    ASSERT_TRUE(IsActive("UI Root/CitySelect"));
    EXPECT_EQ(LabelText("UI Root/CitySelect/CityPanel/Country/CountryLabel"), "홍콩");
    Tap("UI Root/CitySelect/CityPanel/CityList/ScrollView/Grid/4");
    ASSERT_TRUE(IsActive("UI Root/StageSelect"));
    EXPECT_EQ(LabelText("UI Root/StageSelect/Title/Label"), "코즈웨이베이");
    Tap("UI Root/StageSelect/Grid/StageIcon_6");
    ASSERT_TRUE(IsActive("UI Root/ReadyToPlay"));
    EXPECT_EQ(LabelText("UI Root/ReadyToPlay/PlayInfoPanel/UpPanel/Title/Label"), "코즈웨이베이 6");
    ASSERT_TRUE(links->target);
    // The fourth city and its sixth icon give 2001104 followed by 06.
    EXPECT_EQ(links->target->_stage_id(), 200110406);

    Tap("UI Root/ReadyToPlay/PlayInfoPanel/UpPanel/ReadyButton");
    ASSERT_TRUE(IsActive("UI Root/ReadyToPlay/ItemListPanel"));
    Tap("UI Root/ReadyToPlay/ItemListPanel/ItemPanel/InnerPanel/Grid/4310201/Buttons/EquipButton");
    EXPECT_TRUE(Data().G_IntoPlayScene->isEasyModeItemActive);
    EXPECT_EQ(
        LabelText(
            "UI Root/ReadyToPlay/ItemListPanel/ItemPanel/InnerPanel/Grid/4310201/Buttons/EquipButton/Label"),
        Message::Ins().ITEM_UNEQUIP);

    // Thirty frames are enough for the spend to be saved but leave the scene change still to come,
    // so the loading flag can be seen on.
    Tap(kStart, 30);
    EXPECT_TRUE(links->loading);
    EXPECT_EQ(Data().PlayerInfo->_carrier(), 4);
    EXPECT_EQ(SaveValue("SELECT carrier FROM p_info"), "4");
    EXPECT_EQ(SaveValue("SELECT carrier_time FROM p_info"), Data().PlayerInfo->_carrier_time().ToString());
    StepSeconds(3.5);
    EXPECT_EQ(playSceneLoads, 1);
    const r_stage_info* into = Data().G_IntoPlayScene->GetSelectStageInfo();
    ASSERT_NE(into, nullptr);
    EXPECT_EQ(into->_stage_id(), 200110406);
    EXPECT_EQ(into->_mission_type(), 1);
    EXPECT_EQ(Data().G_IntoPlayScene->GetTileAtlas(), "Tile_21001");
    EXPECT_TRUE(Data().G_IntoPlayScene->isEasyModeItemActive);
    // Only the booster that was equipped goes into play switched on.
    EXPECT_FALSE(Data().G_IntoPlayScene->isTimeAddItemActive);
    (void)kReady;
}

TEST_F(TravelRoadTest, ALockedCountryAnswersWithThePopupAndOpensNothing) {
    Start();
    Tap("UI Root/WorldMap/ScrollView/Map/PF_Country_21002/Base");
    // Its message covers the map until the player closes it.
    ASSERT_NE(PopUpManager::Instance().GetPopupObject(), nullptr);
    // The path is read from the live popup, so the test does not depend on where the popup is
    // placed.
    Tap(PopUpManager::Instance().GetPopupObject()->Path() + "/ConfirmButton");
    Tap("UI Root/WorldMap/ScrollView/Map/PF_Country_0/Base");
    EXPECT_FALSE(IsActive("UI Root/CitySelect"));
    EXPECT_NE(PopUpManager::Instance().GetPopupObject(), nullptr);
    // The target mark stays on the open country after both refused taps.
    EXPECT_TRUE(IsActive("UI Root/WorldMap/ScrollView/Map/PF_Country_21001/Base/TargettingSprite"));
    EXPECT_FALSE(IsActive("UI Root/WorldMap/ScrollView/Map/PF_Country_21002/Base/TargettingSprite"));
}

// --- Carrier spend ---

struct CarrierCase {
    const char* name;
    int carriers;
    // Turned into seconds for the test: -30 becomes 1800 seconds before now.
    int minutesAhead;  // carrier_time relative to now; negative: in the past
    // Makes the save refuse any update of the carrier column, so the spend fails at the database.
    bool failScript;
    int carriersAfter;
    // Counted from the old refill time when that lies ahead, otherwise from the press. In
    // refill_ahead the old time is 50 minutes off and 20 are added, so the saved time is 70
    // minutes after the start of the test. A negative value also selects the checks for a start
    // that did not happen.
    int refillMinutes;  // the saved refill time relative to now, -1: unchanged
};

class CarrierSpendTest : public TravelFixture, public testing::WithParamInterface<CarrierCase> {};

TEST_P(CarrierSpendTest, SpendsOneCarrierOnlyOnceSaved) {
    const CarrierCase& c = GetParam();
    const DateTime now = DateTime::FromLocalTime(GetEngine().GetClock().LocalNow());
    const DateTime before = now.AddSeconds(c.minutesAhead * 60);
    // Memory is set before Start so the windows are built on these values; the save gets its
    // carrier count afterwards, because Start is what creates it.
    Data().PlayerInfo->_carrier(c.carriers);
    Data().PlayerInfo->_carrier_time(before);
    Start();
    test::SaveFolder::Exec(Save(), "UPDATE p_info SET carrier = " + std::to_string(c.carriers) + ";");
    // The trigger has to come after the UPDATE above, which it would otherwise refuse as well.
    if (c.failScript)
        test::SaveFolder::Exec(Save(),
                               "CREATE TRIGGER refuse BEFORE UPDATE OF carrier ON p_info "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    router->OpenReadyToPlay(Stage(200110406), PlayerRow(200110406));
    StepFrames(2);
    ReadyToPlayCtr& ready = *windows.readyToPlay;
    // Pressing the ready button opens the item list, which holds the start button tapped below.
    ready.GameReadyButtonClick(ready.goGameReadyButton.Get());
    StepFrames(30);
    // Read just before the tap, as the earliest moment the spend can count from.
    const DateTime pressed = DateTime::FromLocalTime(GetEngine().GetClock().LocalNow());
    Tap(kStart, 40);
    EXPECT_EQ(Data().PlayerInfo->_carrier(), c.carriersAfter);
    EXPECT_EQ(SaveValue("SELECT carrier FROM p_info"), std::to_string(c.carriersAfter));
    // No carrier and a refused save end alike: the old refill time stays, loading is off, the
    // touch blocker is gone and the start button works again.
    if (c.refillMinutes < 0) {
        EXPECT_EQ(Data().PlayerInfo->_carrier_time(), before);
        EXPECT_FALSE(links->loading);
        EXPECT_EQ(world_ui::PanelAlpha(Ui("PreventTouch")), 0);
        EXPECT_TRUE(ColliderOn("ReadyToPlay/ItemListPanel/ItemPanel/StartButton"));
        // As long as the wait in which a successful start reaches the play scene, so a load that
        // was merely delayed would show up here.
        StepSeconds(3.5);
        EXPECT_EQ(playSceneLoads, 0);
    } else {
        const DateTime saved = *DateTime::Parse(SaveValue("SELECT carrier_time FROM p_info"));
        EXPECT_EQ(saved, Data().PlayerInfo->_carrier_time());
        // Past refill times count from the moment of the spend.
        const DateTime from = c.minutesAhead > 0 ? before : pressed;
        // Seconds beyond the expected refill time. With the old time in the past, a spend one
        // second after the press saves pressed + 1201 s, which gives 1; up to 2 is allowed for the
        // clock running on. A refill time still ahead does not depend on the press, so there the
        // result must be exactly 0.
        const auto late = saved.ToSeconds() - from.ToSeconds() - c.refillMinutes * 60;
        EXPECT_GE(late, 0);
        EXPECT_LE(late, c.minutesAhead > 0 ? 0 : 2);
        EXPECT_EQ(SaveValue("SELECT carrier_time FROM p_info").size(), 19u);  // yyyy-MM-dd HH:mm:ss
    }
    // The notice is for an empty carrier count only; a refused save leaves it closed.
    EXPECT_EQ(IsActive("UI Root/ReadyToPlay/CarrierNoticePopup"), c.carriers < 1);
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CarrierSpendTest,
                         testing::Values(CarrierCase{"none", 0, -5, false, 0, -1},
                                         CarrierCase{"refill_past", 5, -30, false, 4, 20},
                                         CarrierCase{"refill_ahead", 3, 50, false, 2, 20},
                                         CarrierCase{"script_fails", 5, -30, true, 5, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TravelRoadTest, TheCarrierNoticeClosesOnItsEventAndTheShopButtonAsksForTheStore) {
    Data().PlayerInfo->_carrier(0);
    Start();
    router->OpenReadyToPlay(Stage(200110406), PlayerRow(200110406));
    ReadyToPlayCtr& ready = *windows.readyToPlay;
    ready.OpenCarrierNoticePopup();
    ASSERT_TRUE(IsActive("UI Root/ReadyToPlay/CarrierNoticePopup"));
    // Checked without stepping a frame: the notice has to close within the notification itself.
    EventManager::Ins().PostNotification(EVENT_TYPE::CLOSE_NOT_ENOUGH_CARRIER, nullptr);
    EXPECT_FALSE(IsActive("UI Root/ReadyToPlay/CarrierNoticePopup"));
    ready.OpenCarrierNoticePopup();
    Tap("UI Root/ReadyToPlay/CarrierNoticePopup/Buttons/ShopButton", 2);
    EXPECT_FALSE(IsActive("UI Root/ReadyToPlay/CarrierNoticePopup"));
    ASSERT_FALSE(links->stageBlack.empty());
    EXPECT_FALSE(links->stageBlack.back());
}

TEST_F(TravelRoadTest, TheTutorialStartPlaysTheFirstStageWithoutSpending) {
    Start();
    router->OpenReadyToPlay(Stage(200110406), PlayerRow(200110406));
    engine::GameObject& tutorial = GetEngine().CreateObject("PF_Tutorial_0");
    engine::GameObject& start = tutorial.AddChild("StartButton");
    ReadyToPlayCtr& ready = *windows.readyToPlay;
    // Here the sender is the start button under PF_Tutorial_0 instead of the screen's own ready
    // button. That press skips the item list, plays stage 200110101 although 200110406 is open,
    // and leaves the five carriers alone.
    ready.GameReadyButtonClick(&start);
    StepSeconds(3);
    EXPECT_EQ(playSceneLoads, 1);
    EXPECT_EQ(Data().PlayerInfo->_carrier(), 5);
    EXPECT_EQ(Data().G_IntoPlayScene->GetSelectStageInfo()->_stage_id(), 200110101);
}

}  // namespace
}  // namespace volix
