/*
 * Checks that the ranking boards and the player profiles agree with each other. One save with two
 * cleared stages is served with a fixed clock; each board is loaded through the page, and for each
 * row listed the profile page is asked for the same uid. Nickname, rank, cleared stages and
 * character must match between the two replies, so rivals, who have no save in the folder, are
 * compared in the same way as the player.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/LocalServerFixture.h"
#include "support/SaveFolder.h"

namespace volix::localserver {
namespace {

using test::SaveFolder;

// Every row the clear and star boards list, rivals and the player alike, has a profile whose
// stage or star rank is the rank that board gives it.
TEST(RankingPages, EveryBoardRowHasAProfileWithTheBoardsRank) {
    SaveFolder folder;
    folder.MakeSave(folder.Active(), SaveFolder::Player(7));
    // Gives the player something to rank: two stages with 3 and 2 stars, and one selected
    // character.
    SaveFolder::Exec(
        folder.Active(),
        "INSERT INTO p_stage_info(player_uid, stage_id, clear_time, score, get_star, continent_id,"
        " country_id) VALUES(7, 200110101, 20, 1000, 3, 20001, 2000101),"
        " (7, 200110102, 20, 1000, 2, 20001, 2000101);"
        "INSERT INTO p_character_info(player_uid, character_id, piece_id, character_level,"
        " character_grade, is_select) VALUES(7, 1111001, 1211001, 2, 1, 1);");
    test::LocalServerFixture server([&](ServerOptions& o) {
        o.savesDir = folder.Path();
        o.now = [] { return DateTime{2026, 12, 23, 10, 0, 0}; };
    });
    // A reply other than 200 is reported and becomes a null value, so its body is not parsed as
    // JSON.
    const auto post = [&](const std::string& page, const std::map<std::string, std::string>& fields) {
        const auto reply = server.Post(page, fields, test::UtcSendTime(9, 8, 7));
        EXPECT_EQ(reply.status, 200) << page;
        return reply.status == 200 ? nlohmann::json::parse(reply.plain.text) : nlohmann::json();
    };
    // A field may arrive as a JSON string or as a number; both are brought to int before
    // comparing.
    const auto number = [](const nlohmann::json& v) {
        return v.is_string() ? std::stoi(v.get<std::string>()) : v.get<int>();
    };
    int rivals = 0;
    // Ranking type 1 is compared with the profile's stage_rank, type 2 with its star_rank.
    for (const auto& [type, rankKey] : {std::pair{1, "stage_rank"}, std::pair{2, "star_rank"}}) {
        const auto board =
            post("Ranking/LoadUserRanking",
                 {{"player_uid", "7"}, {"ranking_type", std::to_string(type)}, {"continent_id", "0"}});
        std::vector<nlohmann::json> rows;
        for (const char* list : {"b_player_ranking_top3", "b_player_ranking_nearby_player_rank"})
            for (const auto& row : board[list]) rows.push_back(row);
        ASSERT_FALSE(rows.empty());
        for (const auto& row : rows) {
            const int uid = number(row["player_uid"]);
            // Counts rows that are not the player's. The check after the loops then fails if the
            // boards listed nobody else, in which case the comparison would have proved little.
            rivals += uid != 7;
            const auto profile =
                post("Ranking/GetOtherPlayerInfo", {{"player_uid", std::to_string(uid)}, {"type", "1"}});
            ASSERT_EQ(profile["User_Info"].size(), 1u) << uid;
            const auto& info = profile["User_Info"][0];
            EXPECT_EQ(info["nickname"], row["nickname"]);
            EXPECT_EQ(number(info[rankKey]), number(row["user_rank"])) << uid << " " << rankKey;
            EXPECT_GT(number(info["stage_rank"]), 0);
            EXPECT_GT(number(info["star_rank"]), 0);
            EXPECT_EQ(number(info["clear_stage"]), number(row["clear_stage_count"]));
            EXPECT_EQ(number(profile["p_character_info"][0]["character_id"]), number(row["character_id"]));
        }
    }
    EXPECT_GT(rivals, 0);
    // An unknown uid is still answered with 200, which the helper checks, but with an empty
    // User_Info.
    EXPECT_TRUE(
        post("Ranking/GetOtherPlayerInfo", {{"player_uid", "12345"}, {"type", "1"}})["User_Info"].empty());
}

}  // namespace
}  // namespace volix::localserver
