/*
 * Sets up the ground the tutorial tests share: a local content server, a save file installed from
 * it, matching rows in memory, and a fake set of screens that records calls as text. Everything is
 * prepared in the constructor, so a test can load a scene or run a routine at once. Exec and Query
 * work on the save file, while Player reaches the row in memory; the fixture does not copy changes
 * between the two.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Define.h"
#include "core/LocalDatabaseAccess.h"
#include "core/SqliteQuery.h"
#include "engine/Engine.h"
#include "server/GameDataManager.h"
#include "support/LocalServerFixture.h"
#include "support/SceneTest.h"
#include "support/WebSteps.h"
#include "tutorial/TutorialManager.h"
#include "tutorial/TutorialScreens.h"
#include "ui/Sprite.h"

namespace volix::test {

// The screens the walkthroughs drive, as a list of the calls made.
class FakeTutorialScreens : public TutorialScreens {
public:
    // Kept in order of arrival, each entry a word followed by its argument if it has one, such as
    // "city 21001" or "draw 4240003".
    std::vector<std::string> calls;
    void TidyMainScene() override { calls.push_back("tidy"); }
    void RestartBackButtonCoroutine() override { calls.push_back("restartBack"); }
    void CheckGachaTutorialEnd() override { calls.push_back("checkGachaEnd"); }
    // The flags are written as digits with nothing between them, so true and false give "naver
    // 10".
    void LoadNaverWidget(bool t, bool b) override {
        calls.push_back("naver " + std::to_string(t) + std::to_string(b));
    }
    void UpdateNewMark() override { calls.push_back("newMark"); }
    void OpenCitySelect(int country) override { calls.push_back("city " + std::to_string(country)); }
    void GameReadyButtonClick(engine::GameObject& b) override { calls.push_back("ready " + b.Name()); }
    void GameStartButtonClickForTutorial(engine::GameObject& b) override {
        calls.push_back("spend " + b.Name());
    }
    void SetGachaConfirmPopup(const r_gacha& row) override {
        calls.push_back("confirm " + std::to_string(row._gacha_id()));
    }
    void RunTutorialGacha(const r_gacha& row) override {
        calls.push_back("draw " + std::to_string(row._gacha_id()));
    }
    // Matches a whole entry, argument included: "city" does not find "city 21001". It tells
    // neither order nor count; read calls for those.
    bool Called(const std::string& call) const {
        for (const std::string& c : calls)
            if (c == call) return true;
        return false;
    }
};

// A player save on the device (the template from the local content server), the main scene as a
// bare "UI Root", and the fake screens installed.
class TutorialFixture : public SceneTest {
protected:
    // The order matters. The server addresses go into the settings before ApplySettings passes
    // them on, and the save is installed before Exec inserts the player into it.
    TutorialFixture() {
        LoadScene("StartScene");
        GetEngine().GetSettings().Set("server_url", server.Server().BaseUrl());
        GetEngine().GetSettings().Set("content_url", server.Server().BaseUrl());
        Define::Ins().ApplySettings(GetEngine().GetSettings().Values());
        Run(LocalDatabaseAccess::Ins().InstallPDB());
        Exec("INSERT INTO p_info (player_uid, gem, tutorial, is_first_gacha) VALUES (7, 100, 0, 0)");
        GameDataManager& data = GameDataManager::Ins();
        // Mirrors the id and gems of the row just inserted in the save. The stage list starts
        // empty, so a test adds the stages it needs.
        data.PlayerInfo = std::make_shared<p_info>();
        data.PlayerInfo->_player_uid(7);
        data.PlayerInfo->_gem(100);
        data.PlayerStageInfoList = NewRowList<p_stage_info>();
        data.RefDialogueList = NewRowList<r_dialogue>();
        // Nine lines for each of two dialogue groups, with the group and index in the text, so a
        // test can tell which line a label shows.
        for (int group : {201, 203})
            for (int i = 0; i < 9; ++i) {
                r_dialogue line;
                line._middle_class(group);
                line._dialogue_text("line " + std::to_string(group) + "/" + std::to_string(i));
                data.RefDialogueList->push_back(line);
            }
        data.RefGacha = NewRowList<r_gacha>();
        r_gacha draw;
        draw._gacha_id(4240003);
        data.RefGacha->push_back(draw);
        screens = std::make_shared<FakeTutorialScreens>();
        InstallTutorialScreens(screens);
        // Registers a builder that runs when a test loads MainScene. It captures nothing from the
        // fixture.
        GetEngine().RegisterScene("MainScene", [](engine::Engine& e) {
            engine::GameObject& root = e.CreateObject("UI Root");
            root.Add<ui::UIRoot>();
            // The ready screen's controls the map walk copies.
            for (const char* path : {"ReadyToPlay/PlayInfoPanel/UpPanel/ReadyButton",
                                     "ReadyToPlay/ItemListPanel/ItemPanel/StartButton",
                                     "ReadyToPlay/ItemListPanel/ItemPanel/CarrierEffect",
                                     "ReadyToPlay/CharacterInfoPanel/ItemPanel",
                                     // And the draw screen's, for the draw walk.
                                     "Gacha/GachaSelectPanel/Panel/PremiumGacha/Buttons/GachaButton"}) {
                // Each path starts again at the root and reuses the children it finds, so
                // StartButton and CarrierEffect end up under the same ItemPanel. Just the last
                // object of a path gets a sprite.
                engine::GameObject* at = &root;
                std::string_view rest = path;
                while (!rest.empty()) {
                    const std::size_t cut = rest.find('/');
                    const std::string name(rest.substr(0, cut));
                    engine::GameObject* next = at->Find(name);
                    at = next != nullptr ? next : &at->AddChild(name);
                    // The npos test ends the walk. Without it cut + 1 would wrap to 0, rest would
                    // stay the same and the loop would not finish.
                    rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
                }
                at->Add<ui::Sprite>().SetSize(200, 100);
            }
        });
        // The manager is reached through Ins and can outlive a test, so the state is put back to
        // none here.
        TutorialManager::Ins().tutorialState = TutorialManager::TUTORIAL_STATE::NONE;
    }
    ~TutorialFixture() override { InstallTutorialScreens(nullptr); }

    // Steps frames until the routine is done and fails after 1200. The fatal check leaves this
    // helper alone, so the calling test goes on to its next line.
    void Run(engine::Routine routine) {
        auto handle = GameDataManager::Ins().StartRoutine(std::move(routine));
        ASSERT_TRUE(StepFramesUntil(
            GetEngine(), [&] { return handle.IsDone(); }, 1200));
    }
    std::filesystem::path Save() const { return DataDir() / GameDataManager::PDB_NAME; }
    void Exec(const std::string& sql) { ExecSql(Save(), sql); }
    std::string Query(const std::string& sql) { return QuerySql(Save(), sql); }
    p_info& Player() { return *GameDataManager::Ins().PlayerInfo; }
    int State() { return static_cast<int>(TutorialManager::Ins().tutorialState); }

    // Members are built before the constructor body runs, so the server's address is available
    // there.
    LocalServerFixture server;
    std::shared_ptr<FakeTutorialScreens> screens;
};

}  // namespace volix::test
