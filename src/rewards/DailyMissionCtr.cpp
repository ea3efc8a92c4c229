/*
 * Runs the daily mission window: it checks for the daily reset, draws progress and saves claims.
 * The first reference mission drives the bar and button at the top, and the others each get a cell
 * in the list. Init starts Effect, which waits for the opening tween and the reset check before
 * InitMissionBox draws from the shared progress rows. A claim goes through the same redraw. The
 * shared rule is that a button's index in goRewardButton equals its mission's index in
 * refMissionList, which is how a click finds its mission.
 */
#include "rewards/DailyMissionCtr.h"

#include <algorithm>

#include "core/Message.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "rewards/DailyRules.h"
#include "rewards/RewardSave.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "ui/Color.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/Prefab.h"
#include "ui/ScrollView.h"
#include "ui/Sprite.h"
#include "ui/Tweens.h"
#include "ui/Widget.h"
#include "ui/WidgetSteps.h"

namespace volix {

using engine::GameObject;
using engine::Handle;

namespace {

using ui::WidgetSteps::BindClick;
using ui::WidgetSteps::SetActive;
using ui::WidgetSteps::SetCollider;

void SetWindowAlpha(GameObject& window, float alpha) {
    if (ui::Panel* p = window.Get<ui::Panel>()) p->SetAlpha(alpha);
}

// Returns null for a reward without an icon here; FillCell then leaves the cell's icon as it is.
const char* RewardIconSprite(int rewardId) {
    switch (rewardId) {
        case kGoldItem:
            return "icon_gold";
        case kStarItem:
            return "star_reward";
        case kGemItem:
            return "icon_ruby";
        default:
            return nullptr;
    }
}

}  // namespace

void DailyMissionCtr::OnCreate() {
    GameObject& self = GetGameObject();
    // Copied once at creation, because the number of cells is fixed from it; a list loaded later
    // is not picked up.
    if (const auto& refs = GameDataManager::Ins().RefMissionList) refMissionList = *refs;
    dailyBar = ui::Find<ui::Sprite>(&self, "Panel/DailyTip/DailyProgress/Bar");
    dailyProgressText = ui::Find<ui::Label>(&self, "Panel/DailyTip/ProgressText");
    dailyRewardButton = ui::Find<GameObject>(&self, "Panel/DailyTip/DailyProgress/RewardBG");
    dailyComplete = ui::Find<GameObject>(&self, "Panel/DailyTip/Complete");
    dailyCanReward = ui::Find<GameObject>(&self, "Panel/DailyTip/DailyProgress/RewardBG/CanReward");
    dailyShine = ui::Find<GameObject>(&self, "Panel/DailyTip/DailyProgress/RewardBG/ShineEff");
    panel = ui::Find<GameObject>(&self, "Panel");
    scrollView = ui::Find<ui::ScrollView>(&self, "Panel/ScrollView");
    grid = ui::Find<ui::Grid>(&self, "Panel/ScrollView/MissionGrid");
    closeButton = ui::Find<GameObject>(&self, "Panel/CloseButton");
    // OrderList renames the cells so that alphabetical order is the display order; any other
    // sorting would ignore those names.
    if (ui::Grid* g = grid.Get()) g->sorting = ui::Sorting::Alphabetic;
    Handle<DailyMissionCtr> handle(this);
    BindClick(closeButton.Get(), [handle](GameObject& b) {
        if (handle) handle->ClickCloseButton(&b);
    });
    if (ui::Grid* g = grid.Get()) {
        // Starts at 1 because mission 0 belongs to the bar at the top, not to the list.
        for (size_t i = 1; i < refMissionList.size(); ++i) {
            GameObject* go = ui::Instantiate("PF_MissionCell", &g->GetGameObject());
            // Stops instead of skipping, since cell k has to stand for mission k + 1; a gap would
            // shift every later cell to the wrong mission.
            if (go == nullptr) break;
            go->SetLayer(GetEngine().NameToLayer("GUI"));
            DailyCell cell;
            cell.goCell = go;
            cell.missionText = ui::Find<ui::Label>(go, "InfoText");
            cell.progressText = ui::Find<ui::Label>(go, "MissionProgress/ProgressText");
            cell.conditionText = ui::Find<ui::Label>(go, "MissionProgress/ConditionText");
            cell.progressBarBG = ui::Find<ui::Sprite>(go, "MissionProgress");
            cell.progressBar = ui::Find<ui::Sprite>(go, "MissionProgress/Bar");
            cell.goRewardIcon = ui::Find<ui::Sprite>(go, "RewardIcon");
            cell.rewardNum = ui::Find<ui::Label>(go, "RewardIcon/RewardNum");
            cell.goComplete = ui::Find<GameObject>(go, "Complete");
            cell.goCanReward = ui::Find<GameObject>(go, "CanReward");
            cell.iMission_id = refMissionList[i]._mission_id();
            goDailyMissionList.push_back(std::move(cell));
        }
    }
}

// The window registers its listener and then hides itself until it is opened.
void DailyMissionCtr::OnStart() {
    EventManager::Ins().AddListener(EVENT_TYPE::CLOSE_MISSION, OnEvent::Of(*this));
    GetGameObject().SetActive(false);
}

void DailyMissionCtr::OnEvent(EVENT_TYPE, engine::Component*, const EventParams&) {}

void DailyMissionCtr::Init() {
    StartRoutine(Effect());
}

// Opens the window in a fixed order: tween, reset check, scroll position, contents. Drawing comes
// last so that it shows the rows as the reset check left them.
engine::Routine DailyMissionCtr::Effect() {
    GameDataManager& data = GameDataManager::Ins();
    if (data.PlayerNewCheck) data.PlayerNewCheck->_mission_new(0);
    if (GameObject* p = panel.Get()) {
        // The tween ends at the panel's own scale, so a panel that is not at 1 keeps its size.
        const engine::Vector3 own = p->LocalScale();
        ui::ScaleFromTo(*p, {0.7f, 0.7f, 1}, own, 0.3f);
    }
    // As long as the tween above, so the reset work starts once the panel has reached its full
    // size.
    co_await engine::Seconds(0.3);
    engine::Routine check = CoDailyMissionInit();
    co_await std::move(check);
    if (ui::ScrollView* view = scrollView.Get()) view->ResetPosition();
    InitMissionBox();
}

// Compares the server time with the stored reset time and acts on the decision: Wait does nothing,
// Store only remembers the next reset, NotYet only clears the new-mission mark, and what remains
// resets the progress rows. Effect draws the missions afterwards in all four cases.
engine::Routine DailyMissionCtr::CoDailyMissionInit() {
    GameDataManager& data = GameDataManager::Ins();
    engine::Preferences& prefs = GetEngine().GetPreferences();
    const DateTime server = data.serverTime;
    const DailyDecision decision = DecideDaily(server, prefs.GetString(kResetPreference));
    if (decision == DailyDecision::Wait) {
        // Without the server's time nothing can be due, and a device date must not stand in.
        engine::LogInfo("daily missions: no server time yet; reset check skipped");
        co_return;
    }
    // Worked out from the server time read at the start, so the wait for the save can't move it.
    const std::string next = NextDailyTime(server, kResetHour).ToString();
    if (decision == DailyDecision::Store) {
        prefs.SetString(kResetPreference, next);
        co_return;
    }
    ClaimScript script;
    if (decision == DailyDecision::NotYet) {
        script.script = "UPDATE p_newcheck SET mission_new = 0;\n";
        engine::Routine save = SaveClaim(std::move(script), nullptr, nullptr);
        co_await std::move(save);
        co_return;
    }
    // MissionResetScript needs a list, so a player without one gets an empty list first.
    if (!data.PlayerMissionProgressList) data.PlayerMissionProgressList = NewRowList<p_mission_progress>();
    script = MissionResetScript(*data.PlayerMissionProgressList);
    // With no rows to reset there is still a statement to save, so the success callback below can
    // store the next reset time.
    if (script.script.empty()) script.script = "UPDATE p_newcheck SET mission_new = 0;\n";
    Handle<DailyMissionCtr> handle(this);
    // The next reset is stored only once the reset is saved, so a failed save resets again.
    engine::Routine save = SaveClaim(
        std::move(script),
        [next] {
            // Looks the engine up again and holds its own copy of `next`, so it does not depend on
            // this window still existing when the save ends.
            if (engine::Engine* e = engine::Engine::Current())
                e->GetPreferences().SetString(kResetPreference, next);
        },
        nullptr);
    co_await std::move(save);
}

// Draws the top bar and puts its button in one of three states: claimed, not yet reached, or
// claimable. A missing progress row counts as 0 and not reached.
void DailyMissionCtr::FillDaily() {
    GameDataManager& data = GameDataManager::Ins();
    const r_mission* ref = refMissionList.empty() ? nullptr : &refMissionList[0];
    const p_mission_progress* row = nullptr;
    if (ref && data.PlayerMissionProgressList)
        row = ProgressOf(std::span<const p_mission_progress>(*data.PlayerMissionProgressList),
                         ref->_mission_id());
    const int c = row ? row->_current_amount() : 0;
    if (ui::Label* l = dailyProgressText.Get()) l->SetText("[ffe400]" + std::to_string(c));
    // The bar is full at 5, so a count of 3 fills 0.6 of it. Whether the reward can be claimed is
    // decided below from the row's own condition amount.
    if (ui::Sprite* bar = dailyBar.Get()) bar->SetFillAmount(static_cast<float>(c) / 5.0f);
    SetActive(dailyComplete, false);
    SetActive(dailyCanReward, false);
    SetActive(dailyShine, false);
    GameObject* button = dailyRewardButton.Get();
    // Starts without a click handler, so only the claimable case below ends up with one, however
    // often this is redrawn.
    BindClick(button, nullptr);
    // Tested before the amount, because a claimed row may still meet its condition and would
    // otherwise look claimable again.
    if (row && row->_isRewarded() != 0) {
        SetActive(dailyComplete, true);
        SetCollider(button, false);
    } else if (row == nullptr || c < row->_condition_amount()) {
        SetCollider(button, false);
    } else {
        SetActive(dailyCanReward, true);
        SetActive(dailyShine, true);
        SetCollider(button, true);
        Handle<DailyMissionCtr> handle(this);
        BindClick(button, [handle](GameObject& b) {
            if (handle) handle->ClickRewardButton(&b);
        });
    }
}

// Redraws a cell from scratch. The common look is set first and the state then changes parts of
// it, so a cell that turns from claimable to claimed keeps nothing of its old state.
void DailyMissionCtr::FillCell(DailyCell& cell, const r_mission& ref) {
    GameDataManager& data = GameDataManager::Ins();
    const p_mission_progress* row = nullptr;
    if (data.PlayerMissionProgressList)
        row = ProgressOf(std::span<const p_mission_progress>(*data.PlayerMissionProgressList),
                         ref._mission_id());
    const int c = row ? row->_current_amount() : 0;
    const int n = ref._condition_amount();
    if (ui::Label* l = cell.missionText.Get()) l->SetText("[a55c24]" + ref._mission_text());
    if (ui::Label* l = cell.progressText.Get()) {
        l->SetText("[ffe400]" + std::to_string(c));
        l->SetOutline(ui::Color::Bytes(72, 59, 36, 255), 2);
    }
    if (ui::Label* l = cell.conditionText.Get()) l->SetText("[ffffff]/ " + std::to_string(n));
    if (ui::Sprite* bar = cell.progressBar.Get()) {
        bar->SetSpriteName("quest_gauge");
        // A condition of 0 gives an empty bar and avoids the division; progress beyond the goal is
        // held at full, so 7 of 5 gives 1.
        bar->SetFillAmount(n > 0 ? std::clamp(static_cast<float>(c) / static_cast<float>(n), 0.f, 1.f) : 0.f);
    }
    if (ui::Sprite* bg = cell.progressBarBG.Get()) bg->SetSpriteName("quest_gauge_bar");
    if (ui::Sprite* icon = cell.goRewardIcon.Get()) {
        if (const char* sprite = RewardIconSprite(ref._reward_id())) {
            icon->SetSpriteName(sprite);
            icon->MakePixelPerfect();
        }
    }
    if (ui::Label* l = cell.rewardNum.Get()) l->SetText(std::to_string(ref._reward_amount()));
    GameObject* go = cell.goCell.Get();
    BindClick(go, nullptr);
    SetActive(cell.goComplete, false);
    SetActive(cell.goCanReward, false);
    // Added even when the cell's object is gone, because leaving it out would shift the index of
    // each button after it.
    goRewardButton.push_back(cell.goCell);
    ui::Sprite* own = go ? go->Get<ui::Sprite>() : nullptr;
    // State 2 is claimed, 1 is still in progress, and anything else is claimable. OrderList uses
    // the same value for sorting.
    cell.iRewardPos = MissionCellState(row);
    if (cell.iRewardPos == 2) {
        if (own) own->SetSpriteName("quest_list_panel");
        SetActive(cell.goComplete, true);
        if (ui::Label* l = cell.progressText.Get()) {
            l->SetText("[ffffff]" + std::to_string(c));
            l->SetOutline(ui::Color::Bytes(109, 92, 64, 255), 2);
        }
        if (ui::Sprite* bar = cell.progressBar.Get()) bar->SetSpriteName("quest_gauge_b");
        SetCollider(go, false);
    } else if (cell.iRewardPos == 1) {
        if (own) own->SetSpriteName("quest_list_panel");
        SetCollider(go, false);
    } else {
        if (own) own->SetSpriteName("quest_list_panel2");
        if (ui::Sprite* bg = cell.progressBarBG.Get()) bg->SetSpriteName("quest_gauge_bar_b");
        SetActive(cell.goCanReward, true);
        if (ui::Label* l = cell.missionText.Get()) l->SetText("[be4d3a]" + ref._mission_text());
        // The cell needs a collider to take clicks, so one is added if the prefab has none; later
        // redraws find it and add no second.
        if (go && go->Get<ui::BoxCollider>() == nullptr) go->Add<ui::BoxCollider>();
        SetCollider(go, true);
        Handle<DailyMissionCtr> handle(this);
        BindClick(go, [handle](GameObject& b) {
            if (handle) handle->ClickRewardButton(&b);
        });
    }
}

// Rebuilds goRewardButton together with the drawing. The daily button goes in first and the cells
// follow in order, so cell 2 lands at index 3, matching refMissionList[3]. Changing this order
// would make clicks claim the wrong mission.
void DailyMissionCtr::InitMissionBox() {
    goRewardButton.clear();
    goRewardButton.push_back(dailyRewardButton);
    FillDaily();
    for (size_t k = 0; k < goDailyMissionList.size() && k + 1 < refMissionList.size(); ++k)
        FillCell(goDailyMissionList[k], refMissionList[k + 1]);
    OrderList();
}

// Sorts by name: each cell's name is built from its state and mission id, and the grid then lays
// them out alphabetically. The names have to be set before Reposition.
void DailyMissionCtr::OrderList() {
    for (DailyCell& cell : goDailyMissionList)
        if (GameObject* go = cell.goCell.Get())
            go->SetName(MissionCellName(cell.iRewardPos, cell.iMission_id));
    if (ui::Grid* g = grid.Get()) g->Reposition();
    SetWindowAlpha(GetGameObject(), 1);
}

// Finds the mission by the button's position in goRewardButton, plans the claim and saves it. An
// unknown button, missing player data or a claim that can't be planned ends it with nothing saved,
// though the press effect still plays.
void DailyMissionCtr::ClickRewardButton(GameObject* button) {
    StartRoutine(EffectManager::Ins().ClickButton(button, false));
    const auto it = std::find_if(goRewardButton.begin(), goRewardButton.end(),
                                 [button](const Handle<GameObject>& h) { return h.Get() == button; });
    if (it == goRewardButton.end()) return;
    const size_t i = static_cast<size_t>(it - goRewardButton.begin());
    if (i >= refMissionList.size()) return;
    // A copy, as is the index: InitMissionBox below empties and refills goRewardButton, after
    // which `it` is no longer valid.
    const r_mission ref = refMissionList[i];
    GameDataManager& data = GameDataManager::Ins();
    if (!data.PlayerInfo || !data.PlayerMissionProgressList) return;
    std::optional<ClaimScript> claim =
        PlanMissionClaim(ref, LocalNow(), *data.PlayerInfo, *data.PlayerMissionProgressList);
    if (!claim) return;
    // Redraws at once instead of waiting for the save; both callbacks redraw again from the rows
    // as they stand by then.
    InitMissionBox();
    Handle<DailyMissionCtr> handle(this);
    const popup_reward reward(ref._reward_id(), ref._reward_amount());
    StartRoutine(SaveClaim(
        std::move(*claim),
        [handle, reward] {
            // Posted before the handle is checked, so other listeners refresh even if this window
            // is gone. The redraw and the popup need the window and come after the check.
            EventManager::Ins().PostNotification(EVENT_TYPE::LOADING_MAILBOX_NEW, handle.Get());
            EventManager::Ins().PostNotification(EVENT_TYPE::UPDATE_USER_INFO, handle.Get());
            if (!handle) return;
            handle->InitMissionBox();
            AskRewardPopup(Message::Ins().POPUP_TITLE_GET_REWARD, Message::Ins().MISSION_REWARED, reward,
                           nullptr);
        },
        [handle] {
            // No popup after a failed save, just a redraw.
            if (handle) handle->InitMissionBox();
        }));
}

void DailyMissionCtr::ClickCloseButton(GameObject* button) {
    StartRoutine(CoClose(Handle<GameObject>(button)));
}

// Returns PressThenClose's routine, which is given CLOSE_MISSION as the event to post and Handles
// to both objects, since either may disappear while it runs.
engine::Routine DailyMissionCtr::CoClose(Handle<GameObject> button) {
    return PressThenClose(button, EVENT_TYPE::CLOSE_MISSION, Handle<engine::Component>(this));
}

}  // namespace volix
