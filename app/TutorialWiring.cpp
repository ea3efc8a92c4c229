/*
 * Carries out the tutorial's steps on the live screens. The overrides look up their screen at the
 * moment of the call, through the main scene manager or by object name, and skip the step when it
 * is not there. No screen is kept between calls, so one shared object can serve across scene
 * changes. The install step registers that object, publishes the tutorial state to the effect
 * manager and gives the main and play scenes the same start. The state itself lives in
 * TutorialManager.
 */
#include "TutorialWiring.h"

#include <memory>
#include <vector>

#include "characters/CharacterInfoCtr.h"
#include "characters/CharacterInoItemCtr.h"
#include "characters/CharacterLevelupPopupCtr.h"
#include "core/EventManager.h"
#include "draws/GachaCtr.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "play/PlayHooks.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "shell/MainSceneManager.h"
#include "shell/MainScenePanels.h"
#include "shell/NewCtr.h"
#include "title/AtlasManager.h"
#include "tutorial/TutorialManager.h"
#include "tutorial/TutorialScreens.h"
#include "ui/Atlas.h"
#include "ui/WidgetSteps.h"
#include "world/CitySelectCtr.h"
#include "world/ReadyToPlayCtr.h"
#include "world/StageSelectCtr.h"

namespace volix {

namespace {

// Null when there is no current engine, no object of that name, or no T on the object, so callers
// need a single test for all three.
template <class T>
T* On(std::string_view objectName) {
    engine::Engine* engine = engine::Engine::Current();
    engine::GameObject* go = engine != nullptr ? engine->FindObject(objectName) : nullptr;
    return go != nullptr ? go->Get<T>() : nullptr;
}

// The screens of the main scene as the walkthroughs drive them.
class GameTutorialScreens final : public TutorialScreens {
public:
    void TidyMainScene() override {
        if (MainSceneManager* main = MainSceneManager::mainSceneManager()) {
            main->ReturnWorldMap();
            ui::WidgetSteps::SetActive(main->goStageBlack.Get(), false);
        }
    }
    void RestartBackButtonCoroutine() override {
        if (MainSceneManager* main = MainSceneManager::mainSceneManager()) main->RestartBackButtonCoroutine();
    }
    void CheckGachaTutorialEnd() override {
        if (MainSceneManager* main = MainSceneManager::mainSceneManager()) main->CheckGachaTutorialEnd();
    }
    void LoadNaverWidget(bool isTutorial, bool isButtonPush) override {
        if (MainSceneManager* main = MainSceneManager::mainSceneManager())
            main->LoadNaverWidget(isTutorial, isButtonPush);
    }
    void UpdateNewCharacter() override {
        if (NewCtr* badges = Badges()) badges->UpdateNewCharacter();
    }
    void UpdateNewMark() override {
        if (NewCtr* badges = Badges()) badges->UpdateNewMark();
    }
    // Copies the country's rows in table order: for country 3 and rows of countries 3, 4 and 3,
    // the screen gets the first and the third. With no stage list loaded the screen still opens,
    // with an empty list.
    void OpenCitySelect(int countryId) override {
        MainSceneManager* main = MainSceneManager::mainSceneManager();
        if (main == nullptr) return;
        std::vector<r_stage_info> stages;
        if (const auto& refs = GameDataManager::Ins().RefStageInfoList)
            for (const r_stage_info& row : *refs)
                if (row._country_id() == countryId) stages.push_back(row);
        main->OpenCitySelect(stages);
    }
    // Without an atlas for the country, the base class supplies the name.
    std::string TileAtlasName(int countryId) override {
        const ui::Atlas* atlas = AtlasManager::Ins().GetTileAtlas(countryId);
        return atlas != nullptr ? atlas->Name() : TutorialScreens::TileAtlasName(countryId);
    }
    // The event carries the row's controller, not the row object. The cityStageList reader in
    // app/WorldWiring.cpp recognises a city by that same CityListItemCtr type.
    void SelectCity(engine::GameObject& cityRow) override {
        if (auto* item = cityRow.Get<CityListItemCtr>())
            EventManager::Ins().PostNotification(EVENT_TYPE::SELECT_CITY, item);
        else
            engine::LogWarning("tutorial: the first city row has no controller");
    }
    // As with the city row, the controller is what gets posted. The stageIcon reader in
    // app/WorldWiring.cpp looks for this type and also turns down an icon that has no stage info.
    void OpenReadyToPlay(engine::GameObject& stageIcon) override {
        if (auto* icon = stageIcon.Get<StageIconCtr>())
            EventManager::Ins().PostNotification(EVENT_TYPE::OPEN_READY_TO_PLAY, icon);
        else
            engine::LogWarning("tutorial: the first stage icon has no controller");
    }
    void GameReadyButtonClick(engine::GameObject& button) override {
        if (auto* ready = On<ReadyToPlayCtr>("ReadyToPlay")) ready->GameReadyButtonClick(&button);
    }
    void GameStartButtonClickForTutorial(engine::GameObject& button) override {
        if (auto* ready = On<ReadyToPlayCtr>("ReadyToPlay")) ready->GameStartButtonClickForTutorial(&button);
    }
    void SetGachaConfirmPopup(const r_gacha& row) override {
        if (auto* gacha = On<GachaCtr>("Gacha")) gacha->SetGachaConfirmPopup(row, 1);
    }
    void RunTutorialGacha(const r_gacha& row) override {
        GachaCtr* gacha = On<GachaCtr>("Gacha");
        if (gacha == nullptr) {
            engine::LogWarning("tutorial: no draw screen for the tutorial draw");
            return;
        }
        // The result comes back through a callback, and the screen may have gone by then. The
        // lambda therefore keeps a handle rather than the raw pointer and drops the result if the
        // handle is empty.
        engine::Handle<GachaCtr> handle(gacha);
        gacha->RunGacha(
            row, [handle](const r_gacha& r, const std::vector<GachaRewardList>& list, int result, int over) {
                if (GachaCtr* g = handle.Get()) g->GachaResultForTutorial(r, list, result, over);
            });
    }
    void ClickCharacterItem(engine::GameObject& row) override {
        if (auto* item = row.Get<CharacterInoItemCtr>()) item->ClickCharcterItem(row);
    }
    void CharacterLevelupButton() override {
        if (auto* info = On<CharacterInfoCtr>("CharacterInfo")) info->CharacterLevelupButton(nullptr);
    }
    // Needs both the character screen and the popup it refers to; if either is missing, no
    // character is set.
    void OpenLevelUpPopup(const p_character_info& character) override {
        if (auto* info = On<CharacterInfoCtr>("CharacterInfo"))
            if (CharacterLevelupPopupCtr* popup = info->levelUpPopupCtr.Get()) popup->CharacterSet(character);
    }
    void UpdateCharacterPanel(bool listUpdate) override {
        if (auto* info = On<CharacterInfoCtr>("CharacterInfo")) info->UpdateCharacterPanel(listUpdate);
    }
    // Changes only which slot counts as selected. Nothing is redrawn here; UpdateCharacterPanel is
    // a separate call.
    void SelectSub1Slot() override {
        if (auto* info = On<CharacterInfoCtr>("CharacterInfo"))
            info->selectSlotType = CharacterInfoCtr::SLOT_TYPE::SUB_1;
    }

private:
    // Asks the current main scene each time, so the badge calls do nothing while there is none.
    static NewCtr* Badges() {
        MainSceneManager* main = MainSceneManager::mainSceneManager();
        return main != nullptr ? main->GetNewCtr() : nullptr;
    }
};

}  // namespace

void InstallTutorialWiring(engine::Engine& engine) {
    // The effect manager gets a function, not a value, so it reads the state current at each call,
    // as the enum's number.
    EffectManager::Ins().tutorialState = [] {
        return static_cast<int>(TutorialManager::Ins().tutorialState);
    };
    InstallTutorialScreens(std::make_shared<GameTutorialScreens>());
    // Both scenes start through the same Init, which has to work out for itself where the tutorial
    // stands, since no argument says which scene called.
    MainScenePanelTable::Installed().links.startTutorial = [] { TutorialManager::Ins().Init(); };
    PlayHooks::Ins().startTutorial = [] { TutorialManager::Ins().Init(); };
    // The return to the title ends whatever tutorial ran.
    engine.AddSceneLoadedHook([](const std::string& scene) {
        // Other scenes leave the state alone, so a tutorial begun in the main scene keeps its
        // state when the play scene loads.
        if (scene == "StartScene")
            TutorialManager::Ins().tutorialState = TutorialManager::TUTORIAL_STATE::NONE;
    });
}

}  // namespace volix
