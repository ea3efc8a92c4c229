#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "core/EventManager.h"
#include "core/PlayerRows.h"
#include "core/RefStageRows.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"

namespace volix {

class WorldLinks;
class WorldMapCtr;
class CountrySelectCtr;
class CitySelectCtr;
class StageSelectCtr;
class ReadyToPlayCtr;
class PassportCtr;

// The window of that name under the UI root, made from the template of the same name when the
// root has none; null when neither is there.
engine::GameObject* PlaceWindow(engine::GameObject& uiRoot, std::string_view name);

// Each attaches its window's controller with the links and runs its set-up.
WorldMapCtr& AttachWorldMap(engine::GameObject& window, std::shared_ptr<WorldLinks> links);
CountrySelectCtr& AttachCountrySelect(engine::GameObject& window, std::shared_ptr<WorldLinks> links);
CitySelectCtr& AttachCitySelect(engine::GameObject& window, std::shared_ptr<WorldLinks> links);
StageSelectCtr& AttachStageSelect(engine::GameObject& window, std::shared_ptr<WorldLinks> links);
ReadyToPlayCtr& AttachReadyToPlay(engine::GameObject& window, std::shared_ptr<WorldLinks> links);
// The passport lies over the world map; its button ("WorldMap/PassportButton" under the root)
// opens it and posts OPEN_PASSPORT.
PassportCtr* AttachPassport(engine::GameObject& uiRoot, std::shared_ptr<WorldLinks> links);

// The six travel windows under a UI root, for scenes that have no shell (the showcase, tests):
// "WorldMap", "CountrySelect", "CitySelect", "StageSelect", "ReadyToPlay", "Passport", and the
// "StageBlack" backdrop and "PreventTouch" panel they use.
struct TravelWindows {
    engine::Handle<WorldMapCtr> worldMap;
    engine::Handle<CountrySelectCtr> countrySelect;
    engine::Handle<CitySelectCtr> citySelect;
    engine::Handle<StageSelectCtr> stageSelect;
    engine::Handle<ReadyToPlayCtr> readyToPlay;
    engine::Handle<PassportCtr> passport;
};
TravelWindows BuildTravelWindows(engine::GameObject& uiRoot, std::shared_ptr<WorldLinks> links);

// Without a shell: opens the next window on the travel events as the main scene does (the
// country's cities, the city's stages, the ready screen) and keeps the opening events in order.
class TravelRouter : public engine::Component {
public:
    TravelWindows windows;
    std::vector<EVENT_TYPE> stack;

    void OnCreate() override;
    void OnEvent(EVENT_TYPE type, engine::Component* sender, const EventParams& params);
    void OpenCountrySelect();
    void OpenCitySelect(const std::vector<r_stage_info>& rows);
    void OpenStageSelect(const std::vector<r_stage_info>& rows);
    void OpenReadyToPlay(const r_stage_info& stage, const p_stage_info* row);
    void OpenPassport();

private:
    void Push(EVENT_TYPE type);
    void Pop();
    void Show(engine::Component* window, bool on);
};

}  // namespace volix
