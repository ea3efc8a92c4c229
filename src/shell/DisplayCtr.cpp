/*
 * Lets the player jump from the world map to the country list or to the stage with the highest id
 * among their rows. UpdateLatestPlayButton has to run first: it fills and sorts the stage rows
 * that OpenLatest reads later, and until then a tap on the latest button opens nothing. Both
 * buttons share one click path, which waits for the press feedback and then chooses by the
 * object's name, so renaming either object in the layout breaks its shortcut.
 */
#include "shell/DisplayCtr.h"

#include <algorithm>
#include <utility>

#include "core/EventManager.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "shell/MainSceneManager.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/WidgetSteps.h"

namespace volix {

using engine::GameObject;
using engine::Handle;

std::string DisplayCtr::LatestPlayText(std::size_t stageRows) {
    std::string digits = std::to_string(stageRows);
    // The size check also guards the unsigned subtraction: five digits would make 4 - size wrap
    // around. Counts of 10000 and up are shown in full.
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return digits + " PLAY";
}

void DisplayCtr::OnCreate() {
    GameObject& self = GetGameObject();
    countryButton_ = ui::FindObject(&self, "CountryButton");
    latestButton_ = ui::FindObject(&self, "LatestButton");
    latestLabel_ = ui::Find<ui::Label>(self, "LatestButton/Label");
    // The click closures hold a handle, not `this`, so a tap that arrives after the component is
    // gone does nothing.
    Handle<DisplayCtr> me(this);
    for (GameObject* b : {countryButton_.Get(), latestButton_.Get()})
        ui::WidgetSteps::AddClick(b, [me](GameObject& button) {
            if (me) me->ClickButton(&button);
        });
}

void DisplayCtr::UpdateLatestPlayButton() {
    stages_.clear();
    // Without a player list the rows stay empty and the label reads "0000 PLAY".
    if (auto rows = GameDataManager::Ins().PlayerStageInfoList) stages_ = *rows;
    std::stable_sort(stages_.begin(), stages_.end(), [](const p_stage_info& a, const p_stage_info& b) {
        return a._stage_id() < b._stage_id();
    });
    if (ui::Label* label = latestLabel_.Get()) label->SetText(LatestPlayText(stages_.size()));
}

void DisplayCtr::ClickButton(GameObject* button) {
    StartRoutine(CoClickButton(Handle<GameObject>(button)));
}

engine::Routine DisplayCtr::CoClickButton(Handle<GameObject> button) {
    engine::Routine feedback = EffectManager::Ins().ClickButton(button.Get(), true);
    co_await std::move(feedback);
    // The button may have been destroyed during the feedback, so it is looked up again.
    GameObject* pressed = button.Get();
    if (pressed == nullptr) co_return;
    if (pressed->Name() == "CountryButton")
        EventManager::Ins().PostNotification(EVENT_TYPE::OPEN_COUNTRY_SELECT, this);
    else if (pressed->Name() == "LatestButton")
        OpenLatest();
}

void DisplayCtr::OpenLatest() {
    if (stages_.empty()) return;
    MainSceneManager* main = MainSceneManager::mainSceneManager();
    if (main == nullptr) {
        engine::LogWarning("quick travel: no main scene to open the stage in");
        return;
    }
    // The rows are sorted by ascending id, so the last one is the highest.
    const int stageId = stages_.back()._stage_id();
    if (auto refs = GameDataManager::Ins().RefStageInfoList)
        for (const r_stage_info& ref : *refs)
            if (ref._stage_id() == stageId) {
                main->OpenReadyToPlay(ref);
                return;
            }
    engine::LogWarning("quick travel: no reference row for stage " + std::to_string(stageId));
}

}  // namespace volix
