/*
 * Joins the travel screens to the shell in both directions. One shared links object gives the
 * screens their atlases, templates, target stage and calls into the shell, while adapters put the
 * screens' controllers in the panel table and the sender readers draw stage rows out of the
 * control that raised an event. The showcase builds the same windows in a scene of its own: it
 * loads sample data, builds the windows, then runs a routine that opens the one named in the
 * settings.
 */
#include "WorldWiring.h"

#include <memory>
#include <string>

#include "MainSceneTemplates.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "shell/MainSceneManager.h"
#include "shell/MainScenePanels.h"
#include "title/AtlasManager.h"
#include "title/GameSceneManager.h"
#include "ui/Prefab.h"
#include "ui/Widget.h"
#include "world/CitySelectCtr.h"
#include "world/CountrySelectCtr.h"
#include "world/PassportCtr.h"
#include "world/ReadyToPlayCtr.h"
#include "world/StageSelectCtr.h"
#include "world/WorldLinks.h"
#include "world/WorldMapCtr.h"
#include "world/WorldSample.h"
#include "world/WorldWindows.h"

namespace volix {

using engine::GameObject;

namespace {

// The travel screens' view of the shell and of the title's persistent managers.
class GameWorldLinks final : public WorldLinks {
public:
    // Dropped when no main scene manager exists, as are the other calls here that go to the shell.
    void OpenCitySelect(const std::vector<r_stage_info>& rows) override {
        if (MainSceneManager* manager = MainSceneManager::mainSceneManager()) manager->OpenCitySelect(rows);
    }
    void SetStageBlack(bool on) override {
        if (MainSceneManager* manager = MainSceneManager::mainSceneManager())
            if (GameObject* black = manager->goStageBlack.Get()) black->SetActive(on);
    }
    // Either the manager or its panel may be missing; the request is then only logged, with the
    // character's number.
    void ShowRewardCharacter(int characterId) override {
        MainSceneManager* manager = MainSceneManager::mainSceneManager();
        RewardCharacterPanel* panel = manager != nullptr ? manager->GetRewardCharacter() : nullptr;
        if (panel != nullptr)
            panel->InitReward(characterId);
        else
            engine::LogInfo("reward-character preview not built yet (character " +
                            std::to_string(characterId) + ")");
    }
    const ui::Atlas* CharacterAtlas(int id) override { return AtlasManager::Loaded().GetCharacterAtlas(id); }
    const ui::Atlas* CurrencyAtlas() override { return AtlasManager::Loaded().GetCurrencyAtlas(); }
    const ui::Atlas* LandmarkAtlas(int country) override {
        return AtlasManager::Loaded().GetLandmarkAtlas(country);
    }
    const ui::Atlas* TileAtlas(int country) override { return AtlasManager::Loaded().GetTileAtlas(country); }
    const ui::Atlas* CountryButtonAtlas(int country) override {
        return AtlasManager::Loaded().GetCountryButtonAtlas(country);
    }
    const ui::Atlas* CountryNameAtlas(int country) override {
        return AtlasManager::Loaded().GetCountryNameAtlas(country);
    }
    std::shared_ptr<const ui::Prefab> Template(std::string_view name) override {
        return MainSceneTemplate(name, {"PF_CountrySelectItem", "PF_CityListItem", "PF_ReadyToPlayItem",
                                        "PF_Tile", "PF_TargetTile"});
    }
    // Hands out the shared pointer itself, so the caller and the manager refer to one stage row,
    // not to two copies.
    std::shared_ptr<r_stage_info> TargetStage() override { return GameSceneManager::Ins().targetStage; }
    void SetTargetStage(std::shared_ptr<r_stage_info> stage) override {
        GameSceneManager::Ins().targetStage = std::move(stage);
    }
    void SetLoading(bool on) override { GameSceneManager::Ins().isLoading = on; }
    bool IsLoading() override { return GameSceneManager::Ins().isLoading; }
};

// Made on the first call and kept for the whole run, so the main scene's windows and the showcase
// get the same object. It has no fields, so nothing is carried from one scene to the next through
// it.
std::shared_ptr<WorldLinks> Links() {
    static const std::shared_ptr<WorldLinks> links = std::make_shared<GameWorldLinks>();
    return links;
}

// The shell's interfaces over the travel controllers, each holding its controller by handle.
class CountrySelectAdapter final : public CountrySelectPanel {
public:
    explicit CountrySelectAdapter(CountrySelectCtr& ctr) : ctr_(&ctr) {}
    void OpenCountrySelect() override {
        if (ctr_) ctr_->OpenCountrySelect();
    }
    void ClickCloseButton() override {
        if (ctr_) ctr_->ClickCloseButton();
    }

private:
    engine::Handle<CountrySelectCtr> ctr_;
};

class CitySelectAdapter final : public CitySelectPanel {
public:
    explicit CitySelectAdapter(CitySelectCtr& ctr) : ctr_(&ctr) {}
    void OpenCitySelect(const std::vector<r_stage_info>& rows) override {
        if (ctr_) ctr_->OpenCitySelect(rows);
    }

private:
    engine::Handle<CitySelectCtr> ctr_;
};

class StageSelectAdapter final : public StageSelectPanel {
public:
    explicit StageSelectAdapter(StageSelectCtr& ctr) : ctr_(&ctr) {}
    void OpenStageSelect(const std::vector<r_stage_info>& rows) override {
        if (ctr_) ctr_->OpenStageSelect(rows);
    }
    // Gives 0 once the controller is gone, so a caller must not take 0 for a real country.
    int GetCountryID() const override { return ctr_ ? ctr_->GetCountryID() : 0; }

private:
    engine::Handle<StageSelectCtr> ctr_;
};

// Forwards nothing: it only gives the table a panel of the expected type and keeps a handle to the
// map's controller.
class WorldMapAdapter final : public WorldMapPanel {
public:
    explicit WorldMapAdapter(WorldMapCtr& ctr) : ctr_(&ctr) {}

private:
    engine::Handle<WorldMapCtr> ctr_;
};

class ReadyToPlayAdapter final : public ReadyToPlayPanel {
public:
    explicit ReadyToPlayAdapter(ReadyToPlayCtr& ctr) : ctr_(&ctr) {}
    void OpenReadyToPlay(const r_stage_info& stage, const p_stage_info* row) override {
        if (ctr_) ctr_->OpenReadyToPlay(stage, row);
    }
    // The shell's name for this call is wider than its effect: only the carrier effect is reset.
    void EffectInit() override {
        if (ctr_) ctr_->ResetCarrierEffect();
    }
    void SetCharacterInfo() override {
        if (ctr_) ctr_->SetCharacterInfo();
    }
    void GameItemUpdate() override {
        if (ctr_) ctr_->GameItemUpdate();
    }

private:
    engine::Handle<ReadyToPlayCtr> ctr_;
};

// Each reader tries the sender against the types it knows and gives an empty result for any other,
// a null sender included, since a dynamic_cast of null is null. The rows are returned by value or
// copied out, so the shell need not hold on to the control.
void WireSenders(MainSceneSenders& senders) {
    senders.countryButton = [](engine::Component* sender) -> std::optional<CountryButtonRows> {
        // Two kinds of control lead to a country. The marker also passes its base object; the
        // strip has none to give, so that field is null and the receiver must allow for it.
        if (auto* marker = dynamic_cast<CountryCtr*>(sender))
            return CountryButtonRows{marker->GetcountryStageInfoList(), marker->goBaseObj.Get()};
        if (auto* strip = dynamic_cast<DisplayCountryCtr*>(sender))
            return CountryButtonRows{strip->GetcountryStageInfoList(), nullptr};
        return std::nullopt;
    };
    senders.cityStageList = [](engine::Component* sender) -> std::optional<std::vector<r_stage_info>> {
        if (auto* city = dynamic_cast<CityListItemCtr*>(sender)) return city->GetStageList();
        return std::nullopt;
    };
    senders.stageIcon = [](engine::Component* sender) -> std::optional<StageIconRows> {
        auto* icon = dynamic_cast<StageIconCtr*>(sender);
        // An icon without stage info counts as no stage icon at all, which keeps the dereference
        // below valid.
        if (icon == nullptr || icon->GetStageInfo() == nullptr) return std::nullopt;
        StageIconRows rows;
        rows.stage = *icon->GetStageInfo();
        // The player's record is optional. For a stage without one, rows.row keeps its default and
        // only rows.stage is filled.
        if (const p_stage_info* row = icon->GetPlayerStageInfo()) rows.row = *row;
        return rows;
    };
    senders.readyItem = [](engine::Component* sender) -> std::optional<r_playitem> {
        if (auto* item = dynamic_cast<ReadyToPlayItemCtr*>(sender)) return item->GetPlayItemInfo();
        return std::nullopt;
    };
}

// --- The showcase ---

// Opens the asked window once the windows have done their first frame (the city list hides
// itself on its first one, as it does in the main scene).
class WorldShowcaseCtr final : public engine::Component {
public:
    TravelWindows windows;
    engine::Handle<TravelRouter> router;

    void OnStart() override { StartRoutine(Show()); }

private:
    engine::Routine Show();
};

// Checks the settings before it opens anything, then opens windows in the order a player would
// reach them, ending early once the asked one is up. For "boosters" that is the stage map, the
// ready screen, then a click on the ready button; "carrier" does the same, waits half a second and
// opens the notice.
engine::Routine WorldShowcaseCtr::Show() {
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    engine::Engine& e = GetEngine();
    TravelRouter* travel = router.Get();
    // The router is held by handle and may have gone during the two frames of waiting.
    if (travel == nullptr) co_return;
    const std::string panel = e.GetSettings().GetString("world_panel");
    const GameDataManager& data = GameDataManager::Ins();
    // Copies the rows that pass the test, in list order; no match gives an empty list, not an
    // error.
    auto rowsOf = [&](auto pick) {
        std::vector<r_stage_info> rows;
        for (const r_stage_info& row : *data.RefStageInfoList)
            if (pick(row)) rows.push_back(row);
        return rows;
    };
    const int stage = e.GetSettings().GetInt("world_stage", 200110405);
    // Points into the data manager's list instead of copying, so it holds only while that list is
    // unchanged. The loop runs to the end, so with duplicate ids the last row wins.
    const r_stage_info* shown = nullptr;
    for (const r_stage_info& row : *data.RefStageInfoList)
        if (row._stage_id() == stage) shown = &row;
    // Stays null when the player has no record of the stage, and is handed on as null to the ready
    // screen.
    const p_stage_info* played = nullptr;
    for (const p_stage_info& row : *data.PlayerStageInfoList)
        if (row._stage_id() == stage) played = &row;
    // These four need a stage row to open; the remaining panels can do without one.
    const bool stagePanel =
        panel == "stagemap" || panel == "ready" || panel == "boosters" || panel == "carrier";
    if (!stagePanel && panel != "map" && panel != "countries" && panel != "city" && panel != "passport" &&
        !panel.empty()) {
        e.QuitWithError("world showcase: unknown world_panel \"" + panel +
                        "\" (map, countries, city, stagemap, ready, boosters, carrier, passport)");
        co_return;
    }
    // Must come before the last branch below, which dereferences the row without testing it.
    if (stagePanel && shown == nullptr) {
        e.QuitWithError("world showcase: no stage " + std::to_string(stage) + " (world_stage)");
        co_return;
    }
    if (panel.empty() || panel == "map") co_return;
    if (panel == "countries") {
        travel->OpenCountrySelect();
    } else if (panel == "city") {
        // The asked stage decides the country. An unknown stage id is no error for this panel: it
        // falls back to country 21001.
        const int country = shown != nullptr ? shown->_country_id() : 21001;
        travel->OpenCitySelect(
            rowsOf([country](const r_stage_info& row) { return row._country_id() == country; }));
    } else if (panel == "passport") {
        travel->OpenPassport();
    } else {
        // The four stage panels share this path and leave it at different points: "stagemap" after
        // the stage map, "ready" after the ready screen, while the other two go on to the click.
        const int city = shown->_city_id();
        travel->OpenStageSelect(rowsOf([city](const r_stage_info& row) { return row._city_id() == city; }));
        if (panel == "stagemap") co_return;
        travel->OpenReadyToPlay(*shown, played);
        ReadyToPlayCtr* ready = windows.readyToPlay.Get();
        if (ready == nullptr || panel == "ready") co_return;
        ready->GameReadyButtonClick(ready->goGameReadyButton.Get());
        if (panel == "carrier") {
            co_await engine::Seconds(0.5);
            ready->OpenCarrierNoticePopup();
        }
    }
}

// The sample data is loaded before the windows are built over it. The router and the showcase sit
// on one host object and get the same set of windows, so what the router opens is what the routine
// then acts on.
void ShowcaseScene(engine::Engine& e) {
    GameObject& root = e.CreateObject("UI Root");
    root.Add<ui::UIRoot>();
    LoadWorldSample();
    const TravelWindows windows = BuildTravelWindows(root, Links());
    GameObject& host = e.CreateObject("WorldShowcase");
    TravelRouter& router = host.Add<TravelRouter>();
    router.windows = windows;
    WorldShowcaseCtr& showcase = host.Add<WorldShowcaseCtr>();
    showcase.windows = windows;
    // Filled in after the component is added, which is early enough because Show waits two frames
    // before it reads these fields.
    showcase.router = &router;
}

}  // namespace

void InstallWorldWiring(engine::Engine&) {
    MainScenePanelTable& table = MainScenePanelTable::Installed();
    // Each lambda keeps its own shared pointer, so the links outlive this call for as long as the
    // table can build windows.
    const std::shared_ptr<WorldLinks> links = Links();
    table.Wire<CountrySelectPanel>(
        [links](GameObject& window) { return new CountrySelectAdapter(AttachCountrySelect(window, links)); });
    table.Wire<CitySelectPanel>(
        [links](GameObject& window) { return new CitySelectAdapter(AttachCitySelect(window, links)); });
    table.Wire<StageSelectPanel>(
        [links](GameObject& window) { return new StageSelectAdapter(AttachStageSelect(window, links)); });
    table.Wire<ReadyToPlayPanel>(
        [links](GameObject& window) { return new ReadyToPlayAdapter(AttachReadyToPlay(window, links)); });
    table.Wire<WorldMapPanel>([links](GameObject& window) {
        // The map's controller goes on before the passport, whose row depends on the map's. A
        // window without a parent gets the map but no passport.
        WorldMapCtr& map = AttachWorldMap(window, links);
        // The passport lies over the map; its row rides on the map's.
        if (GameObject* root = window.Parent()) AttachPassport(*root, links);
        return new WorldMapAdapter(map);
    });
    WireSenders(table.senders);
}

// Only registers the builder under its name; ShowcaseScene runs when the engine loads that scene.
void RegisterWorldScenes(engine::Engine& engine) {
    engine.RegisterScene("WorldShowcase", ShowcaseScene);
}

}  // namespace volix
