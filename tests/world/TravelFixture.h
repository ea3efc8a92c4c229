/*
 * Sets up the travel windows for tests without the rest of the game. The constructor registers two
 * scenes and fills the player data in memory; Start then writes the save and loads the travel
 * scene, whose builder makes the windows on the shared fake links and hands them to the router.
 * Memory can therefore be changed before Start, while the save, the windows and the router are
 * there only after it.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/LocalDatabase.h"
#include "engine/Engine.h"
#include "server/GameDataManager.h"
#include "support/SaveFolder.h"
#include "support/SceneTest.h"
#include "support/WebSteps.h"
#include "ui/Atlas.h"
#include "ui/Controls.h"
#include "ui/Prefab.h"
#include "ui/Widget.h"
#include "world/WorldLinks.h"
#include "world/WorldSample.h"
#include "world/WorldWindows.h"

namespace volix::test {

// The travel screens' links with the shipped atlases and templates, recording what they ask of
// the shell.
class FakeWorldLinks : public WorldLinks {
public:
    // One entry for each call, in call order, so a test can check how often the windows asked as
    // well as what for.
    std::vector<std::vector<r_stage_info>> openedCities;
    std::vector<bool> stageBlack;
    std::vector<int> rewardCharacters;
    // Shared by the windows through the getter and setter below; empty when no stage is chosen.
    std::shared_ptr<r_stage_info> target;
    bool loading = false;

    void OpenCitySelect(const std::vector<r_stage_info>& rows) override { openedCities.push_back(rows); }
    void SetStageBlack(bool on) override { stageBlack.push_back(on); }
    void ShowRewardCharacter(int id) override { rewardCharacters.push_back(id); }
    // This and the other atlas getters hand out a bare pointer that owns nothing, so the atlas
    // must stay held elsewhere while a window uses it.
    const ui::Atlas* CharacterAtlas(int) override { return ui::AtlasLibrary::Get("Character").get(); }
    const ui::Atlas* CurrencyAtlas() override { return ui::AtlasLibrary::Get("Currency").get(); }
    const ui::Atlas* LandmarkAtlas(int c) override {
        return ui::AtlasLibrary::Get("Landmark_" + std::to_string(c)).get();
    }
    const ui::Atlas* TileAtlas(int c) override {
        return ui::AtlasLibrary::Get("Tile_" + std::to_string(c)).get();
    }
    const ui::Atlas* CountryButtonAtlas(int) override { return ui::AtlasLibrary::Get("Country").get(); }
    const ui::Atlas* CountryNameAtlas(int) override { return ui::AtlasLibrary::Get("Country").get(); }
    std::shared_ptr<const ui::Prefab> Template(std::string_view name) override {
        return ui::Prefab::Load(name == "PF_TargetTile" ? std::string_view("PF_TileTarget") : name);
    }
    std::shared_ptr<r_stage_info> TargetStage() override { return target; }
    void SetTargetStage(std::shared_ptr<r_stage_info> stage) override { target = std::move(stage); }
    void SetLoading(bool on) override { loading = on; }
    bool IsLoading() override { return loading; }
};

// The six travel windows in a scene of their own, the sample traveller in memory and in a
// save, the shell's routing stood in by the travel router.
class TravelFixture : public SceneTest {
protected:
    static constexpr const char* kScene = "TravelTest";

    TravelFixture() {
        // The builder runs at LoadScene, not here, and reads links and before as they are at that
        // moment.
        GetEngine().RegisterScene(kScene, [this](engine::Engine& e) {
            engine::GameObject& root = e.CreateObject("UI Root");
            root.Add<ui::UIRoot>();
            // Runs with the UI root in place and no window built yet.
            if (before) before();
            windows = BuildTravelWindows(root, links);
            router = &e.CreateObject("Router").Add<TravelRouter>();
            router->windows = windows;
        });
        // Only counts its loads, so a start can be checked without a board.
        GetEngine().RegisterScene("PlayScene", [this](engine::Engine&) { ++playSceneLoads; });
        LoadWorldSample();
    }

    // Makes the save of the sample player and loads the scene.
    void Start() {
        // Written before the load, so the save exists when the windows are built. Edits to the
        // save must follow Start.
        SaveFolder::MakeSave(Save(), SaveFolder::Player(7));
        LoadScene(kScene);
        StepFrames(3);
    }

    std::filesystem::path Save() const { return DataDir() / kPlayerDbName; }
    std::string SaveValue(const std::string& sql) const { return SaveFolder::Scalar(Save(), sql); }
    GameDataManager& Data() { return GameDataManager::Ins(); }

    // Clicks and gives the press feedback and the action time to run.
    void Tap(const std::string& path, int frames = 40) {
        // On a missed click ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(Click(path)) << LastClickFailure();
        StepFrames(frames);
    }
    engine::GameObject* Ui(const std::string& path) { return At("UI Root/" + path); }
    bool ColliderOn(const std::string& path) {
        engine::GameObject* go = Ui(path);
        const auto* collider = go != nullptr ? go->Get<ui::BoxCollider>() : nullptr;
        // False for a missing object, a missing collider and a disabled one alike.
        return collider != nullptr && collider->IsEnabled();
    }
    std::vector<r_stage_info> CityRows(int city) {
        std::vector<r_stage_info> rows;
        for (const r_stage_info& row : *Data().RefStageInfoList)
            if (row._city_id() == city) rows.push_back(row);
        return rows;
    }
    // The reference points into the loaded list. An unknown id throws, which ends the test as
    // failed.
    const r_stage_info& Stage(int id) {
        for (const r_stage_info& row : *Data().RefStageInfoList)
            if (row._stage_id() == id) return row;
        throw std::runtime_error("no stage");
    }
    // Null when the player has no row for the stage. The pointer leads into the current list, so
    // it must not be kept once that list is replaced.
    p_stage_info* PlayerRow(int id) {
        for (p_stage_info& row : *Data().PlayerStageInfoList)
            if (row._stage_id() == id) return &row;
        return nullptr;
    }

    std::shared_ptr<FakeWorldLinks> links = std::make_shared<FakeWorldLinks>();
    std::function<void()> before;
    TravelWindows windows;
    TravelRouter* router = nullptr;
    int playSceneLoads = 0;
};

}  // namespace volix::test
