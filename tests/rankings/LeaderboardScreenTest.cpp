/*
 * Runs the leaderboard window against an in-process server and checks the rows drawn for an early
 * player, a new player and a slow reply. The constructor writes the save, connects the client and
 * registers the scene; Clear() may then add stages, and Start() loads the data, opens the scene
 * and waits for the first reply. Tab() switches boards, and Row() and RowShown() read the drawn
 * list, where row 0 is the player's own and the others follow from row 1. The server works on the
 * same save file the client loads.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "RankingsTestSupport.h"
#include "core/Define.h"
#include "core/LocalDatabase.h"
#include "core/SqliteRows.h"
#include "engine/Engine.h"
#include "rankings/CountryRankingItemCtr.h"
#include "rankings/RankingCtr.h"
#include "rankings/RankingItemCtr.h"
#include "rankings/RankingsLinks.h"
#include "server/GameDataManager.h"
#include "support/LocalServerFixture.h"
#include "support/SaveFolder.h"
#include "support/SceneTest.h"
#include "support/WebSteps.h"
#include "ui/Atlas.h"
#include "ui/Prefab.h"
#include "ui/Widget.h"

namespace volix::test {
namespace {

class BoardLinks final : public RankingsLinks {
public:
    // The returned pointer does not own the atlas, so the atlas has to be kept alive elsewhere.
    const ui::Atlas* CharacterAtlas(int) override { return ui::AtlasLibrary::Get("Character").get(); }
    std::shared_ptr<const ui::Prefab> Template(std::string_view name) override {
        return ui::Prefab::Load(name);
    }
};

constexpr int kUid = 31;
constexpr const char* kPanel = "UI Root/Ranking/Panel/";

// The leaderboard window with the player's save (120 clears, or none) and 1,500 rivals on the
// local server.
class LeaderboardScreenTest : public SceneTest {
protected:
    LeaderboardScreenTest() {
        SaveFolder::MakeSave(Save(), SaveFolder::Player(kUid, 3000));
        SaveFolder::Exec(
            Save(),
            "INSERT INTO p_character_info(player_uid, character_id, character_level, character_grade, "
            "is_select) VALUES(31, 1111002, 4, 3, 1)");
        ConnectClient(server);
        RankingsLinks::Install(std::make_shared<BoardLinks>());
        // This only registers the builder. It runs when Start() loads the scene, so board stays
        // null until then.
        GetEngine().RegisterScene("BoardTest", [this](engine::Engine& e) {
            engine::GameObject& root = e.CreateObject("UI Root");
            root.Add<ui::UIRoot>();
            engine::GameObject* window = ui::Instantiate("Ranking", &root);
            ASSERT_NE(window, nullptr);
            window->SetName("Ranking");
            board = &window->Add<RankingCtr>();
        });
        AddRivals();
    }
    // The links are global, so they are taken down before another test can meet them.
    ~LeaderboardScreenTest() override { RankingsLinks::Install(nullptr); }

    std::filesystem::path Save() const { return DataDir() / kPlayerDbName; }

    void AddRivals() {
        // 800 rivals have 200 clears and 700 have 50, so a player with 120 clears comes 801st and
        // one with 5 comes last.
        SetRivals(server, 1500, [](int i) { return i < 800 ? 200 : 50; });
    }
    // Call it before Start(), which copies the stage rows from the save into the client. Each
    // stage brings 3 stars and 1,000 points, and one transaction covers all the inserts.
    void Clear(int stages) {
        std::string sql = "BEGIN;";
        for (int i = 0; i < stages; ++i)
            sql +=
                "INSERT INTO p_stage_info(player_uid, stage_id, stage_name, clear_time, score, get_star, "
                "continent_id, country_id, city_id, isClear) VALUES(31, " +
                std::to_string(200110101 + i) + ", 's', 20.0, 1000, 3, 20001, 21001, 2001001, 1);";
        SaveFolder::Exec(Save(), sql + "COMMIT;");
    }

    // The reference data and the player come first, as the window draws from them. isFirst turns
    // false once the first board is in, and the extra frames let the drawing settle.
    void Start() {
        LoadReferenceAndPlayer(GetEngine(), Save());
        LoadScene("BoardTest");
        StepFrames(3);
        board->GetGameObject().SetActive(true);
        board->Init();
        StepFramesUntil(GetEngine(), [&] { return !board->isFirst; });
        StepFrames(30);
    }
    // A failed assertion here leaves only this helper, not the calling test. A reply may take
    // longer than the 45 frames, so callers that need its data wait for it themselves.
    void Tab(const std::string& name) {
        ASSERT_TRUE(Click(std::string(kPanel) + "Buttons/" + name)) << name;
        StepFrames(45);
    }
    std::string Row(int i, const std::string& child) {
        return LabelText(&board->rankingItemList[static_cast<std::size_t>(i)]->GetGameObject(), child);
    }
    bool RowShown(int i) {
        return board->rankingItemList[static_cast<std::size_t>(i)]->GetGameObject().ActiveSelf();
    }

    RankingCtr* board = nullptr;
    // The fixed clock keeps the server's date the same on every run.
    LocalServerFixture server{[this](localserver::ServerOptions& o) {
        o.now = [] { return DateTime{2026, 12, 28, 10, 0, 0}; };
        o.savesDir = DataDir();
    }};
};

TEST_F(LeaderboardScreenTest, AnEarlyPlayerSeesThePodiumTheirRowAndTheirNeighbours) {
    Clear(120);
    Start();
    EXPECT_TRUE(IsActive(std::string(kPanel)));
    // rfind from position 0 gives 0 only when the name starts with "rival", so the exact rival
    // does not matter.
    EXPECT_EQ(
        LabelText(std::string(kPanel) + "TopRankingCharacter/1stRankCharacter/NickName").rfind("rival", 0),
        0u);
    EXPECT_EQ(Row(0, "RankLabel"), "801");
    EXPECT_EQ(Row(0, "RightInfo/LastClearStage/Label"), "Stage - 120");
    // Rows 1 to 3 hold ranks 798 to 800 and rows 4 to 6 start at 802: the player's own 801 is
    // skipped because row 0 has it.
    for (int i = 1; i <= 6; ++i) EXPECT_TRUE(RowShown(i)) << i;
    EXPECT_EQ(Row(1, "RankLabel"), "798");
    EXPECT_EQ(Row(4, "RankLabel"), "802");

    Tab("StarButton");
    StepFramesUntil(GetEngine(), [&] { return board->rankingItemList[0]->goGetStar->ActiveSelf(); });
    EXPECT_TRUE(board->rankingItemList[0]->goGetStar->ActiveSelf());
    // 120 stages with 3 stars each.
    EXPECT_EQ(Row(0, "RightInfo/GetStar/Label"), "360");

    Tab("CountryButton");
    StepFramesUntil(GetEngine(),
                    [&] { return LabelText(&board->countryItemList[0]->GetGameObject(), "Score") != "0"; });
    EXPECT_FALSE(IsActive(std::string(kPanel) + "RankingList"));
    EXPECT_TRUE(IsActive(std::string(kPanel) + "CountryRankingList"));
    ASSERT_FALSE(board->countryItemList.empty());
    EXPECT_EQ(LabelText(&board->countryItemList[0]->GetGameObject(), "1stRankCharacter/Nickname"),
              "player31");
    // All 120 stages lie in one country, at 1,000 points each. The next country has no scores,
    // hence the dash for its first place.
    EXPECT_EQ(LabelText(&board->countryItemList[0]->GetGameObject(), "Score"), "120,000");
    EXPECT_EQ(LabelText(&board->countryItemList[1]->GetGameObject(), "1stRankCharacter/Nickname"), "-");
    // Podium, rows and flags drawn: every sprite they name is in its atlas.
    ExpectSpritesExist(board->GetGameObject());
}

TEST_F(LeaderboardScreenTest, ANewPlayerSeesTheirOwnLocalRowAndTheLastThree) {
    Start();
    // Without a clear the server gives no rank, yet the row still shows the player's name and a
    // stage count of 0.
    EXPECT_EQ(Row(0, "RankLabel"), "-");
    EXPECT_EQ(Row(0, "RightInfo/Name"), "player31");
    EXPECT_EQ(Row(0, "RightInfo/LastClearStage/Label"), "Stage - 0");
    // With no neighbours to list, ranks 998 to 1000 fill rows 1 to 3 and the fourth is hidden.
    EXPECT_EQ(Row(1, "RankLabel"), "998");
    EXPECT_EQ(Row(3, "RankLabel"), "1000");
    EXPECT_FALSE(RowShown(4));
}

TEST_F(LeaderboardScreenTest, ALateReplyOfAnEarlierTabIsNotDrawnOverTheLatest) {
    Clear(5);
    Start();
    // Past rank 1,000 the row shows a percentage of all ranked players instead of the number.
    EXPECT_EQ(Row(0, "RankLabel"), "100.0%") << "rank 1,501 of 1,501";
    auto s = server.Server().Switches();
    // Holds the star tab's reply back for 1,500 ms, so that it arrives after the clear tab has
    // been chosen. The 2.5 seconds stepped below give it time to come in.
    s.delayNextMs["Ranking/LoadUserRanking"] = 1500;
    server.Server().SetSwitches(s);
    Tab("StarButton");
    Tab("ClearButton");
    test::StepSeconds(GetEngine(), 2.5);
    EXPECT_EQ(board->PendingType(), 1);
    EXPECT_TRUE(board->rankingItemList[0]->goStageClear->ActiveSelf()) << "the clear tab stays drawn";
    EXPECT_FALSE(board->rankingItemList[0]->goGetStar->ActiveSelf());
}

}  // namespace
}  // namespace volix::test
