/*
 * Shows a world map landmark once its stage is cleared and handles the tap on it. The object's own
 * name is the key throughout: it is compared with the player's rows and looked up in the table of
 * landmark ids. OnCreate wires the tap, and OnStart decides the visibility once, from the rows
 * loaded by then. A tap runs as a routine that waits for the press feedback before it opens the
 * board.
 */
#include "shell/LandmarkCtr.h"

#include <array>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "shell/ShowLandmarkCtr.h"
#include "ui/WidgetSteps.h"

namespace volix {

using engine::GameObject;
using engine::Handle;

namespace {

// The landmark stages of the ten cities, in city order.
constexpr std::array<std::string_view, 10> kLandmarkIds = {
    "200110110", "200110210", "200110310", "200110410", "200110510",
    "200110610", "200110710", "200110810", "200110910", "200111010",
};
constexpr std::string_view kCityPagePrefix = "dest/city/";
// A landmark stage id begins with its city's id.
constexpr std::size_t kCityIdLength = 7;

}  // namespace

// For "200110110" the city part is "2001101", and rows of other cities are skipped before their
// stage id is compared. A matching row with no clear time does not end the search.
bool LandmarkCtr::IsCleared(std::string_view landmarkId, const std::vector<p_stage_info>& rows) {
    const std::string_view city = landmarkId.substr(0, kCityIdLength);
    for (const p_stage_info& row : rows) {
        if (std::to_string(row._city_id()) != city) continue;
        if (std::to_string(row._stage_id()) == landmarkId && row._clear_time() > 0) return true;
    }
    return false;
}

std::string LandmarkCtr::GetLandmarkUrl(std::string_view landmarkID) {
    // The table order gives the page number: "200110310" sits at index 2 and yields "dest/city/3".
    // Reordering the table would change the pages.
    for (std::size_t i = 0; i < kLandmarkIds.size(); ++i)
        if (kLandmarkIds[i] == landmarkID) return std::string(kCityPagePrefix) + std::to_string(i + 1);
    return {};
}

void LandmarkCtr::OnCreate() {
    Handle<LandmarkCtr> me(this);
    ui::WidgetSteps::AddClick(&GetGameObject(), [me](GameObject& button) {
        if (me) me->ClickShowWebView(&button);
    });
}

void LandmarkCtr::OnStart() {
    GameObject& self = GetGameObject();
    // Hidden first, so a player list that is not there leaves the landmark hidden.
    self.SetActive(false);
    const auto& rows = GameDataManager::Ins().PlayerStageInfoList;
    if (rows && IsCleared(self.Name(), *rows)) self.SetActive(true);
}

void LandmarkCtr::ClickShowWebView(GameObject* button) {
    StartRoutine(CoClickShowWebView(Handle<GameObject>(button)));
}

engine::Routine LandmarkCtr::CoClickShowWebView(Handle<GameObject> button) {
    engine::Routine feedback = EffectManager::Ins().ClickButton(button.Get(), false);
    co_await std::move(feedback);
    // The holder is optional; without one the tap still goes on to the board.
    if (GameObject* holder = webViewHolder.Get()) holder->SetLocalPosition({0, 0, 0});
    // The city page has no viewer of its own yet: the tap opens the notice board.
    const std::string cityPage = GetLandmarkUrl(GetGameObject().Name());
    ShowLandmarkCtr* board = showLandmark.Get();
    if (board == nullptr) {
        engine::LogWarning("landmark " + GetGameObject().Name() + ": no web-view popup (city page \"" +
                           cityPage + "\")");
        co_return;
    }
    board->ShowWebview(false, false);
}

}  // namespace volix
