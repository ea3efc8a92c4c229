/*
 * Connects the ranking screens to the main scene and the title's managers, and opens them for the
 * showcase. InstallRankingsWiring installs the links, wires two panel factories and extends the
 * lookup that turns a clicked component into a player uid. OpenRankingsShowcasePanel opens a
 * screen by its panel name, reaches the controller through the adapter and leaves a routine to tap
 * a control once loading is over.
 */
#include "RankingsWiring.h"

#include <memory>

#include "MainSceneTemplates.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "rankings/CountryRankingItemCtr.h"
#include "rankings/RankingCtr.h"
#include "rankings/RankingItemCtr.h"
#include "rankings/RankingTopCtr.h"
#include "rankings/RankingsLinks.h"
#include "rankings/WorldRankPlayCtr.h"
#include "rankings/WorldRankingItemCtr.h"
#include "shell/MainSceneManager.h"
#include "shell/MainScenePanels.h"
#include "title/AtlasManager.h"
#include "title/GameSceneManager.h"
#include "ui/Find.h"

namespace volix {

using engine::GameObject;

namespace {

class GameRankingsLinks final : public RankingsLinks {
public:
    const ui::Atlas* CharacterAtlas(int id) override { return AtlasManager::Loaded().GetCharacterAtlas(id); }
    const ui::Atlas* CurrencyAtlas() override { return AtlasManager::Loaded().GetCurrencyAtlas(); }
    const ui::Atlas* TileAtlas(int country) override { return AtlasManager::Loaded().GetTileAtlas(country); }
    // These six names limit what the ranking screens can get. A further template has to be added
    // here and in the slot table of MainSceneTemplate, or the result is null.
    std::shared_ptr<const ui::Prefab> Template(std::string_view name) override {
        return MainSceneTemplate(name, {"PF_WorldRankingItem", "PF_WeeklyReward", "PF_RankingItem",
                                        "PF_CountryRankingItem", "PF_Tile", "PF_TargetTile"});
    }
    void SetLoading(bool on) override { GameSceneManager::Ins().isLoading = on; }
};

// The handle is public because OpenRankingsShowcasePanel casts the panel back to this type to
// reach the controller.
class WorldRankPlayAdapter final : public WorldRankPlayPanel {
public:
    explicit WorldRankPlayAdapter(WorldRankPlayCtr& c) : ctr(&c) {}
    void Init() override {
        if (ctr) ctr->Init();
    }
    void SetCharacterInfo() override {
        if (ctr) ctr->SetCharacterInfo();
    }
    engine::Handle<WorldRankPlayCtr> ctr;
};

class RankingAdapter final : public RankingPanel {
public:
    explicit RankingAdapter(RankingCtr& c) : ctr(&c) {}
    void Init() override {
        if (ctr) ctr->Init();
    }
    engine::Handle<RankingCtr> ctr;
};

// Tries the four component types that carry a player uid. No value means the sender is none of
// them, which lets another lookup answer; a null sender also ends there, since dynamic_cast of
// null gives null.
std::optional<int> ProfileUid(engine::Component* sender) {
    if (auto* row = dynamic_cast<RankingItemCtr*>(sender)) return row->player_uid;
    if (auto* top = dynamic_cast<RankingTopCtr*>(sender)) return top->player_uid;
    if (auto* country = dynamic_cast<CountryRankingItemCtr*>(sender)) return country->player_uid;
    if (auto* week = dynamic_cast<WorldRankingItemCtr*>(sender)) return week->PlayerUid();
    return std::nullopt;
}

}  // namespace

void InstallRankingsWiring(engine::Engine&) {
    RankingsLinks::Install(std::make_shared<GameRankingsLinks>());
    MainScenePanelTable& table = MainScenePanelTable::Installed();
    table.Wire<WorldRankPlayPanel>([](GameObject& window) -> std::unique_ptr<WorldRankPlayPanel> {
        return std::make_unique<WorldRankPlayAdapter>(window.Add<WorldRankPlayCtr>());
    });
    table.Wire<RankingPanel>([](GameObject& window) -> std::unique_ptr<RankingPanel> {
        return std::make_unique<RankingAdapter>(window.Add<RankingCtr>());
    });
    // Copied before the entry is overwritten and captured by value, because this local ends with
    // the function while the lambda lives on in the table.
    auto previous = table.senders.profileUid;
    table.senders.profileUid = [previous](engine::Component* sender) -> std::optional<int> {
        // The test is on whether there is an answer, not on the number, so a uid of 0 still counts
        // and is not passed to the older lookup.
        if (auto uid = ProfileUid(sender)) return uid;
        return previous ? previous(sender) : std::nullopt;
    };
}

namespace {

// Waits for a screen's load, then taps one of its controls.
engine::Routine TapWhenLoaded(engine::Handle<engine::Component> screen, std::function<bool()> loading,
                              std::function<void()> tap) {
    // The wait also ends when the screen has gone, so the routine does not hang on a screen that
    // was closed while loading.
    auto loaded = engine::Until([screen, loading] { return !screen || !loading(); });
    co_await std::move(loaded);
    co_await engine::Seconds(0.5);
    // Tested again because the screen can disappear during the half second.
    if (screen) tap();
}

}  // namespace

// True means the name belongs to the rankings, even when the screen was not found or nothing is to
// be tapped. False leaves the name to the caller.
bool OpenRankingsShowcasePanel(const std::string& panel, MainSceneManager& main) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // "worldrank_ready" passes and "ranking_star" does not.
    if (panel.rfind("worldrank", 0) == 0) {
        EventManager::Ins().PostNotification(EVENT_TYPE::WORLDRANK_PLAY_OPEN, &main);
        auto* adapter = dynamic_cast<WorldRankPlayAdapter*>(main.GetWorldRankPlayCtr());
        WorldRankPlayCtr* ctr = adapter != nullptr ? adapter->ctr.Get() : nullptr;
        const std::string path = panel == "worldrank_ready"    ? "PlayerRank/ReadyButton"
                                 : panel == "worldrank_reward" ? "RewardButton"
                                                               : "";
        // Plain "worldrank" gets an empty path, so the screen is opened and left as it is.
        if (ctr == nullptr || path.empty()) return true;
        // The lambdas run frames later, so they hold a handle they can test and not the raw
        // pointer.
        engine::Handle<WorldRankPlayCtr> screen(ctr);
        main.StartRoutine(TapWhenLoaded(
            engine::Handle<engine::Component>(ctr), [screen] { return screen && screen->IsLoading(); },
            [screen, path] {
                if (GameObject* b = ui::Find<GameObject>(&screen->GetGameObject(), path))
                    screen->ClickButton(b);
            }));
        return true;
    }
    if (panel.rfind("ranking", 0) == 0) {
        // Opened through the same click handler as a tap on the button; without the button the
        // click is left out.
        if (GameObject* button = main.goRankingButton.Get()) main.ClickWorldRankButton(button);
        auto* adapter = dynamic_cast<RankingAdapter*>(main.GetRankingCtr());
        RankingCtr* ctr = adapter != nullptr ? adapter->ctr.Get() : nullptr;
        const std::string path = panel == "ranking_star"      ? "Panel/Buttons/StarButton"
                                 : panel == "ranking_country" ? "Panel/Buttons/CountryButton"
                                                              : "";
        if (ctr == nullptr || path.empty()) return true;
        engine::Handle<RankingCtr> board(ctr);
        // Loading here means that PendingType() is still 0 or isFirst is still set. Both have to
        // clear before the tap, so a pending type of 2 with isFirst true goes on waiting.
        main.StartRoutine(TapWhenLoaded(
            engine::Handle<engine::Component>(ctr),
            [board] { return board && (board->PendingType() == 0 || board->isFirst); },
            [board, path] {
                // The button is looked up only at the moment of the tap, and a path that finds
                // nothing is ignored.
                if (GameObject* b = ui::Find<GameObject>(&board->GetGameObject(), path)) board->SetToggle(b);
            }));
        return true;
    }
    return false;
}

}  // namespace volix
