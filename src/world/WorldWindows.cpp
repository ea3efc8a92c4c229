/*
 * Puts the travel windows under the UI root, gives each its controller, and routes events between
 * them. BuildTravelWindows does the set-up and returns the controllers. TravelRouter then listens
 * on the event bus, shows or hides windows, and hands the chosen country, city or stage on to the
 * next one. Its stack records which steps are open, in order. The world map has to be placed
 * before the passport, whose button lives inside it.
 */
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
#include "world/WorldUi.h"

namespace volix {

using engine::GameObject;

GameObject* PlaceWindow(GameObject& uiRoot, std::string_view name) {
    // A window already under the root is reused, so a second call does not make a duplicate.
    if (GameObject* found = uiRoot.Find(name)) return found;
    GameObject* made = ui::Instantiate(name, &uiRoot);
    // The name is what Find looks for, so setting it lets later lookups reach this window.
    if (made != nullptr) made->SetName(std::string(name));
    return made;
}

// The links go unused because the map's controller has no place for them. InitMarkers runs right
// here, so the player's stage rows must be loaded before this call.
WorldMapCtr& AttachWorldMap(GameObject& window, std::shared_ptr<WorldLinks>) {
    WorldMapCtr& ctr = window.Add<WorldMapCtr>();
    ctr.InitMarkers();
    return ctr;
}

CountrySelectCtr& AttachCountrySelect(GameObject& window, std::shared_ptr<WorldLinks> links) {
    CountrySelectCtr& ctr = window.Add<CountrySelectCtr>();
    ctr.links = std::move(links);
    return ctr;
}

CitySelectCtr& AttachCitySelect(GameObject& window, std::shared_ptr<WorldLinks> links) {
    CitySelectCtr& ctr = window.Add<CitySelectCtr>();
    ctr.SetUp(std::move(links));
    return ctr;
}

StageSelectCtr& AttachStageSelect(GameObject& window, std::shared_ptr<WorldLinks> links) {
    StageSelectCtr& ctr = window.Add<StageSelectCtr>();
    ctr.SetUp(std::move(links));
    return ctr;
}

ReadyToPlayCtr& AttachReadyToPlay(GameObject& window, std::shared_ptr<WorldLinks> links) {
    ReadyToPlayCtr& ctr = window.Add<ReadyToPlayCtr>();
    ctr.SetUp(std::move(links));
    return ctr;
}

// Returns null when the window can't be made, in which case no button is bound either.
PassportCtr* AttachPassport(GameObject& uiRoot, std::shared_ptr<WorldLinks> links) {
    GameObject* window = PlaceWindow(uiRoot, "Passport");
    if (window == nullptr) return nullptr;
    PassportCtr& ctr = window->Add<PassportCtr>();
    ctr.SetUp(std::move(links));
    window->SetActive(false);
    // The tap handler may outlive the controller, so it captures a handle and tests it on each tap
    // instead of holding the reference.
    engine::Handle<PassportCtr> passport(&ctr);
    // The button is looked up by its path under the root. If the map is not there yet, Find gives
    // nothing and BindTap skips it without a word.
    world_ui::BindTap(uiRoot.Find("WorldMap/PassportButton"), [passport](GameObject& button) {
        if (!passport) return;
        // Init comes before the notification, because the router's answer to OPEN_PASSPORT only
        // records the step.
        passport->Init();
        EventManager::Ins().PostNotification(EVENT_TYPE::OPEN_PASSPORT, passport.Get());
        (void)button;
    });
    return &ctr;
}

TravelWindows BuildTravelWindows(GameObject& uiRoot, std::shared_ptr<WorldLinks> links) {
    TravelWindows windows;
    // Finds or makes a window and sets its active state. With layout false it skips the prefab and
    // only searches. Either way a missing window becomes an empty child of that name, so the
    // result is never null and the calls below can dereference it.
    auto window = [&uiRoot](const char* name, bool active, bool layout = true) -> GameObject* {
        GameObject* found = layout ? PlaceWindow(uiRoot, name) : uiRoot.Find(name);
        if (found == nullptr) found = &uiRoot.AddChild(name);
        found->SetActive(active);
        return found;
    };
    windows.worldMap = &AttachWorldMap(*window("WorldMap", true), links);
    GameObject& black = *window("StageBlack", false, false);
    // The depth is set only on a panel made here; one that already exists keeps its own.
    if (black.Get<ui::Panel>() == nullptr) black.Add<ui::Panel>().SetDepth(15);
    windows.countrySelect = &AttachCountrySelect(*window("CountrySelect", false), links);
    windows.citySelect = &AttachCitySelect(*window("CitySelect", true), links);
    windows.stageSelect = &AttachStageSelect(*window("StageSelect", false), links);
    windows.readyToPlay = &AttachReadyToPlay(*window("ReadyToPlay", false), links);
    windows.passport = AttachPassport(uiRoot, links);
    // This object stays active but fully transparent. A panel made here gets depth 900, far above
    // the 15 of StageBlack. The alpha is reset even on a panel that was already there.
    GameObject& prevent = *window("PreventTouch", true, false);
    if (prevent.Get<ui::Panel>() == nullptr) prevent.Add<ui::Panel>().SetDepth(900);
    if (ui::Panel* panel = prevent.Get<ui::Panel>()) panel->SetAlpha(0);
    return windows;
}

// --- TravelRouter ---

void TravelRouter::OnCreate() {
    // The router hears only the types listed here, so a new case in OnEvent also needs an entry in
    // this list.
    EventManager& bus = EventManager::Ins();
    for (EVENT_TYPE type :
         {EVENT_TYPE::OPEN_COUNTRY_SELECT, EVENT_TYPE::CLOSE_COUNTRY_SELECT, EVENT_TYPE::SELECT_COUNTRY,
          EVENT_TYPE::CLOSE_CITY_SELECT, EVENT_TYPE::SELECT_CITY, EVENT_TYPE::CLOSE_STAGE_SELECT,
          EVENT_TYPE::OPEN_READY_TO_PLAY, EVENT_TYPE::CLOSE_READY_TO_PLAY,
          EVENT_TYPE::OPEN_READY_ITEM_CHARACTER, EVENT_TYPE::CLOSE_READY_ITEM_CHARACTER,
          EVENT_TYPE::OPEN_NOT_ENOUGH_CARRIER, EVENT_TYPE::CLOSE_NOT_ENOUGH_CARRIER,
          EVENT_TYPE::OPEN_PASSPORT, EVENT_TYPE::RETURN_TO_READY_TO_PLAY})
        bus.AddListener(type, OnEvent::Of(*this));
}

void TravelRouter::Push(EVENT_TYPE type) {
    // A type is held at most once and keeps its first position, so opening the same step twice
    // still needs only one Pop.
    if (std::find(stack.begin(), stack.end(), type) == stack.end()) stack.push_back(type);
}

void TravelRouter::Pop() {
    // The top entry goes whatever its type, so the stack stays in step only when windows close in
    // the reverse order of opening.
    if (!stack.empty()) stack.pop_back();
}

void TravelRouter::Show(engine::Component* window, bool on) {
    // Callers pass handle.Get(), which may be null; such a window is skipped.
    if (window != nullptr) window->GetGameObject().SetActive(on);
}

void TravelRouter::OpenCountrySelect() {
    Show(windows.countrySelect.Get(), true);
    if (CountrySelectCtr* list = windows.countrySelect.Get()) list->OpenCountrySelect();
    Push(EVENT_TYPE::OPEN_COUNTRY_SELECT);
}

void TravelRouter::OpenCitySelect(const std::vector<r_stage_info>& rows) {
    // The country list is hidden but its stack entry stays. After country, city and stage the
    // stack reads OPEN_COUNTRY_SELECT, SELECT_COUNTRY, SELECT_CITY, OPEN_READY_TO_PLAY.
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
    // Coming from a stage icon the stage list is normally visible already; on
    // RETURN_TO_READY_TO_PLAY it may not be, so it is shown again behind the ready window.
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
        case EVENT_TYPE::OPEN_COUNTRY_SELECT:
            OpenCountrySelect();
            break;
        case EVENT_TYPE::CLOSE_COUNTRY_SELECT:
            Show(windows.countrySelect.Get(), false);
            Pop();
            break;
        case EVENT_TYPE::SELECT_COUNTRY:
            // Both the map's markers and the strip's items post this event, and they share no base
            // class with a stage list, so each type is tried in turn. Any other sender, or none,
            // is ignored.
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
            // The stage info is dereferenced in the call, so an icon without one must be stopped
            // here. The player's row is passed on as a pointer.
            if (auto* icon = dynamic_cast<StageIconCtr*>(sender);
                icon != nullptr && icon->GetStageInfo() != nullptr)
                OpenReadyToPlay(*icon->GetStageInfo(), icon->GetPlayerStageInfo());
            break;
        case EVENT_TYPE::RETURN_TO_READY_TO_PLAY:
            // The passport is hidden in any case, but the ready window opens only if its links
            // name a target stage. No player row is at hand here, so null is passed for it.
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
        case EVENT_TYPE::OPEN_PASSPORT:
            // These windows are not shown from here; the router only notes that they are open, so
            // that the matching close has an entry to pop.
            Push(type);
            break;
        case EVENT_TYPE::CLOSE_READY_ITEM_CHARACTER:
        case EVENT_TYPE::CLOSE_NOT_ENOUGH_CARRIER:
            Pop();
            break;
        default:
            break;
    }
}

}  // namespace volix
