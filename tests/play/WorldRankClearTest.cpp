/*
 * Plays the weekly stage from scene load to the end of its clear, with the local server's answer
 * to the week check as the one thing that varies. The answer is set first, then the scene loads,
 * the play is registered with the server and the board's clear routine is started. One answer must
 * open the rank result; the others must show a popup whose button leads to the main scene. Waits
 * are counted in frames and give up at a limit, so they are asserted.
 */
#include <gtest/gtest.h>

#include <string>

#include "board/GameData.h"
#include "board/TileManager.h"
#include "core/Define.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "play/GameManager.h"
#include "play/StageFinishCtr.h"
#include "server/GameDataManager.h"
#include "services/PopUpManager.h"
#include "support/LocalServerFixture.h"
#include "support/SceneTest.h"
#include "support/WebSteps.h"
#include "ui/Label.h"

namespace volix::test {
namespace {

constexpr int kWeeklyStage = 200900101;

struct CheckCase {
    const char* name;
    // 1 opens the result, while 0 and 3 each lead to a popup.
    int answer;           // the server's week check
    const char* message;  // the popup's text key; none: the result opens
};

// A guest clears the weekly stage against the local server, which answers the week check as the
// case says.
class WorldRankClearTest : public SceneTest, public ::testing::WithParamInterface<CheckCase> {
protected:
    WorldRankClearTest() {
        // The body runs after the server member is built, so its address is known. The settings
        // have to be applied before a scene loads and starts sending requests.
        GetEngine().GetSettings().Set("server_url", server.Server().BaseUrl());
        GetEngine().GetSettings().Set("content_url", server.Server().BaseUrl());
        Define::Ins().ApplySettings(GetEngine().GetSettings().Values());
        Define::Ins().serverPath = Define::Ins().GameServerUrl();
    }
    bool Until(const std::function<bool()>& done, int maxFrames = 3000) {
        return StepFramesUntil(GetEngine(), done, maxFrames);
    }
    // Null until a scene has made its GameManager, so it can be polled from the first frame on.
    TileManager* Board() {
        GameManager* m = GameManager::Existing();
        return m != nullptr ? m->m_ScriptTileManager.Get() : nullptr;
    }
    // The base class is built before this member, so DataDir() can already be asked. The server's
    // saves then go to the test's own folder.
    LocalServerFixture server{[this](localserver::ServerOptions& o) { o.savesDir = DataDir(); }};
};

TEST_P(WorldRankClearTest, TheWeekCheckOpensTheResultOrSaysWhyAndGoesToTheMainScene) {
    const CheckCase& c = GetParam();
    localserver::ServerSwitches switches;
    switches.worldRankCheck = c.answer;
    server.Server().SetSwitches(switches);
    int mainSceneLoads = 0;
    // Adds 1 for the main scene and 0 for others, so loading the play scene below does not count.
    GetEngine().AddSceneLoadedHook([&](const std::string& name) { mainSceneLoads += name == "MainScene"; });
    // Has to be set before the load, as the play scene takes its stage from it.
    GetEngine().GetSettings().Set("play_stage", std::to_string(kWeeklyStage));
    LoadScene("PlayScene");
    ASSERT_TRUE(Until([&] { return Board() != nullptr && Board()->bStartAniEnd; }, 6000));
    ASSERT_TRUE(GameManager::Existing()->GetIsRankPlay());
    // The play the week's screen would have asked for: the server counts a finish only for a play it
    // handed out.
    ASSERT_TRUE(GameDataManager::Ins().PlayerInfo);
    ASSERT_EQ(server
                  .Post("WorldRank/PlayWorldRank",
                        {{"player_uid", std::to_string(GameDataManager::Ins().PlayerInfo->_player_uid())}},
                        FreshSendTime(1))
                  .status,
              200);
    // The board's clear, as its last pair would start it; the weekly board itself is the board's tests'
    // concern.
    Board()->StartRoutine(Board()->SuccessGameOver());
    // Clearing the board comes first; the week check's outcome is waited for separately below.
    ASSERT_TRUE(Until([&] { return Board()->result.cleared; }, 600));
    StageFinishCtr* finish = GameManager::Existing()->GetStageFinishCtr();
    ASSERT_NE(finish, nullptr);
    // No message means the result is expected to open, and the case ends in this block.
    if (c.message == nullptr) {
        ASSERT_TRUE(Until([&] { return finish->isEnd; }, 6000));
        EXPECT_TRUE(finish->goRankResultPanel->ActiveInHierarchy());
        EXPECT_FALSE(finish->goResultPanel->ActiveInHierarchy());
        EXPECT_EQ(LabelText(&finish->GetGameObject(), "RankResultPanel/Rank/Ranking"),
                  "1" + Message::Ins().RANK);
        EXPECT_EQ(mainSceneLoads, 0);
        return;
    }
    ASSERT_TRUE(Until([&] { return PopUpManager::Instance().GetPopupObject() != nullptr; }, 600));
    engine::GameObject* popup = PopUpManager::Instance().GetPopupObject();
    // Looked up by key, so rewording the message does not break the test.
    const std::string* text = Message::Ins().Find(c.message);
    ASSERT_NE(text, nullptr);
    bool found = false;
    // The text may be in any of the popup's labels, so one match is enough.
    for (ui::Label* label : popup->FindAllInChildren<ui::Label>(true))
        found = found || label->Text() == *text;
    EXPECT_TRUE(found) << c.message;
    EXPECT_FALSE(finish->goRankResultPanel->ActiveInHierarchy()) << "no result panel opens";
    engine::GameObject* ok = nullptr;
    // The button's name depends on the kind of popup. The first of the three that exists is used.
    for (engine::GameObject* candidate :
         {popup->Find("Button"), popup->Find("OkButton"), popup->Find("ConfirmButton")})
        if (candidate != nullptr && ok == nullptr) ok = candidate;
    ASSERT_NE(ok, nullptr) << "the popup's one button";
    ASSERT_TRUE(Click(ok->Path()));
    ASSERT_TRUE(Until([&] { return GetEngine().ActiveScene() == "MainScene"; }, 600));
    // Checked after the scene is active: the press must load it exactly once.
    EXPECT_EQ(mainSceneLoads, 1);
}

// The last argument names the tests after their case, so a failure reads "Settling" and not an
// index.
INSTANTIATE_TEST_SUITE_P(Answers, WorldRankClearTest,
                         ::testing::Values(CheckCase{"Open", 1, nullptr},
                                           CheckCase{"Settling", 0, "WORLDRANK_END"},
                                           CheckCase{"Maintenance", 3, "CHECKING_WORLDRANK"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace volix::test
