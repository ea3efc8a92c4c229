/*
 * Exercises the layer that finds, reads and writes save files, with real SQLite files built in a
 * temporary folder. Most tests make a save, run a callback through PlayerSaves::Read or Write, and
 * then look into the file with SaveFolder::Scalar to see what was really stored. A callback's bool
 * decides the outcome: false makes the call fail, and a write then leaves nothing behind. The last
 * two tests share a SaveConnections between calls and check that a connection kept open neither
 * shows an old save nor counts old changes.
 */
#include <gtest/gtest.h>

#include <functional>

#include "LocalServer.h"
#include "PlayerSaves.h"
#include "RequestUnit.h"
#include "ServerState.h"
#include "support/SaveFolder.h"

namespace volix::localserver {
namespace {

using test::SaveFolder;
using Outcome = PlayerSaves::Outcome;

TEST(PlayerSaves, FindsTheActiveSaveByItsPlayerElseTheOneKeptAside) {
    SaveFolder folder;
    folder.MakeSave(folder.Active(), SaveFolder::Player(7));
    folder.MakeSave(folder.Aside(9), SaveFolder::Player(9));
    // A file kept aside under the active player's uid is not the one that holds the player.
    folder.MakeSave(folder.Aside(7), SaveFolder::Player(7));
    PlayerSaves saves(folder.Path());

    struct Case {
        int uid;
        std::optional<std::filesystem::path> file;
    };
    // Uid 7 has a file in both places and must resolve to the active one; 9 exists just as a file
    // kept aside. No file was made for 8, and 0 and -9 must come back empty as well.
    const Case cases[] = {
        {7, folder.Active()}, {9, folder.Aside(9)}, {8, std::nullopt}, {0, std::nullopt}, {-9, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(saves.FileOf(c.uid), c.file) << "uid " << c.uid;

    // An empty folder path gives NoSaves, while a folder that lacks this player's file gives
    // NoSave, so a caller can tell the two apart.
    EXPECT_EQ(PlayerSaves(std::filesystem::path()).Read(7, [](sqlite3*) { return true; }).outcome,
              Outcome::NoSaves);
    EXPECT_EQ(saves.Read(8, [](sqlite3*) { return true; }).outcome, Outcome::NoSave);
    int seen = 0;
    // Without a uid the read goes to the active save. The callback takes the uid from the database
    // itself, which proves which file was opened.
    EXPECT_TRUE(saves
                    .Read(std::nullopt,
                          [&](sqlite3* db) {
                              seen = SavePlayerUid(db).value_or(0);
                              return true;
                          })
                    .ok());
    EXPECT_EQ(seen, 7);
}

TEST(PlayerSaves, AReadCannotWriteAndAFailedWriteLeavesTheSaveAsItWas) {
    SaveFolder folder;
    folder.MakeSave(folder.Active(), SaveFolder::Player(7, 100));
    PlayerSaves saves(folder.Path());

    // The callback returns what SaveExec returns, so the outcome is Failed because the update is
    // refused on a connection opened for reading.
    EXPECT_EQ(saves.Read(7, [](sqlite3* db) { return SaveExec(db, "UPDATE p_info SET gold = 1"); }).outcome,
              Outcome::Failed);
    EXPECT_EQ(
        saves
            .Write(
                7,
                [](sqlite3* db) {
                    // Both changes are made before the callback ends in `&& false`, so the failure
                    // comes after the writes. The gold of 100 and the empty mailbox checked below
                    // can hold only if the whole transaction is rolled back.
                    SaveExec(db, "UPDATE p_info SET gold = 1");
                    return AddSaveMail(db, NewMail(7, 4110101, 5, "t", "t", {2026, 1, 1, 0, 0, 0})) && false;
                })
            .outcome,
        Outcome::Failed);
    EXPECT_EQ(SaveFolder::Scalar(folder.Active(), "SELECT gold FROM p_info"), "100");
    EXPECT_EQ(SaveFolder::Scalar(folder.Active(), "SELECT count(*) FROM p_mailbox_info"), "0");

    ASSERT_TRUE(saves
                    .Write(7,
                           [](sqlite3* db) {
                               auto player = SavePlayer(db, 7);
                               if (!player) return false;
                               player->_gold(250);
                               player->_gem(1);  // not among the written columns
                               // The column list decides what is stored, not the fields set on the
                               // row. Gold goes from 100 to 250, while the gem value of 1 is
                               // dropped and the save keeps its 10.
                               static constexpr std::string_view kGold[] = {"gold"};
                               return WriteSavePlayer(db, *player, kGold);
                           })
                    .ok());
    EXPECT_EQ(SaveFolder::Scalar(folder.Active(), "SELECT gold || ',' || gem FROM p_info"), "250,10");
}

TEST(PlayerSaves, NewMailGetsTheSavesUidAndMarksNewMailOnce) {
    SaveFolder folder;
    folder.MakeSave(folder.Active(), SaveFolder::Player(7));
    PlayerSaves saves(folder.Path());
    std::vector<int> uids;
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(saves
                        .Write(7,
                               [&](sqlite3* db) {
                                   // AddSaveMail returns the uid the save gave the new row, or
                                   // nothing on failure. The uid is collected and its presence
                                   // becomes the callback's result, so a mail that was not added
                                   // also fails the write.
                                   auto uid = AddSaveMail(
                                       db, NewMail(7, 4110101, 5, "gift", "gift", {2026, 1, 1, 0, 0, 0}));
                                   if (uid) uids.push_back(*uid);
                                   return uid.has_value();
                               })
                        .ok());
    EXPECT_EQ(uids, (std::vector<int>{1, 2}));
    // Two mails must leave one p_newcheck row with mail_new at 1: the second finds the mark
    // already set and adds neither a row nor a count.
    EXPECT_EQ(SaveFolder::Scalar(folder.Active(), "SELECT count(*) || ',' || max(mail_new) FROM p_newcheck"),
              "1,1");
    // The mail was dated 2026-01-01 and expires one year later.
    EXPECT_EQ(SaveFolder::Scalar(folder.Active(), "SELECT expiration_date FROM p_mailbox_info LIMIT 1"),
              "2027-01-01 00:00:00");
}

TEST(PlayerSaves, AWriteWithTheStateAttachedCommitsBothOrNeither) {
    SaveFolder folder;
    folder.MakeSave(folder.Active(), SaveFolder::Player(7, 100));
    test::TempDir stateDir;
    ServerState state;
    // Opening the state once creates its file and tables, which the insert into world_rank below
    // relies on. It is closed again before PlayerSaves attaches the same file.
    ASSERT_TRUE(state.Open(stateDir.Path(), nullptr));
    state.Close();
    PlayerSaves saves(folder.Path(), stateDir.Path() / ServerState::kFileName);
    // Runs one update in the save and one insert in the attached state, then succeeds or fails as
    // asked. The last argument of Write asks for the attachment; without it the `state.` prefix
    // would name no database. The week is 2 for the failing run and 1 for the good one, so a
    // leftover row shows which run it came from.
    const auto write = [&](bool commit) {
        return saves.Write(
            7,
            [&](sqlite3* db) {
                return SaveExec(db, "UPDATE p_info SET gold = gold + 1") &&
                       SaveExec(
                           db,
                           "INSERT INTO state.world_rank(player_uid, week_start, max_score) VALUES(7, ?, 1)",
                           {commit ? 1 : 2}) &&
                       commit;
            },
            true);
    };
    // The failing write goes first so that anything it left would be seen after the good one: gold
    // would be 102 instead of 101, or week 2 would stand beside week 1.
    EXPECT_FALSE(write(false).ok());
    EXPECT_TRUE(write(true).ok());
    EXPECT_EQ(SaveFolder::Scalar(folder.Active(), "SELECT gold FROM p_info"), "101");
    EXPECT_EQ(SaveFolder::Scalar(stateDir.Path() / ServerState::kFileName,
                                 "SELECT group_concat(week_start) FROM world_rank"),
              "1");
}

// Connections stay open between requests; a save that the game puts in place of the one a kept
// connection opened, or copies over it, is read as it now stands, through reads and writes alike.
TEST(PlayerSaves, KeptConnectionsReadTheSaveThatStandsThereNow) {
    SaveFolder folder;
    ServerOptions options;
    options.savesDir = folder.Path();
    options.connections = std::make_shared<SaveConnections>();
    const PlayerSaves saves(options);
    // Reads the gold inside either a read or a write. The write's callback changes nothing; it is
    // there because writes must see the current file too.
    const auto gold = [&](bool write) {
        int seen = 0;
        const auto read = [&](sqlite3* db) {
            seen = SavePlayer(db, 7).value_or(p_info{})._gold();
            return true;
        };
        EXPECT_TRUE((write ? saves.Write(7, read) : saves.Read(7, read)).ok());
        return seen;
    };
    folder.MakeSave(folder.Active(), SaveFolder::Player(7, 100));
    // These two calls open the connections that the cases below then find already kept.
    EXPECT_EQ(gold(false), 100);
    EXPECT_EQ(gold(true), 100);

    struct Case {
        const char* how;
        std::function<void(const std::filesystem::path&)> put;
    };
    // A rename puts another file under the active path, while a copy over it rewrites the contents
    // of the file already there. A check for just one of these would miss the other.
    const Case cases[] = {
        {"put in place", [&](const auto& made) { std::filesystem::rename(made, folder.Active()); }},
        // The same template and one write: the copy has the very change counter the kept one had.
        {"copied over", [&](const auto& made) {
             std::filesystem::copy_file(made, folder.Active(), std::filesystem::copy_options::overwrite_existing);
         }}};
    // Each case gets a gold value not used before, 200 and then 300, so a stale read shows up as
    // the previous number.
    int next = 200;
    for (const auto& c : cases) {
        const auto made = folder.Path() / "made.sqlite";
        folder.MakeSave(made, SaveFolder::Player(7, next));
        c.put(made);
        EXPECT_EQ(gold(false), next) << c.how;
        EXPECT_EQ(gold(true), next) << c.how;
        next += 100;
    }
}

// A kept connection has counted the changes of earlier requests: a request that writes nothing
// is still one that changed nothing (its reply is not recorded as a write's).
TEST(PlayerSaves, AUnitOnAKeptConnectionCountsOnlyItsOwnChanges) {
    SaveFolder folder;
    folder.MakeSave(folder.Active(), SaveFolder::Player(7, 100));
    SaveConnections connections;
    std::string error;
    {
        // The inner scope ends the first unit before the second one starts on the same
        // SaveConnections.
        RequestUnit unit({}, &connections);
        sqlite3* db = unit.Save(folder.Active(), error);
        ASSERT_TRUE(db) << error;
        ASSERT_TRUE(SaveExec(db, "UPDATE p_info SET gold = 150"));
        EXPECT_TRUE(unit.Changed());
        ASSERT_TRUE(unit.Commit(error)) << error;
    }
    // The second unit opens the same save through the same connections and writes nothing.
    // Counting from the connection's first use would still include the update to 150 and report a
    // change.
    RequestUnit unit({}, &connections);
    ASSERT_TRUE(unit.Save(folder.Active(), error)) << error;
    EXPECT_FALSE(unit.Changed());
    EXPECT_EQ(SaveFolder::Scalar(folder.Active(), "SELECT gold FROM p_info"), "150");
}

}  // namespace
}  // namespace volix::localserver
