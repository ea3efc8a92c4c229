/*
 * Checks what the travel windows show for given player data: the stage map, the ready screen, the
 * city list with its rewards, and the passport. Tests change the data in memory or the save, open
 * a window through the router or its own Init, step a few frames and then read sprites, labels,
 * alphas and colliders. The reward tests go further and count rows in the save, since a claim has
 * to be paid once and only when it could be recorded.
 */
#include <gtest/gtest.h>

#include "board/TileInfo.h"
#include "core/Message.h"
#include "engine/Preferences.h"
#include "services/PopUpManager.h"
#include "ui/Controls.h"
#include "ui/Label.h"
#include "ui/Sprite.h"
#include "world/CitySelectCtr.h"
#include "world/PassportCtr.h"
#include "world/ReadyToPlayCtr.h"
#include "world/StageSelectCtr.h"
#include "world/TravelFixture.h"
#include "world/WorldUi.h"

namespace volix {
namespace {

using test::TravelFixture;

class TravelScreensTest : public TravelFixture {
protected:
    // A missing object or sprite gives a text with its path in place of a name, so a failed
    // comparison says which path was wrong.
    std::string SpriteName(const std::string& path) {
        engine::GameObject* go = Ui(path);
        const auto* sprite = go != nullptr ? go->Get<ui::Sprite>() : nullptr;
        return sprite != nullptr ? sprite->SpriteName() : "<no sprite at " + path + ">";
    }
    // -1 for a missing object or widget, a value that matches neither the 0 nor the 1 the tests
    // expect.
    float Alpha(const std::string& path) {
        engine::GameObject* go = Ui(path);
        const auto* widget = go != nullptr ? go->Get<ui::Widget>() : nullptr;
        return widget != nullptr ? widget->Alpha() : -1;
    }
    // Hands over the city's reference rows, cleared or not; the player's progress is not passed
    // in.
    void OpenStageMap(int city) {
        router->OpenStageSelect(CityRows(city));
        StepFrames(2);
    }
};

// --- Stage map ---

TEST_F(TravelScreensTest, StageIconsShowClearedTargetAndLockedStates) {
    Start();
    OpenStageMap(2001104);  // five cleared, stage 6 the target
    const std::string grid = "StageSelect/Grid/";
    EXPECT_EQ(Alpha(grid + "StageIcon_1/ClearSprite"), 1);
    EXPECT_FALSE(IsActive("UI Root/" + grid + "StageIcon_1/BusSprite"));
    EXPECT_FALSE(IsActive("UI Root/" + grid + "StageIcon_5/BonusBG"));  // cleared: no first-clear bonus
    // The number in the sprite name is the state, not the position: with two stars, Star1 and
    // Star2 show stage_star_1 and Star3 shows stage_star_2.
    const int stars = PlayerRow(200110401)->_get_star();
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(SpriteName(grid + "StageIcon_1/Star/Star" + std::to_string(k + 1)),
                  k < stars ? "stage_star_1" : "stage_star_2");
    EXPECT_TRUE(IsActive("UI Root/" + grid + "StageIcon_6/BusSprite"));
    EXPECT_EQ(SpriteName(grid + "StageIcon_6/Bottom"), "stage_spot_1");
    EXPECT_EQ(Alpha(grid + "StageIcon_6/ClearSprite"), 0);
    // The target can be tapped although it is not cleared; the locked stage after it cannot.
    EXPECT_TRUE(ColliderOn(grid + "StageIcon_6"));
    EXPECT_TRUE(IsActive("UI Root/" + grid + "StageIcon_7/LockIcon"));
    EXPECT_FALSE(ColliderOn(grid + "StageIcon_7"));
    // The line leaving the target is already lit: with stage 6 as target, Line_6To7 is the last
    // bright one and Line_7To8 the first dark one, although stage 7 is still locked.
    for (int k = 1; k <= 9; ++k)
        EXPECT_EQ(SpriteName(grid + "Line_" + std::to_string(k) + "To" + std::to_string(k + 1)),
                  k <= 6 ? "stage_line_1" : "stage_line_1_b")
            << k;
    // The landmark stays sealed and its reward button dead while stages of the city are uncleared.
    EXPECT_TRUE(IsActive("UI Root/StageSelect/SpecialStage/Seal"));
    EXPECT_FALSE(ColliderOn("StageSelect/SpecialStage/RightPanel/Reward_1/InfoButton"));
    EXPECT_EQ(LabelText("UI Root/StageSelect/SpecialStage/LeftPanel/Label"), "코즈웨이베이 랜드마크");
}

TEST_F(TravelScreensTest, ACityWithoutRowsIsAllLockedAndAFullCityOpensItsLandmark) {
    Start();
    OpenStageMap(2001106);
    // Without player rows even the first stage is locked, so there is no target in this city.
    for (int k = 1; k <= 9; ++k) EXPECT_FALSE(ColliderOn("StageSelect/Grid/StageIcon_" + std::to_string(k)));
    EXPECT_EQ(SpriteName("StageSelect/Grid/Line_1To2"), "stage_line_1_b");
    // A locked stage with a first-clear carrier bonus shows it at 0.4.
    EXPECT_TRUE(IsActive("UI Root/StageSelect/Grid/StageIcon_5/BonusBG"));
    EXPECT_EQ(SpriteName("StageSelect/Grid/StageIcon_5/BonusBG/SpecialReward"), "4110101");
    EXPECT_FLOAT_EQ(Ui("StageSelect/Grid/StageIcon_5/BonusBG/SpecialReward")->LocalScale().x, 0.4f);

    // The same window is opened again for a cleared city, so the seal and the colliders must be
    // set anew at each opening.
    OpenStageMap(2001101);
    EXPECT_FALSE(IsActive("UI Root/StageSelect/SpecialStage/Seal"));
    EXPECT_TRUE(ColliderOn("StageSelect/SpecialStage/RightPanel/Reward_1/InfoButton"));
    Tap("UI Root/StageSelect/SpecialStage/RightPanel/Reward_2/InfoButton");
    // Checked as an ASSERT because the next line reads element 0.
    ASSERT_EQ(links->rewardCharacters.size(), 1u);
    EXPECT_GT(links->rewardCharacters[0], 0);
}

TEST_F(TravelScreensTest, ATapOnTheTargetSwitchesTheExhaustOffUntilTheReadyScreenCloses) {
    Start();
    OpenStageMap(2001104);
    const std::string gas = "UI Root/StageSelect/Grid/StageIcon_6/BusSprite/ExhaustGas";
    ASSERT_TRUE(IsActive(gas));
    Tap("UI Root/StageSelect/Grid/StageIcon_6");
    EXPECT_FALSE(IsActive(gas));
    // Closing has two effects: the exhaust comes back on, and the last thing asked of the shell is
    // to switch the stage black on.
    Tap("UI Root/ReadyToPlay/PlayInfoPanel/UpPanel/CloseButton");
    EXPECT_TRUE(IsActive(gas));
    ASSERT_FALSE(links->stageBlack.empty());
    EXPECT_TRUE(links->stageBlack.back());
}

// --- Ready screen ---

TEST_F(TravelScreensTest, TimeLimitsShowHoursMinutesAndWholeSeconds) {
    // Fractions are cut off, not rounded: 59.9 stays 59 seconds, and 150.5 becomes 150, which is 2
    // minutes 30.
    EXPECT_EQ(ReadyToPlayCtr::TimeText(59.9f), "00:00:59");
    EXPECT_EQ(ReadyToPlayCtr::TimeText(90), "00:01:30");
    EXPECT_EQ(ReadyToPlayCtr::TimeText(150.5f), "00:02:30");
    EXPECT_EQ(ReadyToPlayCtr::TimeText(3600), "01:00:00");
}

TEST_F(TravelScreensTest, StarsStampsPiecesAndTheFirstClearReward) {
    Start();
    const std::string up = "ReadyToPlay/PlayInfoPanel/UpPanel/";
    // A cleared stage: stars earned, stamps by their own flags, both pieces.
    p_stage_info cleared = *PlayerRow(200110403);
    // The copy leaves the sample row alone. Stars and stamp flags disagree on purpose: star 2 is
    // earned but not stamped, star 3 is stamped but not earned, so a screen that derived one from
    // the other would fail below.
    cleared._get_star(2);
    cleared._star1_rewarded(1);
    cleared._star2_rewarded(0);
    cleared._star3_rewarded(1);
    router->OpenReadyToPlay(Stage(200110403), &cleared);
    StepFrames(2);
    EXPECT_EQ(SpriteName(up + "MapAndStar/Star/Star1"), "result_star_1");
    EXPECT_EQ(SpriteName(up + "MapAndStar/Star/Star2"), "result_star_2");
    // On this screen the number is the star's position, and the suffix _b marks one not earned.
    EXPECT_EQ(SpriteName(up + "MapAndStar/Star/Star3"), "result_star_3_b");
    EXPECT_EQ(Alpha(up + "Reward/GoldGrid/Reward1/GetStemp"), 1);
    EXPECT_EQ(Alpha(up + "Reward/GoldGrid/Reward2/GetStemp"), 0);
    EXPECT_EQ(Alpha(up + "Reward/GoldGrid/Reward3/GetStemp"), 1);
    EXPECT_EQ(LabelText("UI Root/" + up + "Reward/GoldGrid/Reward3/Label"), "1,300");
    // The label cuts fractions, so this stands for a limit from 109 up to just under 110 seconds.
    EXPECT_EQ(LabelText("UI Root/" + up + "Time/TimePanel/Label"), "00:01:49");
    EXPECT_TRUE(IsActive("UI Root/" + up + "Reward/InfoButton"));
    EXPECT_EQ(LabelText("UI Root/" + up + "Reward/PieceGrid/Reward1/Sprite/Label"), "1 ~ 3");

    // Stage 5 has a first-clear reward: shown in cell 1 while not cleared.
    router->OpenReadyToPlay(Stage(200110605), nullptr);
    StepFrames(2);
    // The null player row above means never played, so the first-clear reward takes cell 1 with
    // its plain count and without the piece background. The pieces keep cell 2.
    EXPECT_EQ(SpriteName(up + "Reward/PieceGrid/Reward1/Reward"), "4110101");
    EXPECT_EQ(LabelText("UI Root/" + up + "Reward/PieceGrid/Reward1/Sprite/Label"), "2");
    EXPECT_EQ(Alpha(up + "Reward/PieceGrid/Reward1/PieceBG"), 0);
    EXPECT_EQ(LabelText("UI Root/" + up + "Reward/PieceGrid/Reward2/Sprite/Label"), "1 ~ 3");
    // Without a player row no star is lit.
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(SpriteName(up + "MapAndStar/Star/Star" + std::to_string(k)),
                  "result_star_" + std::to_string(k) + "_b");
    // Once cleared, cell 1 shows piece 1 again.
    router->OpenReadyToPlay(Stage(200110405), PlayerRow(200110405));
    StepFrames(2);
    // This stage has a player row with a clear, so the first-clear item must be gone from the cell
    // it took a moment ago.
    EXPECT_NE(SpriteName(up + "Reward/PieceGrid/Reward1/Reward"), "4110101");
}

TEST_F(TravelScreensTest, BoostersAreOffAtEachOpeningAndRowsFollowTheirCounts) {
    Start();
    const std::string grid = "ReadyToPlay/ItemListPanel/ItemPanel/InnerPanel/Grid/";
    router->OpenReadyToPlay(Stage(200110406), PlayerRow(200110406));
    ReadyToPlayCtr& ready = *windows.readyToPlay;
    // Opens the item list, whose rows are looked up below.
    ready.GameReadyButtonClick(ready.goGameReadyButton.Get());
    StepFrames(30);
    EXPECT_EQ(Ui("ReadyToPlay/ItemListPanel/ItemPanel/InnerPanel/Grid")->ChildCount(), 8u);  // no type 3
    EXPECT_EQ(Ui(grid + "4310205"), nullptr);
    // A play item: its count and the buy button.
    EXPECT_FALSE(IsActive("UI Root/" + grid + "4310101/Buttons/EquipButton"));
    // A play item can only be bought here, so its row has no equip button showing even when the
    // player owns some.
    EXPECT_TRUE(IsActive("UI Root/" + grid + "4310101/Buttons/BuyButton"));
    // A booster of count 0: the buy button, never a toggle.
    EXPECT_FALSE(IsActive("UI Root/" + grid + "4310202/Buttons/EquipButton"));
    // Two boosters on, one twice (off again).
    Tap("UI Root/" + grid + "4310201/Buttons/EquipButton");
    Tap("UI Root/" + grid + "4310203/Buttons/EquipButton");
    Tap("UI Root/" + grid + "4310203/Buttons/EquipButton");
    // The first booster was tapped once and stays on; the second was tapped twice, so its second
    // tap must undo the first.
    EXPECT_TRUE(Data().G_IntoPlayScene->isEasyModeItemActive);
    EXPECT_FALSE(Data().G_IntoPlayScene->isPointAddItemActive);
    // stage_shop_btn3 is the look of a booster that is on; stage_shop_btn2, checked at the end, is
    // the look of one that is off.
    EXPECT_EQ(SpriteName(grid + "4310201/Buttons/EquipButton"), "stage_shop_btn3");
    // Bought one easy combo: the row turns into an off toggle.
    Data().PlayerInfo->_easy_combo_item_count(1);
    // Changing the count does not redraw anything by itself; this call makes the rows follow the
    // new counts. Owning a booster does not switch it on, so its label still offers to equip.
    ready.GameItemUpdate();
    EXPECT_TRUE(IsActive("UI Root/" + grid + "4310202/Buttons/EquipButton"));
    EXPECT_EQ(LabelText("UI Root/" + grid + "4310202/Buttons/EquipButton/Label"), Message::Ins().ITEM_EQUIP);
    // The next opening turns every booster off again.
    router->OpenReadyToPlay(Stage(200110405), PlayerRow(200110405));
    // No frame is stepped since the opening, so the flags must be cleared within the call.
    // Otherwise a booster chosen for one stage would be carried into the next.
    EXPECT_FALSE(Data().G_IntoPlayScene->isEasyModeItemActive);
    EXPECT_EQ(SpriteName(grid + "4310201/Buttons/EquipButton"), "stage_shop_btn2");
}

TEST_F(TravelScreensTest, TheTeamShowsMainSubAndAnEmptySlot) {
    Start();
    router->OpenReadyToPlay(Stage(200110406), PlayerRow(200110406));
    const std::string slots = "UI Root/ReadyToPlay/CharacterInfoPanel/ItemPanel/InnerPanel/";
    EXPECT_EQ(LabelText(slots + "MainCharacter/Level"), "Lv. 7");
    EXPECT_EQ(LabelText(slots + "Sub1Character/Level"), "Lv. 3");
    // An empty slot keeps its object and shows the slot frame with the Empty widget at alpha 1; a
    // filled slot has the same widget at 0.
    EXPECT_EQ(SpriteName("ReadyToPlay/CharacterInfoPanel/ItemPanel/InnerPanel/Sub2Character"),
              "character_frame_slot");
    EXPECT_EQ(Alpha("ReadyToPlay/CharacterInfoPanel/ItemPanel/InnerPanel/Sub2Character/Empty"), 1);
    EXPECT_EQ(Alpha("ReadyToPlay/CharacterInfoPanel/ItemPanel/InnerPanel/Sub1Character/Empty"), 0);
}

TEST_F(TravelScreensTest, ThePreviewPoolsItsTilesAndEmptiesItsMarkers) {
    Start();
    ReadyToPlayCtr& ready = *windows.readyToPlay;
    router->OpenReadyToPlay(Stage(200110406), PlayerRow(200110406));
    StepFrames(2);
    // Remembered here to show later that a smaller map neither shrinks nor grows the pool.
    const std::size_t pool = ready.m_TileList.size();
    EXPECT_GT(pool, 20u);  // the sample map has more tiles than the first pool
    EXPECT_EQ(SpriteName("ReadyToPlay/PlayInfoPanel/UpPanel/MapAndStar/BorderBG"), "border_bg2");
    // The map's one quest tile. Its marker is an object named after the tile number, which is how
    // it is found below.
    EXPECT_EQ(ready.QuestTileNo, std::vector<int>{600});
    engine::GameObject* tileRoot = Ui("ReadyToPlay/PlayInfoPanel/UpPanel/MapAndStar/Tile");
    engine::GameObject* marker = tileRoot->Find("600");
    ASSERT_NE(marker, nullptr);
    EXPECT_FLOAT_EQ(marker->LocalPosition().x, 65);
    EXPECT_FLOAT_EQ(marker->LocalPosition().y, 426);
    engine::GameObject* corner = tileRoot->Find("1-1");
    ASSERT_NE(corner, nullptr);
    // Tiles are named row and column from 1. The first one sits at -164.04 + 30 = -134.04 across
    // and 196.88 - 37.5 = 159.38 up; the tolerance covers float rounding.
    EXPECT_NEAR(corner->LocalPosition().x, -164.04f + 30.000002f, 1e-3);
    EXPECT_NEAR(corner->LocalPosition().y, 196.88f - 37.5f, 1e-3);

    // A smaller map without walls or letters: the same pool, the rest hidden, no marker left.
    r_stage_info small = Stage(200110406);
    // The text starts with a title line, followed by 13 rows of 12 comma-separated numbers. The
    // first row reads 0,0,0,0,-1 and so on, the other rows are all -1, so just four tiles are to
    // be drawn.
    std::string text = "small\n";
    for (int r = 0; r < 13; ++r) {
        for (int c = 0; c < 12; ++c) text += std::string(c ? "," : "") + (r == 0 && c < 4 ? "0" : "-1");
        text += "\n";
    }
    // Changes a copy, so the reference list keeps its map.
    small._map_info(text);
    router->OpenReadyToPlay(small, nullptr);
    StepFrames(2);
    EXPECT_EQ(ready.m_TileList.size(), pool);
    int shown = 0;
    // Counts the pooled tiles that are switched on. The unused ones stay in the list and are
    // merely inactive, and an empty entry adds nothing.
    for (auto& tile : ready.m_TileList) shown += tile && tile->GetGameObject().ActiveSelf();
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(SpriteName("ReadyToPlay/PlayInfoPanel/UpPanel/MapAndStar/BorderBG"), "border_bg3");
    EXPECT_TRUE(ready.QuestTileNo.empty());
    // A marker may still be found while its destruction is pending; what must not remain is one
    // that is not being destroyed.
    EXPECT_EQ(tileRoot->Find("600") != nullptr && !tileRoot->Find("600")->IsDestroying(), false);
}

// --- City list and its rewards ---

class CityRewardTest : public TravelScreensTest {
protected:
    // Seven cleared cities of the first country.
    void SevenCities() {
        auto rows = NewRowList<p_stage_info>();
        for (const r_stage_info& ref : *Data().RefStageInfoList) {
            // Keeps the cities from 2001101 to 2001107, which makes the seven.
            if (ref._country_id() != 21001 || ref._city_id() > 2001107) continue;
            p_stage_info row;
            row._stage_id(ref._stage_id());
            row._country_id(21001);
            row._city_id(ref._city_id());
            // Any clear time above zero makes the row count as cleared.
            row._clear_time(30);
            row._get_star(3);
            rows->push_back(row);
        }
        // Replaces the whole list, so rows fetched through PlayerRow before this call no longer
        // belong to the player's data.
        Data().PlayerStageInfoList = rows;
    }
    // Also used to reopen the window, so the buttons are worked out again from the claims made so
    // far.
    void Open() {
        std::vector<r_stage_info> rows;
        for (const r_stage_info& row : *Data().RefStageInfoList)
            if (row._country_id() == 21001) rows.push_back(row);
        router->OpenCitySelect(rows);
        StepFrames(2);
    }
    // Posts the event directly and does not go through the button's collider, so a claim can be
    // sent even when the button is off or a claim is still running. Any k other than 1 or 2 sends
    // the third event.
    void Claim(int k, int frames = 60) {
        EventManager::Ins().PostNotification(
            k == 1 ? EVENT_TYPE::CLICK_STAR_100
                   : (k == 2 ? EVENT_TYPE::CLICK_STAR_200 : EVENT_TYPE::CLICK_STAR_300),
            nullptr);
        StepFrames(frames);
    }
    // Counts rewards really paid out, as they stand in the save and not in memory.
    int Mails() { return std::stoi(SaveValue("SELECT COUNT(*) FROM p_mailbox_info")); }
    std::string Star(int k) { return "CityPanel/CurrentProgress/Star" + std::to_string(k); }
    // A reward button can be tapped only while its reward is reached and not yet claimed.
    bool On(int k) { return ColliderOn("CitySelect/" + Star(k)); }
    void ClosePopup() {
        PopUpManager::Instance().DestroyPopUp(nullptr);
        StepFrames(30);
    }
};

TEST_F(CityRewardTest, ThreeCitiesLeaveEveryButtonOffAndTheBarAtThree) {
    Start();
    Open();
    // Even the lowest reward needs four cleared cities, one more than the sample player has.
    for (int k = 1; k <= 3; ++k) EXPECT_FALSE(On(k));
    EXPECT_EQ(LabelText("UI Root/CitySelect/CityPanel/CurrentProgress/GetStarCount/Label"), "3");
    EXPECT_EQ(LabelText("UI Root/CitySelect/CityPanel/CityList/ScrollView/Grid/1/TargetStar/Count"),
              "[3bff4d]" + std::to_string([this] {
                  int s = 0;
                  for (const p_stage_info& row : *Data().PlayerStageInfoList)
                      if (row._city_id() == 2001101) s += row._get_star();
                  return s;
              }()) +
                  "[-]/30");
    EXPECT_TRUE(IsActive("UI Root/CitySelect/CityPanel/CityList/ScrollView/Grid/6/Seale"));
    // A city begun but not finished has the pale stamp, a finished one the full stamp.
    EXPECT_EQ(SpriteName("CitySelect/CityPanel/CityList/ScrollView/Grid/4/GetSprite"), "completed_stamp_b");
    EXPECT_EQ(SpriteName("CitySelect/CityPanel/CityList/ScrollView/Grid/1/GetSprite"), "completed_stamp");
}

TEST_F(CityRewardTest, ClaimingSevenFirstLeavesFourToClaimAndEachClaimPaysOnce) {
    SevenCities();
    Start();
    Open();
    // With seven cities cleared, the rewards for four and for seven are both open and the third is
    // still out of reach.
    ASSERT_TRUE(On(1));
    ASSERT_TRUE(On(2));
    EXPECT_FALSE(On(3));
    Claim(2);
    EXPECT_EQ(Mails(), 1);
    // The claimed button goes off at once, without reopening the window.
    EXPECT_FALSE(On(2));
    EXPECT_NE(PopUpManager::Instance().GetPopupObject(), nullptr);
    ClosePopup();
    // A second claim of the same threshold, as a quick double tap would send.
    Claim(2);
    EXPECT_EQ(Mails(), 1);
    Open();
    EXPECT_TRUE(On(1));  // the threshold-4 reward was never claimed
    EXPECT_FALSE(On(2));
    // One frame is too short for the claim to finish, so the next one arrives while it is running.
    // Two claims of this reward after the earlier single mail must give 2 mails, not 3.
    Claim(1, 1);
    Claim(1);  // tapped again while the first claim is still running
    EXPECT_EQ(Mails(), 2);
    // One record for each reward paid, so neither repeated claim left a second one.
    EXPECT_EQ(SaveValue("SELECT COUNT(*) FROM p_collection_info WHERE collection_type = 6"), "2");
    EXPECT_EQ(SaveValue("SELECT item_title FROM p_mailbox_info LIMIT 1"),
              std::string(Message::MailTitle(Message::Ins().MAIL_COLLECTION_REWARD)));
    ClosePopup();
    Open();
    EXPECT_FALSE(On(1));
    EXPECT_FALSE(On(2));
}

TEST_F(CityRewardTest, AFailedClaimShowsNothingAndKeepsItsButton) {
    SevenCities();
    Start();
    // Refuses the record of the claim. It has to be created after Start, because the save does not
    // exist before.
    test::SaveFolder::Exec(Save(),
                           "CREATE TRIGGER refuse BEFORE INSERT ON p_collection_info "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    Open();
    Claim(1);
    // The mail must not go out when the record fails, or the same reward could be claimed and paid
    // again.
    EXPECT_EQ(Mails(), 0);
    EXPECT_EQ(PopUpManager::Instance().GetPopupObject(), nullptr);
    EXPECT_TRUE(On(1));
    test::SaveFolder::Exec(Save(), "DROP TRIGGER refuse;");
    // Sent without reopening the window: the failed claim must not leave the button or the claim
    // itself blocked.
    Claim(1);
    EXPECT_EQ(Mails(), 1);
}

// --- Passport ---

TEST_F(TravelScreensTest, PassportPercentages) {
    // The first value is divided by the third: 25 / 200 gives 12.50. A third value of 0 counts as
    // 1, so 3 gives 300.00, and large results get thousands separators. The 7 in the middle has no
    // influence.
    EXPECT_EQ(PassportCtr::PercentText({25, 7, 200}), "(12.50%)");
    EXPECT_EQ(PassportCtr::PercentText({3, 7, 0}), "(300.00%)");
    EXPECT_EQ(PassportCtr::PercentText({12345, 7, 10}), "(123,450.00%)");
}

TEST_F(TravelScreensTest, APassportWithoutRanksShowsCountsAndLeadsToTheTarget) {
    Start();
    PassportCtr& passport = *windows.passport;
    // Init returns while the list is still being filled, so the lines may be read only after the
    // wait below.
    passport.Init();
    // The ranking request fails: nothing listens on the server address.
    ASSERT_TRUE(test::StepFramesUntil(
        GetEngine(), [&] { return !passport.IsFilling(); }, 1200));
    EXPECT_TRUE(passport.playerStarRankingList.empty());
    const std::string line = "UI Root/Passport/Panel/List/ListBG/ScrollView/Grid/";
    EXPECT_EQ(LabelText(line + "Line2/Contents/Ongoing/Count"), "2");
    // Without a ranking the rank is a dash, while the counts come from the player's own data and
    // are shown all the same.
    EXPECT_EQ(LabelText(line + "Line1/Ranking/Rank"), "-");
    // The count is what is left to do: 100 less 35 gives 65.
    EXPECT_EQ(LabelText(line + "Line0/Contents/Ongoing/Count"), std::to_string(100 - 35));
    EXPECT_EQ(LabelText(line + "Line0/Ranking/CountryName"), "한국");
    // Filling the passport also chose the target stage, which the tap on Line0 then opens.
    ASSERT_TRUE(links->target);
    EXPECT_EQ(links->target->_stage_id(), 200110406);
    Tap(line + "Line0");
    EXPECT_TRUE(IsActive("UI Root/ReadyToPlay"));
    // Any close empties the target stage; an open passport's close also hides it.
    EventManager::Ins().PostNotification(EVENT_TYPE::CLOSE_PASSPORT, nullptr);
    // The target is emptied at the close, so a later opening has to choose it again.
    EXPECT_EQ(links->target, nullptr);
    passport.Init();
    StepFrames(2);
    // Makes sure the passport is really open, or the check after the close would prove nothing.
    ASSERT_TRUE(IsActive("UI Root/Passport"));
    EventManager::Ins().PostNotification(EVENT_TYPE::CLOSE_PASSPORT, nullptr);
    EXPECT_FALSE(IsActive("UI Root/Passport"));
}

TEST_F(TravelScreensTest, ThePassportToggleKeepsTheChoiceForToday) {
    Start();
    windows.passport->Init();
    StepFrames(2);
    Tap("UI Root/Passport/ShowCheck/Toggle", 2);
    engine::Preferences& prefs = GetEngine().GetPreferences();
    EXPECT_EQ(prefs.GetInt(PassportCtr::kHidePassport), 1);
    // The stored time is midnight, so the choice holds for a calendar day and not for a number of
    // hours.
    EXPECT_EQ(prefs.GetString(PassportCtr::kHidePassportTime), "2026-01-02 00:00:00");
    // Removed first so that the second tap is tested alone: switching the choice off must set the
    // flag to 0 and not write the time again.
    prefs.DeleteKey(PassportCtr::kHidePassportTime);
    Tap("UI Root/Passport/ShowCheck/Toggle", 2);
    EXPECT_EQ(prefs.GetInt(PassportCtr::kHidePassport), 0);
    EXPECT_FALSE(prefs.HasKey(PassportCtr::kHidePassportTime));
}

}  // namespace
}  // namespace volix
