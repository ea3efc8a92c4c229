/*
 * Takes the result panel's ranking row through a real request: the controller asks the local
 * server, decodes the reply, retries on failure and fills the grid. Every callback is recorded
 * with its time, and a result of 0 is what triggers the grid update, so tests wait on the recorded
 * results before looking at rows. A test that makes several requests has to clear those results in
 * between. The last test skips the scene and posts to the server's page directly.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "PageRegistry.h"
#include "ResultFixture.h"
#include "StageScores.h"
#include "core/Define.h"
#include "play/StageRankingItemCtr.h"
#include "support/LocalServerFixture.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/Sprite.h"

namespace volix::test {
namespace {

constexpr int kStage = 200110103;

// The result panel's ranking row against the in-process local server.
class StageRankingTest : public ResultTest {
protected:
    // A member, so the server is already up when SetUp asks for its address.
    LocalServerFixture server;
    // One entry per callback, 0 for success and -1 for a failed attempt. One request can give
    // several.
    std::vector<int> results;
    std::vector<double> times;  // real seconds of each callback

    void Connect(const std::string& url) {
        // Starts from the settings file in the source tree and replaces just the server address,
        // so the other settings keep their real values.
        std::ifstream in(std::filesystem::path(VOLIX_SOURCE_DIR) / "assets/config/volix.json");
        auto settings = nlohmann::json::parse(in);
        settings[kSettingServerUrl] = url;
        ASSERT_TRUE(Define::Ins().ApplySettings(settings));
    }
    void SetUp() override {
        Build();
        Connect(server.Server().BaseUrl());
        // Set by hand because no InitForClear runs here.
        finish->refStageInfo = Stage(kStage);
    }
    void Request() {
        // The callback can arrive after the controller is gone. The handle is tested before use,
        // where a plain pointer would dangle.
        engine::Handle<StageFinishCtr> me(finish);
        finish->GetStageRanking(kUid, kStage, [this, me](int result) {
            results.push_back(result);
            times.push_back(Now());
            // A failed attempt leaves the grid as it was.
            if (result == 0 && me) me->StageRankingUpdate();
        });
    }
    void Wait(double seconds = 6) {
        // Also returns when the time runs out, so callers still have to check the results.
        StepUntil([this] { return !results.empty() && results.back() == 0; }, seconds);
    }
    // Until `n` callbacks came, and then a little more to show that no more come.
    void WaitFor(std::size_t n) {
        StepUntil([this, n] { return results.size() >= n; }, 10);
        // Longer than the second between two attempts, so one retry too many would show up in the
        // results.
        StepSeconds(3);
    }
    engine::GameObject* Row(int i) { return finish->stageRankingGrid->GetGameObject().Child(i); }
    std::size_t Rows() { return finish->stageRankingGrid->GetGameObject().ChildCount(); }
    std::string RowLabel(int i, std::string_view path) { return LabelText(Row(i), path); }
    std::string RowSprite(int i, std::string_view path) {
        // A missing sprite gives a readable name in the failure message instead of a null
        // dereference.
        auto* s = ui::Find<ui::Sprite>(Row(i), path);
        return s ? s->SpriteName() : "<none>";
    }
    bool RowShows(int i, std::string_view path) {
        engine::GameObject* go = Row(i)->Find(path);
        return go != nullptr && go->ActiveSelf();
    }
};

TEST_F(StageRankingTest, TheGridShowsTheBestFourAndTheOwnRowWhereItBelongs) {
    struct Case {
        const char* what;
        long long myScore;  // 0: no score of mine
        std::size_t rows;
        int ownRow;  // -1: none
        std::string ownRank;
        std::string ownIcon;
    };
    // The seeded rivals of a stage 3 score 101,210, 90,450, 79,020, 57,330 and 24,980; the
    // server keeps a player's best, so the cases go up.
    const Case cases[] = {
        {"no score of mine", 0, 4, -1, "", ""},
        {"fifth, after the four", 30000, 5, 4, "5", "ranking_icon"},
        {"fourth", 60000, 4, 3, "4", "ranking_4_icon"},
        {"first", 200000, 4, 0, "1", "ranking_gold_icon"},
    };
    for (const Case& c : cases) {
        // Without this, Wait would see the last case's 0 and return before the new reply is in.
        results.clear();
        if (c.myScore > 0)
            ASSERT_TRUE(
                localserver::AddStageScore(server.Server().State(), kUid, kStage, "나", 1111001, c.myScore));
        Request();
        Wait();
        ASSERT_EQ(results, std::vector<int>{0}) << c.what;
        ASSERT_EQ(Rows(), c.rows) << c.what;
        for (int i = 0; i < static_cast<int>(Rows()); ++i) {
            const bool own = i == c.ownRow;
            EXPECT_NE(Row(i)->Get<StageRankingItemCtr>(), nullptr);
            // The own row has a different layout, recognised by its HighRanking object. The
            // rivals' rows lack that object altogether.
            EXPECT_EQ(Row(i)->Find("HighRanking") != nullptr, own) << c.what << " row " << i;
        }
        if (c.ownRow < 0) {
            EXPECT_EQ(RowLabel(0, "Ranking"), "1");
            EXPECT_EQ(RowLabel(0, "Score"), "101,210");
            EXPECT_EQ(RowSprite(0, "Sprite"), "ranking_gold_icon");
            EXPECT_EQ(RowSprite(1, "Character/Nickname/Sprite"), "silverrank_panel");
            EXPECT_EQ(RowLabel(3, "Character/Nickname"), "배낭족");
            // The expected colours come from the item's own fields, so recolouring the row in the
            // scene does not break the test.
            const StageRankingItemCtr& gold = *Row(0)->Get<StageRankingItemCtr>();
            EXPECT_EQ(gold.nickname->GetColor(), gold.goldNickname);
            EXPECT_EQ(gold.ranking->OutlineColor(), gold.goldRankBorder);
            EXPECT_EQ(gold.ranking->GetGameObject().LocalPosition().y, 187.0f);
            EXPECT_TRUE(gold.lightSprite->GetGameObject().ActiveSelf());
            EXPECT_EQ(gold.lightSprite->SpriteName(), "gold_rank_ef");
            const StageRankingItemCtr& violet = *Row(3)->Get<StageRankingItemCtr>();
            // The fourth row's nickname is drawn with a gradient, so the flag is checked and not a
            // single colour.
            EXPECT_TRUE(violet.nickname->Gradient());
            EXPECT_EQ(violet.ranking->OutlineColor(), violet.violetRankBorder);
            EXPECT_EQ(RowSprite(3, "Sprite"), "ranking_4_icon");
            continue;
        }
        // The own row has two rank labels and shows one. Below fourth place it is Ranking with the
        // common icon beneath it; from first to fourth it is HighRanking, and the row's main
        // sprite carries that rank's icon.
        if (c.ownIcon == "ranking_icon") {
            EXPECT_EQ(RowLabel(c.ownRow, "Ranking"), c.ownRank) << c.what;
            EXPECT_TRUE(RowShows(c.ownRow, "Ranking"));
            EXPECT_FALSE(RowShows(c.ownRow, "HighRanking"));
            EXPECT_EQ(RowSprite(c.ownRow, "Ranking/Sprite"), "ranking_icon");
            EXPECT_EQ(RowSprite(c.ownRow, "Character/Nickname/Sprite"), "myrank_panel");
        } else {
            EXPECT_EQ(RowLabel(c.ownRow, "HighRanking"), c.ownRank) << c.what;
            EXPECT_TRUE(RowShows(c.ownRow, "HighRanking"));
            EXPECT_FALSE(RowShows(c.ownRow, "Ranking"));
            EXPECT_EQ(RowSprite(c.ownRow, "Sprite"), c.ownIcon) << c.what;
        }
        EXPECT_EQ(RowLabel(c.ownRow, "Character/Nickname"), "나");
        // Has to hold before the next line reads through it.
        ASSERT_TRUE(finish->playerRankingInfo.has_value());
        EXPECT_EQ(finish->playerRankingInfo->_user_rank(), c.ownRank);
    }
}

TEST_F(StageRankingTest, ARefusedConnectionCallsBackFailedAndTriesThreeTimesMore) {
    // Stopped after SetUp has stored the address, so the request goes to a place where nothing
    // listens any more.
    server.Server().Stop();
    Request();
    // The first attempt plus three more.
    WaitFor(4);
    EXPECT_EQ(results, (std::vector<int>{-1, -1, -1, -1})) << "three more at most";
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], 1.0) << "a second apart";
    EXPECT_EQ(Rows(), 0u) << "the row stays as the scene lays it out";
}

TEST_F(StageRankingTest, AFailingPageIsAskedAgainAfterASecondAndThenFillsTheGrid) {
    localserver::ServerSwitches switches;
    // Fails the next request for this page and lets the one after it through.
    switches.failNext["Ranking/GetStageRanking"] = 1;
    server.Server().SetSwitches(switches);
    Request();
    Wait();
    EXPECT_EQ(results, (std::vector<int>{-1, 0}));
    ASSERT_EQ(times.size(), 2u);
    EXPECT_GE(times[1] - times[0], 1.0);
    EXPECT_EQ(Rows(), 4u);
}

TEST_F(StageRankingTest, GarbageAndBadNumbersFailTheTransferAndAMissingTableShowsBlanks) {
    struct Case {
        const char* what;
        nlohmann::json body;
        std::vector<int> results;
        std::vector<double> times;  // real seconds of each callback
    };
    // The table-less reply is last on purpose. It counts as a success and fills the grid with
    // blanks, which the checks after the loop read; the failing replies before it leave the grid
    // untouched.
    const Case cases[] = {
        {"not an object", nlohmann::json("garbage"), {-1, -1, -1, -1}},
        {"a rank that is no number",
         {{"b_stage_ranking",
           {{{"user_rank", "first"},
             {"player_uid", 1},
             {"nickname", "a"},
             {"character_id", 1},
             {"score", "10"}}}}},
         {-1, -1, -1, -1}},
        {"a score that is no number",
         {{"b_stage_ranking",
           {{{"user_rank", "1"},
             {"player_uid", 1},
             {"nickname", "a"},
             {"character_id", 1},
             {"score", "-"}}}}},
         {-1, -1, -1, -1}},
        {"no table", nlohmann::json::object(), {0}},
    };
    for (const Case& c : cases) {
        results.clear();
        // Copied into the handler, which stays with the server after this loop pass and after the
        // test body ends.
        const nlohmann::json body = c.body;
        server.Server().Pages().Add("Ranking/GetStageRanking", [body](const localserver::PageRequest&) {
            localserver::PageReply reply;
            reply.body = body;
            return reply;
        });
        Request();
        // Four callbacks are expected for a refused reply and one for an accepted one. The extra
        // wait inside shows that a success is not asked for again.
        WaitFor(c.results.size());
        EXPECT_EQ(results, c.results) << c.what;
    }
    ASSERT_EQ(Rows(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(RowLabel(i, "Ranking"), std::to_string(i + 1)) << "blank rows are ranked 1 to 4";
        EXPECT_EQ(RowLabel(i, "Score"), "-");
        EXPECT_EQ(RowLabel(i, "Character/Nickname"), "-");
    }
}

TEST_F(StageRankingTest, ARivalsNicknameShowsAsTypedWithoutColourTags) {
    // 999999 beats the seeded rivals, so this player is sure to be in row 0.
    ASSERT_TRUE(
        localserver::AddStageScore(server.Server().State(), 31, kStage, "[ff0000]빨강[-]", 1111002, 999999));
    Request();
    Wait();
    ASSERT_GE(Rows(), 1u);
    auto* name = ui::Find<ui::Label>(Row(0), "Character/Nickname");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->Text(), "[ff0000]빨강[-]");
    // The text alone would match even if the tags were drawn as colour. With encoding off, the
    // brackets show as typed.
    EXPECT_FALSE(name->SupportEncoding());
}

// Three requests: a player id that is not a number, a missing stage id, and a good one from a
// player without a score.
TEST(StageRankingPageTest, BadFieldsAreRefused) {
    LocalServerFixture server;
    EXPECT_EQ(
        server.Post("Ranking/GetStageRanking", {{"player_uid", "x"}, {"stage_id", "1"}}, UtcSendTime(1, 0, 0))
            .status,
        400);
    EXPECT_EQ(server.Post("Ranking/GetStageRanking", {{"player_uid", "5"}}, UtcSendTime(1, 0, 0)).status,
              400);
    const auto reply = server.Post("Ranking/GetStageRanking",
                                   {{"player_uid", "5"}, {"stage_id", "200110101"}}, UtcSendTime(1, 0, 0));
    ASSERT_EQ(reply.status, 200);
    const auto body = nlohmann::json::parse(reply.plain.text);
    ASSERT_EQ(body["b_stage_ranking"].size(), 4u)
        << "the four best rivals; no row of a player without a score";
    // Rank and score travel as text, which is the form the client parses.
    EXPECT_EQ(body["b_stage_ranking"][0]["user_rank"], "1");
    EXPECT_TRUE(body["b_stage_ranking"][0]["score"].is_string());
}

}  // namespace
}  // namespace volix::test
