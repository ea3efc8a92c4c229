/*
 * Drives the mission, attendance, collection, mark and tutorial pages through a local server that
 * works on a save made for each test. One test breaks good forms field by field and reads the
 * statuses and the log, one races two claims for the same day, and one locks the save from
 * outside. Results are checked both in the replies and by querying the save and the server's own
 * database afterwards.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <thread>

#include "PlayerSaves.h"
#include "core/ResultCodes.h"
#include "support/LocalServerFixture.h"
#include "support/SaveFolder.h"

namespace volix::localserver {
namespace {

using test::SaveFolder;

// The result code of a reply, 0 when it has none.
int ReplyCode(const nlohmann::json& reply) {
    return reply.contains("RT") ? reply["RT"][0].value("rt", 0) : 0;
}

class FeaturePagesTest : public ::testing::Test {
protected:
    // The body runs after the members are built, so the server is already set up when the save of
    // player 7 is made.
    FeaturePagesTest() { folder.MakeSave(folder.Active(), SaveFolder::Player(7)); }

    test::LocalServerFixture::Reply Post(const std::string& page,
                                         const std::map<std::string, std::string>& fields) {
        // Each call through here carries the same send time; a test that needs two distinct
        // packets posts to the server with times of its own.
        return server.Post(page, fields, test::UtcSendTime(9, 8, 7));
    }

    // Declared before the server because the server's options read its path, and members are built
    // in this order and destroyed in reverse.
    SaveFolder folder;
    test::LocalServerFixture server{[this](ServerOptions& o) {
        o.savesDir = folder.Path();
        // A fixed clock keeps the attendance day the same for the whole test, whatever the real
        // date is.
        o.now = [] { return DateTime{2026, 12, 27, 9, 8, 7}; };
    }};
};

// Every page takes its numbers whole and the uid of a save; anything else is an error status
// whose log line names no value that was sent.
TEST_F(FeaturePagesTest, BadFieldsAndUnknownPlayersAreErrorStatusesLoggedWithoutValues) {
    struct Page {
        const char* page;
        std::map<std::string, std::string> fields;  // a good form
    };
    const Page pages[] = {
        {"Mission/MissionReward", {{"player_uid", "7"}, {"mission_id", "6401011"}}},
        {"Mission/EventMissionReward", {{"player_uid", "7"}, {"mission_id", "6511001"}}},
        {"Mission/GetMissionProgress", {{"player_uid", "7"}}},
        {"TodayCheck/CheckEventAttendance", {{"player_uid", "7"}}},
        {"TodayCheck/EventAttendance", {{"player_uid", "7"}}},
        {"TodayCheck/PlayerDayCheck", {{"player_uid", "7"}}},
        {"TodayCheck/TodayCheck", {{"player_uid", "7"}}},
        {"Collection/CollectionReward",
         {{"player_uid", "7"},
          {"collection_id", "4730001"},
          {"character_id", "0"},
          {"character_level", "0"}}},
        {"Collection/GetCollectionNew", {{"player_uid", "7"}, {"collection_type", "3"}, {"check", "1"}}},
        {"Collection/GetStamp", {{"player_uid", "7"}, {"stage_id", "200110110"}}},
        {"Common/ConfirmNewMark", {{"player_uid", "7"}, {"confirm_type", "4"}}},
        {"Common/GetNewMark", {{"player_uid", "7"}, {"confirm_type", "4"}}},
        {"Tutorial/SetTutorial", {{"player_uid", "7"}, {"tutorial_id", "6"}}},
    };
    // An odd number that the good forms do not contain, so finding it in a log line means a sent
    // value was written there.
    const std::string marker = "31337";
    for (const Page& page : pages) {
        for (const auto& [name, value] : page.fields) {
            for (const std::string bad :
                 {std::string("x") + marker, "-" + marker, std::string(""), std::string("1e3")}) {
                // A fresh copy each time, so just one field is wrong and the error can't come from
                // an earlier change.
                auto fields = page.fields;
                fields[name] = bad;
                const auto reply = Post(page.page, fields);
                EXPECT_GE(reply.status, 400) << page.page << " " << name << "=" << bad;
            }
            auto fields = page.fields;
            fields.erase(name);
            EXPECT_GE(Post(page.page, fields).status, 400) << page.page << " without " << name;
        }
        auto fields = page.fields;
        // Here the marker is a well-formed number, so the form itself is good and the 404 must
        // come from looking up the player.
        fields["player_uid"] = marker;
        EXPECT_EQ(Post(page.page, fields).status, 404) << page.page << ": no save holds the player";
    }
    for (const auto& line : server.LogLines()) EXPECT_EQ(line.find(marker), std::string::npos) << line;
}

// Claims racing for the same day: the save's transaction lets one through.
TEST_F(FeaturePagesTest, TwoClaimsOfTheSameDayAtOnceGrantOnce) {
    for (const char* page : {"TodayCheck/TodayCheck", "TodayCheck/EventAttendance"}) {
        SCOPED_TRACE(page);
        // Two packets (their send times differ), so neither is a repeat of the other.
        test::LocalServerFixture::Reply replies[2];
        std::thread other([&] {
            replies[0] = server.Post(page, {{"player_uid", "7"}}, test::UtcSendTime(9, 8, 7));
        });
        replies[1] = server.Post(page, {{"player_uid", "7"}}, test::UtcSendTime(9, 8, 8));
        // Joined before the replies are read, since the other thread writes replies[0].
        other.join();
        int refusals = 0;
        for (const auto& reply : replies) {
            ASSERT_EQ(reply.status, 200);
            // The comparison adds 1 for a refusal and 0 otherwise; a sum of 0 would mean both
            // claims were granted, and 2 that neither was.
            refusals += ReplyCode(nlohmann::json::parse(reply.plain.text)) == kRT_ALREADY_DONE;
        }
        EXPECT_EQ(refusals, 1);
    }
    // One mail for each of the two pages, so the refused claims left none behind.
    EXPECT_EQ(SaveFolder::Scalar(folder.Active(), "SELECT COUNT(*) FROM p_mailbox_info"), "2");
    // Each mail is titled in the player's words, not by the page's name.
    EXPECT_EQ(SaveFolder::Scalar(folder.Active(),
                                 "SELECT group_concat(item_title, '|') FROM (SELECT item_title FROM p_mailbox_info"
                                 " ORDER BY mail_uid)"),
              "매일 출석 보상|출석 이벤트 보상");
    EXPECT_EQ(SaveFolder::Scalar(folder.Active(), "SELECT accumulate_days FROM p_today_check"), "1");
}

// A save the game holds locked past the busy timeout: an error status, and nothing written.
TEST_F(FeaturePagesTest, ASaveBusyPastTheTimeoutIsAnErrorStatus) {
    // The row is there beforehand with zero days, so the later query reads a real 0 that a claim
    // would have changed.
    SaveFolder::Exec(folder.Active(), "INSERT INTO p_today_check VALUES(7, 0, 0)");
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(folder.Active().c_str(), &holder), SQLITE_OK);
    // Held across the post, this lock keeps the server's connection from writing to the save.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto reply = Post("TodayCheck/TodayCheck", {{"player_uid", "7"}});
    // Released before the checks, which open the same file and would otherwise meet the lock
    // themselves.
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_GE(reply.status, 400);
    EXPECT_EQ(SaveFolder::Scalar(folder.Active(), "SELECT accumulate_days FROM p_today_check"), "0");
    // Counts the table itself, not its rows: SQLite rolls back a CREATE TABLE with its
    // transaction, so after the failed claim not even the table may remain.
    EXPECT_EQ(SaveFolder::Scalar(server.StateDir() / "volix_server.sqlite",
                                 "SELECT COUNT(*) FROM sqlite_master WHERE name = 'today_check'"),
              "0")
        << "the claim's day is rolled back with the save";
}

}  // namespace
}  // namespace volix::localserver
