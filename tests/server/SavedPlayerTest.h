/*
 * Puts the client and a local server in one test process, so that a test can send a request and
 * then compare the save on disk with the manager's memory. The constructor writes a save, points
 * both service addresses at the server, waits for the server information and only then copies the
 * save's player and characters into the manager. The readers open the database afresh on each call
 * and so see what the last request left there. RunUntil drives frames for a request and stops at a
 * popup as well as at the awaited result.
 */
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include "core/Define.h"
#include "core/SqliteRows.h"
#include "server/FakePopups.h"
#include "server/FakeTracker.h"
#include "server/GameDataManager.h"
#include "support/EngineTest.h"
#include "support/LocalServerFixture.h"
#include "support/SaveFolder.h"
#include "support/WebSteps.h"

namespace volix::test {

constexpr int kUid = 7;

// The client against the local server in the test process, which answers from the player's
// save in a saves folder; memory starts as a fresh login would leave it. Draws are seeded.
class SavedPlayerTest : public test::EngineTest {
protected:
    SavedPlayerTest() {
        // The save comes first because LoadPlayer, at the end of this constructor, fills the
        // manager from it.
        saves.MakeSave(saves.Active(), test::SaveFolder::Player(kUid, 100, 10, 5));
        GetEngine().RegisterScene("StartScene", [](engine::Engine&) {});
        LoadScene("StartScene");
        std::ifstream in(std::filesystem::path(VOLIX_SOURCE_DIR) / "assets/config/volix.json");
        auto settings = nlohmann::json::parse(in);
        // Both addresses have to be in the settings before CoServerInfoRequest starts, since they
        // are known only once the server is up.
        settings[kSettingServerUrl] = server.Server().BaseUrl();
        settings[kSettingContentUrl] = server.Server().BaseUrl();
        EXPECT_TRUE(Define::Ins().ApplySettings(settings));
        manager = &GameDataManager::Ins();
        popups = std::make_shared<test::FakePopups>();
        manager->popups = popups;
        manager->purchaseTracker = tracker;
        bool ready = false;
        manager->StartRoutine(manager->CoServerInfoRequest([&] { ready = true; }));
        test::StepFramesUntil(GetEngine(), [&] { return ready; });
        EXPECT_TRUE(ready);
        LoadPlayer();
    }

    // Memory as a fresh login would have it: the save's record and characters.
    void LoadPlayer() {
        // A new record and a new list replace the old ones, so a shared pointer taken before a
        // second call goes on showing the earlier rows.
        manager->PlayerInfo = std::make_shared<p_info>(SavePlayer());
        manager->PlayerCharacterInfoList = NewRowList<p_character_info>();
        sqlite3* db = nullptr;
        // A failed ASSERT leaves this function only: the constructor or test that called it
        // carries on with the new list unfilled.
        ASSERT_EQ(sqlite3_open(saves.Active().c_str(), &db), SQLITE_OK);
        auto rows = ReadTableRows<p_character_info>(db, "p_character_info");
        sqlite3_close(db);
        ASSERT_TRUE(rows) << rows.error().ToString();
        *manager->PlayerCharacterInfoList = std::move(rows).value();
    }

    // A failed read marks the test as failed and gives an empty list, so the caller still runs on.
    std::vector<p_character_info> SaveCharacters() const {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(saves.Active().c_str(), &db), SQLITE_OK);
        auto rows = ReadTableRows<p_character_info>(db, "p_character_info");
        sqlite3_close(db);
        EXPECT_TRUE(rows);
        return rows ? rows.value() : std::vector<p_character_info>{};
    }

    p_info SavePlayer() const {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(saves.Active().c_str(), &db), SQLITE_OK);
        auto rows = ReadTableRows<p_info>(db, "p_info");
        sqlite3_close(db);
        // A save holds one player, so anything but exactly one row fails the test.
        EXPECT_TRUE(rows && rows.value().size() == 1);
        return rows ? rows.value().front() : p_info{};
    }

    // What a wallet reply carried is what the save holds.
    void ExpectWalletAsSaved() const {
        const p_info saved = SavePlayer();
        EXPECT_EQ(manager->PlayerInfo->_gold(), saved._gold());
        EXPECT_EQ(manager->PlayerInfo->_gem(), saved._gem());
        EXPECT_EQ(manager->PlayerInfo->_star(), saved._star());
        EXPECT_EQ(manager->PlayerInfo->_hint_item_count(), saved._hint_item_count());
        EXPECT_EQ(manager->PlayerInfo->_shuffle_item_count(), saved._shuffle_item_count());
        EXPECT_EQ(manager->PlayerInfo->_carrier(), saved._carrier());
    }

    // The row goes into the save alone, for the player whose uid is kUid; the manager's list does
    // not have it until LoadPlayer runs again or a reply brings it. It starts with no pieces and
    // in none of the three selections.
    void AddCharacter(int uid, int characterId, int pieceId, int level, int grade = 1) const {
        test::SaveFolder::Exec(
            saves.Active(),
            "INSERT INTO p_character_info(character_uid, player_uid, character_id, piece_id,"
            " character_level, character_grade, piece_count, is_select, is_select_sub1,"
            " is_select_sub2) VALUES(" +
                std::to_string(uid) + ", 7, " + std::to_string(characterId) + ", " + std::to_string(pieceId) +
                ", " + std::to_string(level) + ", " + std::to_string(grade) + ", 0, 0, 0, 0)");
    }

    int Mails() const {
        return std::stoi(test::SaveFolder::Scalar(saves.Active(), "SELECT COUNT(*) FROM p_mailbox_info"));
    }

    // Runs a request routine to its callback or its popup.
    template <class Done>
    void RunUntil(Done done) {
        // The popup ends the wait so that a failed request does not use up all the frames. The
        // caller must check which of the two happened, and a popup still listed from an earlier
        // request ends the wait at once.
        test::StepFramesUntil(GetEngine(), [&] { return done() || !popups->shown.empty(); });
    }

    // Declared before the server, whose options read saves.Path() during construction; it is also
    // destroyed after the server.
    test::SaveFolder saves;
    test::LocalServerFixture server{[this](localserver::ServerOptions& o) {
        // The fixed clock and the seed below make dates and draws repeatable, so tests can expect
        // exact values.
        o.now = [] { return DateTime{2026, 12, 27, 9, 8, 7}; };
        o.savesDir = saves.Path();
        o.drawSeed = 20261227;
    }};
    GameDataManager* manager = nullptr;
    std::shared_ptr<test::FakePopups> popups;
    std::shared_ptr<FakeTracker> tracker = std::make_shared<FakeTracker>();
};

}  // namespace volix::test
