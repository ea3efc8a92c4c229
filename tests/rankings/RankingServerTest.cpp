/*
 * Posts to the ranking pages of a local server and checks the replies together with what reaches
 * the players' save files. Week(), Play() and Finish() form the weekly contest: a play is taken
 * first, a finish then enters its score, and the week's state is read back. At() moves the
 * server's clock to reach the settling hour and the following weeks. Clear() and AddRivals() set
 * up the leaderboards, whose ranks depend on both. Save() reads a player's file directly, so a
 * check through it covers the stored value and not only the reply.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <nlohmann/json.hpp>

#include "RankingsTestSupport.h"
#include "support/LocalServerFixture.h"
#include "support/SaveFolder.h"

namespace volix::test {
namespace {

constexpr int kA = 11, kB = 12, kC = 13;

// Three players' saves kept aside in the saves folder, the server on a clock the test moves.
class RankingServerTest : public ::testing::Test {
protected:
    // The server member already exists when this body runs, so the saves appear in a folder it is
    // already using. Each player starts with 3,000 gold.
    RankingServerTest() {
        SaveFolder::MakeSave(saves.Aside(kA), SaveFolder::Player(kA, 3000));
        SaveFolder::MakeSave(saves.Aside(kB), SaveFolder::Player(kB, 3000));
        SaveFolder::MakeSave(saves.Aside(kC), SaveFolder::Player(kC, 3000));
        // Each test brings its own rivals.
        AddRivals(0, {});
    }

    nlohmann::json Post(const std::string& page, const std::map<std::string, std::string>& fields,
                        int status = 200) {
        // Each post gets its own send time. A wrong status is reported with the page's name but
        // does not stop the test, and a reply other than 200 yields null JSON.
        const auto reply = server.Post(page, fields, FreshSendTime(10));
        EXPECT_EQ(reply.status, status) << page;
        if (reply.status != 200) return {};
        return nlohmann::json::parse(reply.plain.text);
    }
    nlohmann::json Week(int uid) {
        return Post("WorldRank/GetWorldRanking", {{"player_uid", std::to_string(uid)}});
    }
    nlohmann::json Play(int uid) {
        return Post("WorldRank/PlayWorldRank", {{"player_uid", std::to_string(uid)}});
    }
    // The default stage is the one played in the first week, so finishes in the second week have
    // to name theirs.
    nlohmann::json Finish(int uid, int score, int stage = 200900101) {
        return Post("WorldRank/RankPlayFinish", {{"player_uid", std::to_string(uid)},
                                                 {"clear_time", "42.5"},
                                                 {"stage_id", std::to_string(stage)},
                                                 {"clear_score", std::to_string(score)}});
    }
    // Numbers are accepted as JSON numbers or as text. Text that does not start with a number
    // throws and fails the test.
    static int Int(const nlohmann::json& v) {
        return v.is_string() ? std::stoi(v.get<std::string>()) : v.get<int>();
    }
    std::string Save(int uid, const std::string& sql) { return SaveFolder::Scalar(saves.Aside(uid), sql); }

    void AddRivals(int count, const std::function<int(int)>& clears) { SetRivals(server, count, clears); }

    // Cleared stages of the first country, 3 stars and 1,000 points each.
    void Clear(int uid, int stages) {
        std::string sql = "BEGIN;";
        // Even steps go to country 21001 and odd ones to 21002: 120 stages make 60 in each, 5 make
        // three and two.
        for (int i = 0; i < stages; ++i)
            sql +=
                "INSERT INTO p_stage_info(player_uid, stage_id, stage_name, clear_time, score, get_star, "
                "continent_id, country_id, city_id, isClear) VALUES(" +
                std::to_string(uid) + ", " + std::to_string(200110101 + i) + ", 's', 20.0, 1000, 3, 20001, " +
                (i % 2 ? "21002" : "21001") + ", 2001001, 1);";
        SaveFolder::Exec(saves.Aside(uid), sql + "COMMIT;");
    }

    // The saves, the time and its mutex are declared before the server because its options refer
    // to them. Members are destroyed in reverse order, so the server goes first while they still
    // exist.
    SaveFolder saves;
    // Monday 2026-12-28, 10:00.
    DateTime now{2026, 12, 28, 10, 0, 0};
    std::mutex clock;
    LocalServerFixture server{[this](localserver::ServerOptions& o) {
        o.now = [this] {
            // The server may ask for the time from another thread while a test moves it, so At()
            // takes the same lock.
            std::lock_guard lock(clock);
            return now;
        };
        o.savesDir = saves.Path();
    }};
    void At(DateTime t) {
        std::lock_guard lock(clock);
        now = t;
    }
};

TEST_F(RankingServerTest, FivePlaysAreFreeThenEachCostsGoldUntilTheGoldRunsShort) {
    nlohmann::json week = Week(kA);
    EXPECT_EQ(Int(week["RT"][0]["rt"]), 1) << "not ranked yet";
    EXPECT_EQ(Int(week["p_worldrank_info"][0]["playable_count"]), 5);
    EXPECT_EQ(Int(week["r_world_rank_info"][0]["stage_id"]), 200900101);
    // The week runs from Monday to Sunday, here across the end of the year.
    EXPECT_EQ(week["r_world_rank_info"][0]["start_date"], "2026-12-28");
    EXPECT_EQ(week["r_world_rank_info"][0]["end_date"], "2027-01-03");
    for (int i = 0; i < 5; ++i) {
        const auto play = Play(kA);
        EXPECT_EQ(Int(play["RT"][0]["rt"]), 1);
        // The gold stays at 3,000 through all five free plays.
        EXPECT_EQ(Int(play["p_info"][0]["gold"]), 3000);
    }
    EXPECT_EQ(Int(Week(kA)["p_worldrank_info"][0]["playable_count"]), 0);
    // The sixth is the first paid play (500), the seventh the second (1,000).
    EXPECT_EQ(Int(Play(kA)["p_info"][0]["gold"]), 2500);
    EXPECT_EQ(Save(kA, "SELECT gold FROM p_info"), "2500");
    // 2,500 less the second price of 1,000.
    EXPECT_EQ(Int(Play(kA)["p_info"][0]["gold"]), 1500);
    // Written straight into the save; the next play has to read it from there. 100 is below even
    // the first price.
    SaveFolder::Exec(saves.Aside(kA), "UPDATE p_info SET gold = 100");
    const auto short_ = Play(kA);
    EXPECT_EQ(Int(short_["RT"][0]["rt"]), 2);
    EXPECT_EQ(Int(short_["p_info"][0]["gold"]), 100);
    EXPECT_EQ(Save(kA, "SELECT gold FROM p_info"), "100");
    // Five free plays less the seven that were granted.
    EXPECT_EQ(Int(Week(kA)["p_worldrank_info"][0]["playable_count"]), -2) << "a short play takes none";
}

TEST_F(RankingServerTest, FinishesRankTheWeekAndTheBoardPagesToRankOneHundred) {
    Play(kA);
    EXPECT_EQ(Int(Finish(kA, 9000)["RT"][0]["new_rank"]), 1);
    Play(kB);
    // 12,000 beats the 9,000 of A, who drops to second place.
    EXPECT_EQ(Int(Finish(kB, 12000)["RT"][0]["new_rank"]), 1);
    EXPECT_EQ(Int(Finish(kB, 13000)["RT"][0]["rt"]), 0) << "a play counts once";
    Play(kA);
    // The 5,000 does not replace the 9,000, and the rank returned is that of the best score, still
    // behind 12,000.
    EXPECT_EQ(Int(Finish(kA, 5000)["RT"][0]["new_rank"]), 2) << "the best score stays";
    Play(kA);
    EXPECT_EQ(Int(Finish(kA, 9000, 200110101)["RT"][0]["rt"]), 0) << "another stage is refused";
    const auto week = Week(kA);
    EXPECT_EQ(Int(week["RT"][0]["rt"]), 0);
    ASSERT_EQ(week["b_player_ranking_worldrank"].size(), 2u);
    EXPECT_EQ(Int(week["b_player_ranking_worldrank"][0]["player_uid"]), kB);
    EXPECT_EQ(Int(week["player_ranking_worldrank"][0]["user_rank"]), 2);
    EXPECT_EQ(Int(week["player_ranking_worldrank"][0]["max_score"]), 9000);
    EXPECT_EQ(week["player_ranking_worldrank"][0]["nickname"], "player11");

    // The rivals fill the board past rank 100, so the paging below meets the limit and not the end
    // of the data.
    AddRivals(150, [](int) { return 1; });
    EXPECT_EQ(Post("WorldRank/LoadWorldRanking", {{"rank_idx", "10"}})["b_player_ranking_worldrank"].size(),
              10u);
    // rank_idx is the last rank already held: 95 asks for 96 onwards, and the page is cut to five
    // rows at rank 100.
    const auto last = Post("WorldRank/LoadWorldRanking", {{"rank_idx", "95"}})["b_player_ranking_worldrank"];
    ASSERT_EQ(last.size(), 5u);
    EXPECT_EQ(Int(last[4]["user_rank"]), 100);
    EXPECT_TRUE(
        Post("WorldRank/LoadWorldRanking", {{"rank_idx", "100"}})["b_player_ranking_worldrank"].empty());
    // A negative index, one that is not a number and a player uid of 0 are each refused as bad
    // requests.
    Post("WorldRank/LoadWorldRanking", {{"rank_idx", "-1"}}, 400);
    Post("WorldRank/LoadWorldRanking", {{"rank_idx", "ten"}}, 400);
    Post("WorldRank/GetWorldRanking", {{"player_uid", "0"}}, 400);
}

TEST_F(RankingServerTest, TheWeekSettlesOnceIntoTheMailboxesAndANewWeekOpens) {
    Play(kA);
    Finish(kA, 12000);
    Play(kB);
    Finish(kB, 9000);
    // Sunday 23:00: the last hour settles the week.
    At(DateTime{2027, 1, 3, 23, 0, 0});
    // The result 0 says that no play is open in the closing hour, and a new play by C is turned
    // down in the same way.
    EXPECT_EQ(Int(Post("WorldRank/GetWorldRankPlayCheck", {})["RT"][0]["rt"]), 0);
    EXPECT_EQ(Int(Finish(kA, 20000)["RT"][0]["rt"]), 0) << "a late finish is refused";
    EXPECT_EQ(Int(Play(kC)["RT"][0]["rt"]), 0);
    // The weekly reply has three states in these tests: 0 for a ranked player, 1 for one not
    // ranked yet and 2 once the week is settled.
    EXPECT_EQ(Int(Week(kA)["RT"][0]["rt"]), 2);
    // First band (rank 1): three rewards; second band (rank 2): two.
    EXPECT_EQ(Save(kA, "SELECT COUNT(*) FROM p_mailbox_info"), "3");
    // The lowest mail_uid is the mail written first; item and amount are joined into one text for
    // a single comparison.
    EXPECT_EQ(Save(kA, "SELECT item_id || 'x' || amount FROM p_mailbox_info ORDER BY mail_uid LIMIT 1"),
              "4110102x500");
    EXPECT_EQ(Save(kA, "SELECT DISTINCT item_title FROM p_mailbox_info"), "주간 랭킹전 보상");
    EXPECT_EQ(Save(kA, "SELECT mail_new FROM p_newcheck"), "1");
    EXPECT_EQ(Save(kB, "SELECT COUNT(*) FROM p_mailbox_info"), "2");
    // C never finished a play, so there is no rank and no mail.
    EXPECT_EQ(Save(kC, "SELECT COUNT(*) FROM p_mailbox_info"), "0");
    // Reads after the settling, here and on Monday, must not pay again: A still has three mails.
    Week(kB);
    At(DateTime{2027, 1, 4, 9, 0, 0});
    const auto monday = Week(kA);
    EXPECT_EQ(Save(kA, "SELECT COUNT(*) FROM p_mailbox_info"), "3") << "paid once";
    // A new week puts A back to unranked, with five free plays and an empty board.
    EXPECT_EQ(Int(monday["RT"][0]["rt"]), 1);
    EXPECT_EQ(Int(monday["p_worldrank_info"][0]["playable_count"]), 5);
    EXPECT_TRUE(monday["b_player_ranking_worldrank"].empty());
    // The new week plays the next weekly stage; last week's is refused.
    EXPECT_EQ(Int(monday["r_world_rank_info"][0]["stage_id"]), 200900102);
    EXPECT_EQ(monday["r_world_rank_info"][0]["start_date"], "2027-01-04");
    // Each finish gets a play of its own, so the refusal comes from the stage and not from a lack
    // of plays.
    Play(kA);
    EXPECT_EQ(Int(Finish(kA, 7000)["RT"][0]["rt"]), 0) << "last week's stage";
    Play(kA);
    EXPECT_EQ(Int(Finish(kA, 7000, 200900102)["RT"][0]["new_rank"]), 1);
    // And the week after comes round to the first again.
    At(DateTime{2027, 1, 11, 9, 0, 0});
    EXPECT_EQ(Int(Week(kA)["r_world_rank_info"][0]["stage_id"]), 200900101);
}

TEST_F(RankingServerTest, LeaderboardsPickTheirRowsAroundThePlayer) {
    // C gets no stages, to show a player without a rank.
    Clear(kA, 120);
    Clear(kB, 5);
    // 1,500 rivals: 800 above A, the rest between A and B.
    AddRivals(1500, [](int i) { return i < 800 ? 200 : 50; });
    const auto a = Post("Ranking/LoadUserRanking",
                        {{"player_uid", std::to_string(kA)}, {"ranking_type", "1"}, {"continent_id", "0"}});
    ASSERT_EQ(a["b_player_ranking_top3"].size(), 3u);
    EXPECT_EQ(Int(a["b_player_ranking_top3"][0]["user_rank"]), 1);
    ASSERT_EQ(a["b_player_ranking_last3"].size(), 3u);
    // The last three close the first thousand ranks, not the whole field of 1,502.
    EXPECT_EQ(Int(a["b_player_ranking_last3"][0]["user_rank"]), 998);
    const auto& nearby = a["b_player_ranking_nearby_player_rank"];
    // Three rows on each side with A in the middle at index 3. The 800 rivals with 200 clears put
    // A at 801.
    ASSERT_EQ(nearby.size(), 7u);
    EXPECT_EQ(Int(nearby[3]["player_uid"]), kA);
    EXPECT_EQ(Int(nearby[3]["user_rank"]), 801);
    EXPECT_EQ(Int(nearby[3]["clear_stage_count"]), 120);
    // 1,500 rivals plus A and B; C, without a clear, is not counted.
    EXPECT_EQ(Int(a["b_passport_character"][0]["total_count"]), 1502);

    const auto b = Post("Ranking/LoadUserRanking",
                        {{"player_uid", std::to_string(kB)}, {"ranking_type", "2"}, {"continent_id", "0"}});
    ASSERT_EQ(b["b_player_ranking_nearby_player_rank"].size(), 1u) << "alone past rank 1000";
    // All 1,500 rivals and A are ahead of B. Past rank 1000 the neighbours are left out and only
    // B's own row comes back.
    EXPECT_EQ(Int(b["b_player_ranking_nearby_player_rank"][0]["user_rank"]), 1502);
    EXPECT_EQ(Int(b["b_passport_star"][0]["total_count"]), 1502);

    const auto c = Post("Ranking/LoadUserRanking",
                        {{"player_uid", std::to_string(kC)}, {"ranking_type", "1"}, {"continent_id", "0"}});
    EXPECT_TRUE(c["b_player_ranking_nearby_player_rank"].empty()) << "no clear, no rank";

    const auto countries =
        Post("Ranking/LoadUserRanking", {{"player_uid", std::to_string(kB)},
                                         {"ranking_type", "3"},
                                         {"continent_id", "20001"}})["b_player_ranking_country"];
    // Two countries: A first and B second in each, and B's own row at rank 0.
    ASSERT_EQ(countries.size(), 6u);
    EXPECT_EQ(Int(countries[0]["player_uid"]), kA);
    // 60 stages of 1,000 points in this country. B has three here, which gives the 3,000 below.
    EXPECT_EQ(Int(countries[0]["country_score"]), 60000);
    // The asking player's row follows the ranked rows of its country, and rank 0 marks it, so B
    // appears twice in each.
    EXPECT_EQ(Int(countries[2]["user_rank"]), 0);
    EXPECT_EQ(Int(countries[2]["country_score"]), 3000);

    // Types 1 to 3 are answered above; 4 is refused, as is a player uid that is not a number.
    Post("Ranking/LoadUserRanking",
         {{"player_uid", std::to_string(kA)}, {"ranking_type", "4"}, {"continent_id", "0"}}, 400);
    Post("Ranking/LoadUserRanking", {{"player_uid", "x"}, {"ranking_type", "1"}, {"continent_id", "0"}}, 400);
}

}  // namespace
}  // namespace volix::test
