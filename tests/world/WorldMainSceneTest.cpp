#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <string>
#include <vector>

#include "PageRegistry.h"
#include "ServerState.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "ui/Controls.h"
#include "ui/Sprite.h"
#include "ui/UISystem.h"
#include "world/PassportCtr.h"
#include "world/WorldMapCtr.h"
#include "world/WorldSceneFixture.h"

namespace volix {
namespace {

using E = EVENT_TYPE;
using M = OPEN_MAIN_SCENE_STAGE;

// The travel screens in the real main scene, against the local server.
class WorldMainSceneTest : public test::WorldSceneTest {
protected:
    WorldMainSceneTest() {
        GetEngine().RegisterScene("PlayScene", [this](engine::Engine&) { ++playSceneLoads; });
    }
    int playSceneLoads = 0;
};

TEST_F(WorldMainSceneTest, ANewDeviceWalksFromTheMapIntoPlayAndBackToTheNextStage) {
    NewPlayer();
    EnterMain();
    ASSERT_NO_FATAL_FAILURE(SkipTheFirstRun());
    GameDataManager& data = GameDataManager::Ins();
    const int carriers = data.PlayerInfo->_carrier();
    ASSERT_GT(carriers, 0);

    Tap("UI Root/WorldMap/ScrollView/Map/PF_Country_21001/Base");
    ASSERT_TRUE(IsActive("UI Root/CitySelect"));
    EXPECT_EQ(Stack(), (std::vector<E>{E::SELECT_COUNTRY}));
    Tap("UI Root/CitySelect/CityPanel/CityList/ScrollView/Grid/1");
    ASSERT_TRUE(IsActive("UI Root/StageSelect"));
    Tap("UI Root/StageSelect/Grid/StageIcon_1");
    ASSERT_TRUE(IsActive("UI Root/ReadyToPlay"));
    EXPECT_EQ(Stack().back(), E::OPEN_READY_TO_PLAY);
    Tap("UI Root/ReadyToPlay/PlayInfoPanel/UpPanel/ReadyButton");
    const std::string easy =
        "UI Root/ReadyToPlay/ItemListPanel/ItemPanel/InnerPanel/Grid/4310201/Buttons/EquipButton";
    if (data.PlayerInfo->_easymode_item_count() > 0) {
        Tap(easy);
        EXPECT_TRUE(data.G_IntoPlayScene->isEasyModeItemActive);
    }
    Tap("UI Root/ReadyToPlay/ItemListPanel/ItemPanel/StartButton", 0.6);
    EXPECT_TRUE(GameSceneManager::Ins().isLoading);
    PressBack();  // ignored while the stage loads
    EXPECT_TRUE(IsActive("UI Root/ReadyToPlay"));
    EXPECT_EQ(data.PlayerInfo->_carrier(), carriers - 1);
    EXPECT_EQ(Query("SELECT carrier FROM p_info"), std::to_string(carriers - 1));
    StepSeconds(3.5);
    ASSERT_EQ(playSceneLoads, 1);
    const r_stage_info* into = data.G_IntoPlayScene->GetSelectStageInfo();
    ASSERT_NE(into, nullptr);
    EXPECT_EQ(into->_stage_id(), 200110101);
    EXPECT_GE(into->_mission_type(), 1);
    EXPECT_EQ(data.G_IntoPlayScene->GetTileAtlas(), "Tile_21001");

    // The stage is cleared (as the play scene reports it) and Next asks for the next stage.
    bool finished = false;
    Run(data.CoStageFinish(2400, 3, 30.0f, 200110101, 0, [&finished] { finished = true; }));
    ASSERT_TRUE(finished);
    GameSceneManager::Ins().isLoading = false;
    // Walked by hand, not by the tutorial: with it done, the back key is live.
    data.PlayerInfo->_tutorial(9);
    EnterMain(M::OPEN_NEXT_STAGE, 200110102);
    EXPECT_EQ(Stack(), (std::vector<E>{E::SELECT_CITY, E::OPEN_READY_TO_PLAY})) << "the stage map under it";
    ASSERT_TRUE(IsActive("UI Root/ReadyToPlay"));
    EXPECT_TRUE(IsActive("UI Root/StageSelect"));
    EXPECT_EQ(LabelText("UI Root/ReadyToPlay/PlayInfoPanel/UpPanel/Title/Label"),
              Ref(200110102)._stage_name());
    ASSERT_NE(Row(200110101), nullptr);
    EXPECT_GT(Row(200110101)->_clear_time(), 0);
    ASSERT_NE(Row(200110102), nullptr);
    EXPECT_EQ(Row(200110102)->_clear_time(), 0);
    EXPECT_EQ(Query("SELECT clear_time > 0 FROM p_stage_info WHERE stage_id = 200110101"), "1");
    EXPECT_EQ(Query("SELECT clear_time FROM p_stage_info WHERE stage_id = 200110102"), "0.0");
    EXPECT_TRUE(IsActive("UI Root/StageSelect/Grid/StageIcon_2/BusSprite"));
    EXPECT_FALSE(IsActive("UI Root/StageSelect/Grid/StageIcon_1/BusSprite"));

    // The boosters and the team over the ready screen go first: their own close, not the
    // ready screen's, which is hidden under them.
    ASSERT_TRUE(Click("UI Root/ReadyToPlay/PlayInfoPanel/UpPanel/ReadyButton"));
    StepSeconds(1.0);
    ASSERT_TRUE(IsActive("UI Root/ReadyToPlay/ItemListPanel"));
    PressBack();
    StepSeconds(1.0);
    EXPECT_FALSE(IsActive("UI Root/ReadyToPlay/ItemListPanel"));
    EXPECT_TRUE(IsActive("UI Root/ReadyToPlay/PlayInfoPanel"));
    EXPECT_EQ(Stack(), (std::vector<E>{E::SELECT_CITY, E::OPEN_READY_TO_PLAY}));

    // Escape walks back: the ready screen, the stage map, the city list, the country list.
    for (int i = 0; i < 4; ++i) {
        PressBack();
        StepSeconds(1.0);
    }
    EXPECT_TRUE(Stack().empty());
    EXPECT_FALSE(IsActive("UI Root/ReadyToPlay"));
}

// The half switch follows the map at the end of a drag and again where its glide comes to rest.
TEST_F(WorldMainSceneTest, DraggingTheMapTurnsTheArrowWhereTheMapComesToRest) {
    NewPlayer();
    Exec("UPDATE p_info SET tutorial = 9, is_first_gacha = 1;");  // no tutorial overlay on the map
    GameDataManager::Ins().PlayerInfo->_tutorial(9);
    EnterMain();
    // Skip the opening story (its skip hides under narration), so nothing lies over the map.
    const engine::Handle<engine::GameObject> story(GetEngine().FindObject("PF_Dialogue"));
    const auto tap = [](engine::GameObject* target) {
        auto* collider = target->Get<ui::BoxCollider>();
        const engine::Vector2 c = collider != nullptr ? collider->Center() : engine::Vector2{};
        const engine::Vector2 at =
            ui::UISystem::Ins().WorldToScreen(*target, target->LocalToWorld({c.x, c.y, 0}));
        ui::UISystem::Ins().Click(at.x, at.y);
    };
    for (int i = 0; i < 40 && story && story->ActiveInHierarchy(); ++i) {
        StepSeconds(1.0);
        if (!story) break;
        engine::GameObject* skip = story->Find("SkipAnchor/Skip");
        if (skip != nullptr && skip->ActiveInHierarchy())
            tap(skip);
        else if (engine::GameObject* next = story->Find("Next"))
            tap(next);
    }
    StepSeconds(1.0);
    ASSERT_FALSE(story && story->ActiveInHierarchy()) << "the opening story ended";
    WorldMapCtr* map = At("UI Root/WorldMap")->Get<WorldMapCtr>();
    ASSERT_NE(map, nullptr);
    engine::GameObject* scroll = At("UI Root/WorldMap/ScrollView");
    engine::GameObject* arrow = At("UI Root/WorldMap/ScrollView/Map/Arrow");
    ASSERT_FALSE(map->isRight);
    const float arrowX = std::fabs(arrow->LocalPosition().x);

    // Let go short of the half line: the glide carries the map past it.
    ASSERT_TRUE(Drag("UI Root/WorldMap/ScrollView", {-400, 0}));
    EXPECT_GT(scroll->LocalPosition().x, WorldMapCtr::kHalfLine);
    EXPECT_FALSE(map->isRight);
    StepSeconds(3);
    EXPECT_LT(scroll->LocalPosition().x, WorldMapCtr::kHalfLine);
    EXPECT_TRUE(map->isRight);
    EXPECT_EQ(map->arrowSprite->GetFlip(), ui::Flip::Horizontally);
    // At the right half's left edge, on screen.
    EXPECT_FLOAT_EQ(arrow->LocalPosition().x, 1080 - arrowX);

    // And back to the left half.
    ASSERT_TRUE(Drag("UI Root/WorldMap/ScrollView", {700, 0}));
    StepSeconds(3);
    EXPECT_GT(scroll->LocalPosition().x, WorldMapCtr::kHalfLine);
    EXPECT_FALSE(map->isRight);
    EXPECT_EQ(map->arrowSprite->GetFlip(), ui::Flip::None);
    EXPECT_FLOAT_EQ(arrow->LocalPosition().x, arrowX);

    // A tap on the arrow switches halves, wherever a finger lands on it: nothing lies on top.
    for (bool right : {true, false}) {
        ASSERT_TRUE(ClickNow("UI Root/WorldMap/ScrollView/Map/Arrow")) << LastClickFailure();
        StepSeconds(3);
        EXPECT_EQ(map->isRight, right);
        EXPECT_FALSE(IsActive("UI Root/Ranking")) << "the leaderboard stays shut";
    }

    // Under the passport the map takes no drag.
    Tap("UI Root/WorldMap/PassportButton", 1.5);
    ASSERT_TRUE(IsActive("UI Root/Passport"));
    const float x = scroll->LocalPosition().x;
    EXPECT_FALSE(Drag("UI Root/WorldMap/ScrollView", {-400, 0}));
    StepSeconds(1);
    EXPECT_FLOAT_EQ(scroll->LocalPosition().x, x);
}

TEST_F(WorldMainSceneTest, ThePassportButtonOpensThePassportAndEscapeClosesIt) {
    // A player past the opening story and the tutorials: the story would cover the map and hold the
    // back key.
    NewPlayer();
    SeedStages(200110202);
    Exec("UPDATE p_info SET tutorial = 9, is_first_gacha = 1;");
    Relogin();
    EnterMain();
    Tap("UI Root/WorldMap/PassportButton", 1.5);
    ASSERT_TRUE(IsActive("UI Root/Passport"));
    EXPECT_EQ(Stack(), (std::vector<E>{E::OPEN_PASSPORT}));
    PressBack();
    StepSeconds(0.5);
    EXPECT_FALSE(IsActive("UI Root/Passport"));
    EXPECT_TRUE(Stack().empty());
}

}  // namespace
}  // namespace volix

namespace volix {
namespace {

// The passport's ranking request against the local server, and against pages that answer wrong.
class PassportRankingTest : public test::MainSceneTest {
protected:
    void SetUp() override {
        // The only player: without the server's rivals.
        server.Server().State().Transaction([](sqlite3* db) {
            return sqlite3_exec(db, "DELETE FROM rival", nullptr, nullptr, nullptr) == SQLITE_OK;
        });
        NewPlayer();
        EnterMain();
        passport = engine::Handle<PassportCtr>(At("UI Root/Passport")->Get<PassportCtr>());
        ASSERT_TRUE(passport);
    }
    std::string Line(int n, const std::string& label) {
        return LabelText("UI Root/Passport/Panel/List/ListBG/ScrollView/Grid/Line" + std::to_string(n) + "/" +
                         label);
    }
    void Open() {
        passport->Init();
        ASSERT_TRUE(Until([this] { return !passport->IsFilling(); }));
    }
    void Answer(nlohmann::json body) {
        server.Server().Pages().Add("Ranking/LoadUserRanking", [body](const localserver::PageRequest&) {
            localserver::PageReply reply;
            reply.body = body;
            return reply;
        });
    }
    static nlohmann::json Rank(int rank, int total) {
        return nlohmann::json::array({{{"user_rank", std::to_string(rank)},
                                       {"player_uid", "1"},
                                       {"total_count", std::to_string(total)}}});
    }
    engine::Handle<PassportCtr> passport;
};

TEST_F(PassportRankingTest, TheLocalServerRanksTheOnlyPlayerFirst) {
    Open();
    ASSERT_EQ(passport->playerStarRankingList.size(), 1u);
    EXPECT_EQ(Line(1, "Ranking/Rank"), "1" + Message::Ins().RANK);
    EXPECT_EQ(Line(1, "Ranking/Percentage"), "(100.00%)");
    EXPECT_EQ(Line(2, "Ranking/Percentage"), "(100.00%)");
    EXPECT_EQ(Line(1, "Contents/Ongoing/Count"), "0");
}

TEST_F(PassportRankingTest, RanksShowTheirShareAndABadReplyKeepsTheLastOne) {
    Answer({{"b_passport_star", Rank(25, 200)}, {"b_passport_character", Rank(3, 0)}});
    Open();
    EXPECT_EQ(Line(1, "Ranking/Percentage"), "(12.50%)");
    EXPECT_EQ(Line(2, "Ranking/Percentage"), "(300.00%)");
    const std::vector<nlohmann::json> bad = {
        {{"b_passport_star", Rank(1, 2)}},  // a table left out
        {{"b_passport_star", nlohmann::json::array()}, {"b_passport_character", Rank(1, 2)}},  // no row
        {{"b_passport_star",
          nlohmann::json::array({{{"user_rank", "x"}, {"player_uid", "1"}, {"total_count", "2"}}})},
         {"b_passport_character", Rank(1, 2)}},  // not a number
    };
    for (const nlohmann::json& body : bad) {
        SCOPED_TRACE(body.dump());
        Answer(body);
        Open();
        EXPECT_EQ(passport->playerStarRankingList.front().user_rank, 25);
        EXPECT_EQ(Line(1, "Ranking/Percentage"), "(12.50%)");
        EXPECT_EQ(Popup(), nullptr);
    }
}

}  // namespace
}  // namespace volix
