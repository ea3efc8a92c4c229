#include "world/WorldWindows.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "ui/Prefab.h"
#include "ui/Widget.h"
#include "world/CitySelectCtr.h"
#include "world/CountrySelectCtr.h"
#include "world/PassportCtr.h"
#include "world/ReadyToPlayCtr.h"
#include "world/StageSelectCtr.h"
#include "world/WorldLinks.h"
#include "world/WorldMapCtr.h"

namespace volix {

using engine::GameObject;

bool FillWindow(GameObject& window, std::string_view prefab) {
    if (window.ChildCount() > 0) return true;
    const auto layout = ui::Prefab::Load(prefab);
    if (!layout) {
        engine::LogError("travel window " + window.Name() + ": no layout " + std::string(prefab));
        return false;
    }
    GameObject& made = ui::Instantiate(*layout, &window);
    while (made.ChildCount() > 0) made.Child(0)->SetParent(&window);
    if (const ui::Panel* panel = made.Get<ui::Panel>(); panel != nullptr && window.Get<ui::Panel>() == nullptr) {
        ui::Panel& own = window.Add<ui::Panel>();
        own.SetDepth(panel->Depth());
        own.SetAlpha(panel->Alpha());
    }
    made.SetName("(layout)");
    engine::Destroy(&made);
    return true;
}

WorldMapCtr& AttachWorldMap(GameObject& window, std::shared_ptr<WorldLinks>) {
    FillWindow(window, "PF_WorldMap");
    WorldMapCtr& ctr = window.Add<WorldMapCtr>();
    ctr.InitMarkers();
    return ctr;
}

CountrySelectCtr& AttachCountrySelect(GameObject& window, std::shared_ptr<WorldLinks> links) {
    FillWindow(window, "PF_CountrySelect");
    CountrySelectCtr& ctr = window.Add<CountrySelectCtr>();
    ctr.links = std::move(links);
    return ctr;
}

CitySelectCtr& AttachCitySelect(GameObject& window, std::shared_ptr<WorldLinks> links) {
    FillWindow(window, "PF_CitySelect");
    CitySelectCtr& ctr = window.Add<CitySelectCtr>();
    ctr.SetUp(std::move(links));
    return ctr;
}

StageSelectCtr& AttachStageSelect(GameObject& window, std::shared_ptr<WorldLinks> links) {
    FillWindow(window, "PF_StageSelect");
    StageSelectCtr& ctr = window.Add<StageSelectCtr>();
    ctr.SetUp(std::move(links));
    return ctr;
}

ReadyToPlayCtr& AttachReadyToPlay(GameObject& window, std::shared_ptr<WorldLinks> links) {
    FillWindow(window, "PF_ReadyToPlay");
    ReadyToPlayCtr& ctr = window.Add<ReadyToPlayCtr>();
    ctr.SetUp(std::move(links));
    return ctr;
}

PassportCtr& AttachPassport(GameObject& window, std::shared_ptr<WorldLinks> links) {
    FillWindow(window, "PF_Passport");
    PassportCtr& ctr = window.Add<PassportCtr>();
    ctr.SetUp(std::move(links));
    window.SetActive(false);
    return ctr;
}

TravelWindows BuildTravelWindows(GameObject& uiRoot, std::shared_ptr<WorldLinks> links) {
    TravelWindows windows;
    auto window = [&uiRoot](const char* name) -> GameObject& {
        if (GameObject* found = uiRoot.Find(name)) return *found;
        return uiRoot.AddChild(name);
    };
    windows.worldMap = &AttachWorldMap(window("WorldMap"), links);
    GameObject& black = window("StageBlack");
    if (black.Get<ui::Panel>() == nullptr) black.Add<ui::Panel>().SetDepth(15);
    black.SetActive(false);
    windows.countrySelect = &AttachCountrySelect(window("CountrySelect"), links);
    window("CountrySelect").SetActive(false);
    windows.citySelect = &AttachCitySelect(window("CitySelect"), links);
    windows.stageSelect = &AttachStageSelect(window("StageSelect"), links);
    window("StageSelect").SetActive(false);
    windows.readyToPlay = &AttachReadyToPlay(window("ReadyToPlay"), links);
    windows.passport = &AttachPassport(window("Passport"), links);
    GameObject& prevent = window("PreventTouch");
    if (prevent.Get<ui::Panel>() == nullptr) prevent.Add<ui::Panel>().SetDepth(100);
    if (ui::Panel* panel = prevent.Get<ui::Panel>()) panel->SetAlpha(0);
    return windows;
}

// --- TravelRouter ---

void TravelRouter::OnCreate() {
    EventManager& bus = EventManager::Ins();
    for (EVENT_TYPE type :
         {EVENT_TYPE::OPEN_COUNTRY_SELECT, EVENT_TYPE::CLOSE_COUNTRY_SELECT, EVENT_TYPE::SELECT_COUNTRY,
          EVENT_TYPE::CLOSE_CITY_SELECT, EVENT_TYPE::SELECT_CITY, EVENT_TYPE::CLOSE_STAGE_SELECT,
          EVENT_TYPE::OPEN_READY_TO_PLAY, EVENT_TYPE::CLOSE_READY_TO_PLAY, EVENT_TYPE::OPEN_READY_ITEM_CHARACTER,
          EVENT_TYPE::CLOSE_READY_ITEM_CHARACTER, EVENT_TYPE::OPEN_NOT_ENOUGH_CARRIER,
          EVENT_TYPE::CLOSE_NOT_ENOUGH_CARRIER, EVENT_TYPE::OPEN_PASSPORT, EVENT_TYPE::RETURN_TO_READY_TO_PLAY})
        bus.AddListener(type, OnEvent::Of(*this));
}

void TravelRouter::Push(EVENT_TYPE type) {
    if (std::find(stack.begin(), stack.end(), type) == stack.end()) stack.push_back(type);
}

void TravelRouter::Pop() {
    if (!stack.empty()) stack.pop_back();
}

void TravelRouter::Show(engine::Component* window, bool on) {
    if (window != nullptr) window->GetGameObject().SetActive(on);
}

void TravelRouter::OpenCountrySelect() {
    Show(windows.countrySelect.Get(), true);
    if (CountrySelectCtr* list = windows.countrySelect.Get()) list->OpenCountrySelect();
    Push(EVENT_TYPE::OPEN_COUNTRY_SELECT);
}

void TravelRouter::OpenCitySelect(const std::vector<r_stage_info>& rows) {
    Show(windows.countrySelect.Get(), false);
    Show(windows.citySelect.Get(), true);
    if (CitySelectCtr* cities = windows.citySelect.Get()) cities->OpenCitySelect(rows);
    Push(EVENT_TYPE::SELECT_COUNTRY);
}

void TravelRouter::OpenStageSelect(const std::vector<r_stage_info>& rows) {
    Show(windows.citySelect.Get(), false);
    Show(windows.stageSelect.Get(), true);
    if (StageSelectCtr* stages = windows.stageSelect.Get()) stages->OpenStageSelect(rows);
    Push(EVENT_TYPE::SELECT_CITY);
}

void TravelRouter::OpenReadyToPlay(const r_stage_info& stage, const p_stage_info* row) {
    Show(windows.stageSelect.Get(), true);
    Show(windows.readyToPlay.Get(), true);
    if (ReadyToPlayCtr* ready = windows.readyToPlay.Get()) ready->OpenReadyToPlay(stage, row);
    Push(EVENT_TYPE::OPEN_READY_TO_PLAY);
}

void TravelRouter::OpenPassport() {
    if (PassportCtr* passport = windows.passport.Get()) passport->Init();
}

void TravelRouter::OnEvent(EVENT_TYPE type, engine::Component* sender, const EventParams&) {
    switch (type) {
    case EVENT_TYPE::OPEN_COUNTRY_SELECT: OpenCountrySelect(); break;
    case EVENT_TYPE::CLOSE_COUNTRY_SELECT:
        Show(windows.countrySelect.Get(), false);
        Pop();
        break;
    case EVENT_TYPE::SELECT_COUNTRY:
        if (auto* marker = dynamic_cast<CountryCtr*>(sender))
            OpenCitySelect(marker->GetcountryStageInfoList());
        else if (auto* strip = dynamic_cast<DisplayCountryCtr*>(sender))
            OpenCitySelect(strip->GetcountryStageInfoList());
        break;
    case EVENT_TYPE::CLOSE_CITY_SELECT:
        Show(windows.citySelect.Get(), false);
        Pop();
        break;
    case EVENT_TYPE::SELECT_CITY:
        if (auto* city = dynamic_cast<CityListItemCtr*>(sender)) OpenStageSelect(city->GetStageList());
        break;
    case EVENT_TYPE::CLOSE_STAGE_SELECT:
        Show(windows.stageSelect.Get(), false);
        Pop();
        break;
    case EVENT_TYPE::OPEN_READY_TO_PLAY:
        if (auto* icon = dynamic_cast<StageIconCtr*>(sender); icon != nullptr && icon->GetStageInfo() != nullptr)
            OpenReadyToPlay(*icon->GetStageInfo(), icon->GetPlayerStageInfo());
        break;
    case EVENT_TYPE::RETURN_TO_READY_TO_PLAY:
        if (PassportCtr* passport = windows.passport.Get()) passport->GetGameObject().SetActive(false);
        if (ReadyToPlayCtr* ready = windows.readyToPlay.Get(); ready != nullptr && ready->links)
            if (auto target = ready->links->TargetStage()) OpenReadyToPlay(*target, nullptr);
        break;
    case EVENT_TYPE::CLOSE_READY_TO_PLAY:
        Show(windows.readyToPlay.Get(), false);
        Pop();
        break;
    case EVENT_TYPE::OPEN_READY_ITEM_CHARACTER:
    case EVENT_TYPE::OPEN_NOT_ENOUGH_CARRIER:
    case EVENT_TYPE::OPEN_PASSPORT: Push(type); break;
    case EVENT_TYPE::CLOSE_READY_ITEM_CHARACTER:
    case EVENT_TYPE::CLOSE_NOT_ENOUGH_CARRIER: Pop(); break;
    default: break;
    }
}

}  // namespace volix
