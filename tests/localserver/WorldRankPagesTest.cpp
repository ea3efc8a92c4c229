/*
 * Checks how the local server accepts world rank results: a play must be handed out by
 * PlayWorldRank before RankPlayFinish can count it. The fixture class wraps the requests and reads
 * the two places where a counted report leaves a trace, the gold in the player's save and the best
 * score in the server's own database. The single test walks through a report without a play, a
 * counted one, a repeat and a series with impossible values.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/LocalServerFixture.h"
#include "support/SaveFolder.h"

namespace volix::localserver {
namespace {

using test::SaveFolder;

class WorldRankPagesTest : public ::testing::Test {
protected:
    // The body runs after the members are built, so the save is made once the server already
    // exists but before any request is posted.
    WorldRankPagesTest() { folder.MakeSave(folder.Active(), SaveFolder::Player(7)); }

    nlohmann::json Post(const std::string& page, std::map<std::string, std::string> fields) {
        // emplace leaves a player_uid given by the caller alone and only fills it in when absent.
        fields.emplace("player_uid", "7");
        const auto reply = server.Post(page, fields, test::UtcSendTime(9, 8, 7));
        EXPECT_EQ(reply.status, 200) << page;
        return reply.status == 200 ? nlohmann::json::parse(reply.plain.text) : nlohmann::json();
    }
    int WeekStage() {
        return Post("WorldRank/GetWorldRanking", {})["r_world_rank_info"][0]["stage_id"].get<int>();
    }
    nlohmann::json Finish(int stage, const std::string& score, const std::string& time) {
        return Post("WorldRank/RankPlayFinish",
                    {{"stage_id", std::to_string(stage)}, {"clear_score", score}, {"clear_time", time}});
    }
    std::string Gold() { return SaveFolder::Scalar(folder.Active(), "SELECT gold FROM p_info"); }
    // MAX over an empty table is NULL; COALESCE turns that into 0, so "no record yet" reads as
    // "0".
    std::string Best() {
        return SaveFolder::Scalar(server.StateDir() / "volix_server.sqlite",
                                  "SELECT COALESCE(MAX(max_score), 0) FROM world_rank");
    }

    // Must stay ahead of server, whose initializer calls folder.Path(); members are built in the
    // order they are declared.
    SaveFolder folder;
    test::LocalServerFixture server{[this](ServerOptions& o) {
        o.savesDir = folder.Path();
        // A fixed clock keeps the whole test inside one ranking week, so the stage and the free
        // plays cannot roll over midway.
        o.now = [] { return DateTime{2026, 12, 23, 10, 0, 0}; };
    }};
};

// A report counts once, for a play the server handed out, with a score and a time the stage can
// give; every other report is answered 0 and keeps and pays nothing.
TEST_F(WorldRankPagesTest, ReportsCountOnceForAHandedOutPlayWithinWhatTheStageAllows) {
    const int stage = WeekStage();
    EXPECT_EQ(Finish(stage, "9000", "42.5")["RT"][0]["rt"], 0) << "no play was handed out";
    EXPECT_EQ(Gold(), "100");
    EXPECT_EQ(Best(), "0");

    EXPECT_EQ(Post("WorldRank/PlayWorldRank", {})["RT"][0]["rt"], 1);
    const auto counted = Finish(stage, "9000", "42.5");
    EXPECT_EQ(counted["RT"][0]["rt"], 1);
    EXPECT_EQ(counted["RT"][0]["new_rank"].is_number(), true);
    EXPECT_EQ(counted["rank_play_reward"][0]["reward1_amount"], 50);
    EXPECT_EQ(Gold(), "150");
    // The score is higher than the first on purpose: had the repeat counted, the best score
    // checked at the end would be 9500.
    EXPECT_EQ(Finish(stage, "9500", "42.5")["RT"][0]["rt"], 0) << "the same play reported twice";
    EXPECT_EQ(Gold(), "150");

    // Each pair has one value out of range, either the score or the time, beside one that was
    // accepted above.
    struct Bad {
        const char* score;
        const char* time;
    };
    // Four more plays: the five free ones of the week.
    for (const Bad& bad :
         {Bad{"2147483647", "42.5"}, Bad{"9000", "1e9"}, Bad{"9000", "-1"}, Bad{"3000000", "42.5"}}) {
        // A fresh play is taken for each bad report, so the refusal must come from its values and
        // not from a missing play.
        EXPECT_EQ(Post("WorldRank/PlayWorldRank", {})["RT"][0]["rt"], 1);
        const auto refused = Finish(stage, bad.score, bad.time);
        EXPECT_EQ(refused["RT"][0]["rt"], 0) << bad.score << " in " << bad.time;
        EXPECT_EQ(refused["rank_play_reward"][0]["reward1_amount"], 0);
    }
    EXPECT_EQ(Best(), "9000");
    EXPECT_EQ(Gold(), "150");
}

}  // namespace
}  // namespace volix::localserver
