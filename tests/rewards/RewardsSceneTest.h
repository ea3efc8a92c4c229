/*
 * Brings the reward windows up in a small scene of their own, with a local server answering from a
 * save that tests can read and edit by SQL. The constructor writes the save, points the settings
 * at the server and registers the scene; nothing is loaded until a test calls Start, which fills
 * the reference rows, then the player, then the scene. Calls from the windows to their neighbours
 * end in FakeRewardsLinks, which records them for the test. ExpectMemoryAsSaved then compares the
 * game's memory with the save.
 */
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/Define.h"
#include "core/LocalDatabase.h"
#include "core/SqliteRows.h"
#include "engine/Engine.h"
#include "rewards/AttendanceEventCtr.h"
#include "rewards/RewardWindows.h"
#include "server/GameDataManager.h"
#include "services/PopUpManager.h"
#include "support/LocalServerFixture.h"
#include "support/SaveFolder.h"
#include "support/SceneTest.h"
#include "support/WebSteps.h"
#include "ui/Prefab.h"

namespace volix::test {

// The neighbours of the reward windows, recorded.
class FakeRewardsLinks final : public RewardsLinks {
public:
    void UpdateNewMailBox() override { ++badgeRefreshes; }
    // Keeps a copy of the row, so a test can still read it after the mailbox list has changed. No
    // draw takes place, and the save is left as it was.
    bool RunCouponGacha(const p_mailbox_info& coupon) override {
        coupons.push_back(coupon);
        return true;
    }
    bool CheckCollectionNewmark(int kind) override {
        newmarkKinds.push_back(kind);
        return false;
    }
    AttendanceEventCtr* AttendanceEvent() override { return attendance.Get(); }
    // Set by the scene builder once the attendance window is attached, so AttendanceEvent() has a
    // window to give only after the scene is loaded.
    engine::Handle<AttendanceEventCtr> attendance;
    int badgeRefreshes = 0;
    std::vector<p_mailbox_info> coupons;
    std::vector<int> newmarkKinds;
};

// A player's save in the data folder, the local server answering from it, and the six reward
// windows under "UI Root" as the main scene has them; memory is loaded from the save.
class RewardsSceneTest : public SceneTest {
protected:
    static constexpr int kUid = 7;

    // The members declared at the end of the class, links and server among them, are already
    // constructed when this body runs, so the server's address can be asked for here.
    RewardsSceneTest() {
        SaveFolder::MakeSave(Save(), SaveFolder::Player(kUid, 9800, 10, 5));
        std::ifstream in(std::filesystem::path(VOLIX_SOURCE_DIR) / "assets/config/volix.json");
        auto settings = nlohmann::json::parse(in);
        // Both addresses are replaced before the settings are applied, so that the configured ones
        // are not used in the tests.
        settings[kSettingServerUrl] = server.Server().BaseUrl();
        settings[kSettingContentUrl] = server.Server().BaseUrl();
        EXPECT_TRUE(Define::Ins().ApplySettings(settings));
        // The builder runs when the scene is loaded, not here. It returns nothing, which
        // ASSERT_TRUE requires of the function it stands in; a failed build leaves the builder
        // before the root is used.
        GetEngine().RegisterScene("RewardsTest", [this](engine::Engine& e) {
            std::string error;
            ASSERT_TRUE(ui::BuildSceneFile(e, "RewardsShowcase", error)) << error;
            engine::GameObject* root = e.FindObject("UI Root");
            AttachMailBox(root->AddChild("MailBox"), links);
            AttachDailyMission(root->AddChild("DailyMission"));
            AttachTodayCheck(root->AddChild("TodayCheck"), links);
            links->attendance = AttachAttendanceEvent(root->AddChild("AttendanceEvent"));
        });
    }

    std::filesystem::path Save() const { return DataDir() / kPlayerDbName; }
    void Exec(const std::string& sql) { SaveFolder::Exec(Save(), sql); }
    std::string Scalar(const std::string& sql) { return SaveFolder::Scalar(Save(), sql); }
    int Int(const std::string& sql) { return std::stoi(Scalar(sql)); }

    template <class Row>
    std::vector<Row> Rows(const char* table) {
        // Opens a connection of its own for each call, so the rows are the save's at this moment.
        // A failed read fails the test and gives an empty list, on which a caller's at(0) throws.
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(Save().c_str(), &db), SQLITE_OK);
        auto rows = ReadTableRows<Row>(db, table);
        sqlite3_close(db);
        EXPECT_TRUE(rows);
        return rows ? rows.value() : std::vector<Row>{};
    }

    // Reference rows in memory (the title would have parsed them) and the player as the save
    // has them, then the scene.
    void Start() {
        GameDataManager& d = GameDataManager::Ins();
        // The server info request must have answered before the rest is set up; frames are stepped
        // until its callback runs.
        bool ready = false;
        d.StartRoutine(d.CoServerInfoRequest([&] { ready = true; }));
        StepFramesUntil(GetEngine(), [&] { return ready; });
        d.RefCurrency = NewRowList<r_currency>();
        // Pairs of item id and cap. The last is the piece item of the character below, which has a
        // cap of 300 like a currency.
        for (auto [id, cap] : std::vector<std::pair<int, int>>{
                 {4110101, 99}, {4110102, 500}, {4110103, 10000}, {4110104, 999}, {1211002, 300}})
            d.RefCurrency->push_back(Currency(id, cap));
        d.RefCharacterNorm = NewRowList<r_character_norm>();
        d.RefNeedPiece = NewRowList<r_need_piece>();
        // The rows hang together: pieces of item 1211002 belong to character 1111002, whose grade
        // 3 leads to the need row, where level 1 asks for 10 pieces.
        r_character_norm norm;
        norm._character_id(1111002);
        norm._piece_id(1211002);
        norm._character_grade(3);
        norm._character_name("탐험가");
        d.RefCharacterNorm->push_back(norm);
        r_need_piece need;
        need._character_grade(3);
        need._character_level(1);
        need._need_piece(10);
        d.RefNeedPiece->push_back(need);
        d.RefRankingRandomboxList = NewRowList<r_ranking_randombox>();
        // The table has this one row, so a draw from it can only give 500 of item 4110103.
        r_ranking_randombox box;
        box._reward_id(4110103);
        box._reward_count(500);
        box._reward_probability(10);
        d.RefRankingRandomboxList->push_back(box);
        // The lists above are replaced at each Start, but an existing mission list is kept, so a
        // test can fill its own beforehand.
        if (!d.RefMissionList) d.RefMissionList = NewRowList<r_mission>();
        // The player goes into memory before the scene is loaded, since the windows are attached
        // while it loads.
        LoadPlayer();
        LoadScene("RewardsTest");
        StepFrames(2);
    }

    // Copies the save into memory without a request; call it again after editing these tables by
    // SQL. The mailbox list is not loaded here, which is why ExpectMemoryAsSaved allows for its
    // absence.
    void LoadPlayer() {
        GameDataManager& d = GameDataManager::Ins();
        d.PlayerInfo = std::make_shared<p_info>(Rows<p_info>("p_info").at(0));
        d.PlayerCharacterInfoList = NewRowList<p_character_info>();
        *d.PlayerCharacterInfoList = Rows<p_character_info>("p_character_info");
        d.PlayerMissionProgressList = NewRowList<p_mission_progress>();
        *d.PlayerMissionProgressList = Rows<p_mission_progress>("p_mission_progress");
    }

    static r_currency Currency(int id, int cap) {
        r_currency c;
        c._currency_id(id);
        // Only 4110103 has a name of its own; the other ids share one, the piece item included, so
        // a test cannot tell them apart by name.
        c._currency_name(id == 4110103 ? "골드" : "보석");
        c._target_currency_max(cap);
        return c;
    }

    // What memory holds equals what the save holds.
    void ExpectMemoryAsSaved() {
        GameDataManager& d = GameDataManager::Ins();
        const p_info saved = Rows<p_info>("p_info").at(0);
        EXPECT_EQ(d.PlayerInfo->_gold(), saved._gold());
        EXPECT_EQ(d.PlayerInfo->_gem(), saved._gem());
        EXPECT_EQ(d.PlayerInfo->_star(), saved._star());
        const auto missions = Rows<p_mission_progress>("p_mission_progress");
        // The sizes must agree before the loop indexes both lists. Rows are compared by position,
        // so memory has to keep the order of the table.
        ASSERT_EQ(d.PlayerMissionProgressList->size(), missions.size());
        for (size_t i = 0; i < missions.size(); ++i) {
            EXPECT_EQ((*d.PlayerMissionProgressList)[i]._current_amount(), missions[i]._current_amount());
            EXPECT_EQ((*d.PlayerMissionProgressList)[i]._isRewarded(), missions[i]._isRewarded());
        }
        const auto characters = Rows<p_character_info>("p_character_info");
        ASSERT_EQ(d.PlayerCharacterInfoList->size(), characters.size());
        for (size_t i = 0; i < characters.size(); ++i)
            EXPECT_EQ((*d.PlayerCharacterInfoList)[i]._piece_count(), characters[i]._piece_count());
        // Mails are looked up by id instead, so their order does not matter, and a saved mail
        // missing from memory is not noticed.
        if (d.PlayerMailBoxInfoList) {
            for (const p_mailbox_info& m : *d.PlayerMailBoxInfoList) {
                EXPECT_EQ(std::to_string(m._is_receive()),
                          Scalar("SELECT is_receive FROM p_mailbox_info WHERE mail_uid = " +
                                 std::to_string(m._mail_uid())));
            }
        }
    }

    bool PopupShown() { return PopUpManager::Instance().GetPopupObject() != nullptr; }

    std::shared_ptr<FakeRewardsLinks> links = std::make_shared<FakeRewardsLinks>();
    // The server's clock reads this on each call, so assigning to it moves the server's time. It
    // is declared before the server, which makes it exist first and be destroyed last.
    DateTime serverNow{2026, 1, 1, 9, 0, 0};
    LocalServerFixture server{[this](localserver::ServerOptions& o) {
        o.now = [this] { return serverNow; };
        o.savesDir = DataDir();
    }};
};

}  // namespace volix::test
