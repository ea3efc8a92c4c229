#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <utility>
#include <vector>

#include "core/LocalDatabaseAccess.h"
#include "server/FakeTracker.h"
#include "server/FeatureFixture.h"

namespace volix {
namespace {

constexpr int kShuffle = 4310102;
// A character the player has not made: its star-store level arrives as a mail.
constexpr int kUnmadeCharacter = 1111002;
constexpr int kStarStore = 4210009;

DateTime SystemLocalNow() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// A device's whole road against the local server, whose saves folder is the data folder: the
// account is made and the save seeded as on a first launch, and a relaunch logs in afresh.
class FeatureRoadEndToEndTest : public test::FeatureTest {
protected:
    FeatureRoadEndToEndTest() {
        // The mailbox read compares expiry with the system's local time; the server's clock is that.
        SetServerNow(SystemLocalNow());
    }

    // The manager of the running engine on the local server, with the fakes, past the server
    // information and the reference data.
    void Launch() {
        GetEngine().GetSettings().Set(kSettingServerUrl, server.Server().BaseUrl());
        GetEngine().GetSettings().Set(kSettingContentUrl, server.Server().BaseUrl());
        ASSERT_TRUE(Define::Ins().ApplySettings(GetEngine().GetSettings().Values()));
        manager = &GameDataManager::Ins();
        manager->popups = popups;
        manager->playScene = playScene;
        manager->purchaseTracker = tracker;
        bool ready = false;
        Run(manager->CoServerInfoRequest([&ready] { ready = true; }));
        ASSERT_TRUE(ready);
        ready = false;
        Run(manager->GetInitRefData(std::function<void()>([&ready] { ready = true; })));
        ASSERT_TRUE(ready);
    }
    std::pair<int, int> Check() {
        std::pair<int, int> result{-99, -99};
        Run(manager->CheckNewPlayer([&result](int rt, int grt) { result = {rt, grt}; }));
        return result;
    }
    // Memory as a load of the save leaves it.
    void Load() {
        Run(manager->Get_Player_Data(GameDataManager::PDB_NAME));
        ASSERT_FALSE(manager->isCanceled);
    }
    // The first stage with a next one, opened in the save.
    int OpenFirstStage() {
        const auto& stages = *manager->RefStageInfoList;
        const int stage = stages.front()._stage_id();
        Exec(
            "INSERT INTO p_stage_info(player_uid, stage_id, clear_time, score, get_star, star1_rewarded,"
            " star2_rewarded, star3_rewarded, continent_id, isClear) VALUES(" +
            std::to_string(manager->PlayerInfo->_player_uid()) + ", " + std::to_string(stage) +
            ", 0, 0, 0, 0, 0, 0, " + std::to_string(stages.front()._continent_id()) + ", 0)");
        return stage;
    }

    // What the save holds of the player equals memory.
    void ExpectMemoryAsSaved() {
        const auto saved = RowsOf<p_info>("SELECT * FROM p_info");
        ASSERT_EQ(saved->size(), 1u);
        const p_info& row = saved->front();
        const p_info& held = *manager->PlayerInfo;
        EXPECT_EQ(held._gold(), row._gold());
        EXPECT_EQ(held._gem(), row._gem());
        EXPECT_EQ(held._star(), row._star());
        EXPECT_EQ(held._shuffle_item_count(), row._shuffle_item_count());
        EXPECT_EQ(held._tutorial(), row._tutorial());
        EXPECT_EQ(*manager->PlayerStageInfoList,
                  *RowsOf<p_stage_info>("SELECT * FROM p_stage_info ORDER BY stage_id"));
        EXPECT_EQ(*manager->PlayerCharacterInfoList,
                  *RowsOf<p_character_info>("SELECT * FROM p_character_info ORDER BY character_uid"));
    }

    std::shared_ptr<test::FakeTracker> tracker = std::make_shared<test::FakeTracker>();
};

// A seeded player fetches the purchase log, confirms and checks the marks, attends the event,
// buys a star-store level (a mail), finishes a stage and buys play items; the next launch logs
// in afresh and finds everything as saved, the stage's gold with it.
TEST_F(FeatureRoadEndToEndTest, APlayersDayAgainstTheServerIsWhatTheNextLoginFinds) {
    Launch();
    ASSERT_EQ(Check(), std::make_pair(0, 0));
    int created = 0;
    Run(manager->CoCreatePlayer("여행자", [&created](int rt) { created = rt; }));
    ASSERT_EQ(created, 1);
    Run(LocalDatabaseAccess::Ins().InstallPDB());
    Run(manager->SQLitePlayerLogin());
    ASSERT_TRUE(manager->localLoginSucceeded);
    const int uid = manager->PlayerInfo->_player_uid();
    // The seed: a wallet, a package bought earlier and the first stage open.
    Exec("UPDATE p_info SET gold = 2000, gem = 50, star = 500");
    Exec("INSERT INTO p_package_shop VALUES(" + std::to_string(uid) + ", 4320503, 1, 1)");
    const int stage = OpenFirstStage();
    Load();
    ASSERT_EQ(manager->PlayerInfo->_gold(), 2000);

    bool logged = false;
    Run(manager->CoGetLogIAP([&logged] { logged = true; }));
    ASSERT_TRUE(logged);
    ASSERT_EQ(manager->LogIAPList->size(), 1u);
    EXPECT_EQ(manager->LogIAPList->front()._package_id(), 4320503);

    Run(manager->CoConfirmNewMark(4, nullptr));
    std::optional<int> mark;
    Run(manager->CoNewCheck(4, [&mark](int rt) { mark = rt; }));
    EXPECT_TRUE(mark.has_value());
    Run(manager->CoEventAttendance(nullptr));
    ASSERT_TRUE(popups->shown.empty());
    const int mailsBefore = std::stoi(Scalar("SELECT COUNT(*) FROM p_mailbox_info"));
    EXPECT_EQ(mailsBefore, 1) << "the attendance day";

    std::optional<int> bought;
    Run(manager->CoBuyCurrency(kUnmadeCharacter, kStarStore, [&bought](int rt) { bought = rt; }));
    EXPECT_EQ(bought, 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM p_mailbox_info"), std::to_string(mailsBefore + 1));
    Run(manager->CoGet_Player_Mailbox(nullptr));
    ASSERT_EQ(manager->PlayerMailBoxInfoList->size(), 2u);
    EXPECT_EQ(
        Scalar("SELECT COUNT(*) FROM p_mailbox_info WHERE item_id = " + std::to_string(kUnmadeCharacter)),
        "1");
    ExpectMemoryAsSaved();

    const int goldBeforeStage = manager->PlayerInfo->_gold();
    bool finished = false;
    Run(manager->CoStageFinish(500, 3, 25, stage, 0, [&finished] { finished = true; }));
    ASSERT_TRUE(finished);
    const int stageGold = manager->PlayerInfo->_gold() - goldBeforeStage;
    EXPECT_GT(stageGold, 0);
    ExpectMemoryAsSaved();

    const int shuffles = manager->PlayerInfo->_shuffle_item_count();
    std::optional<int> items;
    Run(manager->CoItemBuy(kShuffle, 0, 3, [&items](int rt) { items = rt; }));
    EXPECT_EQ(items, 1);
    EXPECT_EQ(manager->PlayerInfo->_shuffle_item_count(), shuffles + 3);
    EXPECT_EQ(tracker->calls, (std::vector<std::pair<int, int>>{{kShuffle, 3}}));
    ExpectMemoryAsSaved();
    ASSERT_TRUE(popups->shown.empty());
    const p_info before = *manager->PlayerInfo;
    const auto stagesBefore = *manager->PlayerStageInfoList;
    const auto shuffle = std::find_if(manager->RefPlayitem->begin(), manager->RefPlayitem->end(),
                                      [](const r_playitem& row) { return row._item_id() == kShuffle; });
    ASSERT_NE(shuffle, manager->RefPlayitem->end());
    EXPECT_EQ(before._gold(), goldBeforeStage + stageGold - 3 * shuffle->_item_price())
        << "the purchase kept the stage's gold";
    const auto attended = *manager->PlayerEventAttendance;

    RestartEngine();
    Launch();
    ASSERT_EQ(Check(), std::make_pair(1, 1));
    Run(manager->SQLitePlayerLogin());
    ASSERT_TRUE(manager->localLoginSucceeded);
    EXPECT_EQ(manager->PlayerInfo->_player_uid(), uid);
    EXPECT_EQ(manager->PlayerInfo->_gold(), before._gold());
    EXPECT_EQ(manager->PlayerInfo->_gem(), before._gem());
    EXPECT_EQ(manager->PlayerInfo->_star(), before._star());
    EXPECT_EQ(manager->PlayerInfo->_shuffle_item_count(), shuffles + 3);
    EXPECT_EQ(*manager->PlayerStageInfoList, stagesBefore);
    EXPECT_GT(stagesBefore.front()._clear_time(), 0);
    EXPECT_EQ(*manager->PlayerEventAttendance, attended);
    ExpectMemoryAsSaved();

    logged = false;
    Run(manager->CoGetLogIAP([&logged] { logged = true; }));
    ASSERT_TRUE(logged);
    EXPECT_EQ(manager->LogIAPList->size(), 1u);
    Run(manager->CoGet_Player_Mailbox(nullptr));
    EXPECT_EQ(manager->PlayerMailBoxInfoList->size(), 2u) << "the attendance day and the star-store level";
    std::optional<int> again;
    Run(manager->CoNewCheck(4, [&again](int rt) { again = rt; }));
    EXPECT_EQ(again, mark) << "the confirmed mark stays confirmed";
    EXPECT_TRUE(popups->shown.empty());
}

}  // namespace
}  // namespace volix
