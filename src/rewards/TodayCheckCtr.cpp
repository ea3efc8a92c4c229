/*
 * Runs a daily check-in board: it builds one cell per attendance row, decides from the server's
 * time and a stored preference whether today's reward is due, then pays it and plays the stamp.
 * Init is the opening that can claim, while OpenPopup only shows the board. FillBoard must run
 * before the claim and the animation, because it sets popupReward and todayRewardStampEffect,
 * which both of those paths use. The claim and the animation run as separate routines and meet
 * through paymentFailed_. Close reads openedByInit_ to decide whether the attendance event's check
 * comes next.
 */
#include "rewards/TodayCheckCtr.h"

#include <algorithm>

#include "core/EventManager.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "rewards/AttendanceEventCtr.h"
#include "rewards/DailyRules.h"
#include "rewards/RewardSave.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "services/SoundManager.h"
#include "ui/Color.h"
#include "ui/Controls.h"
#include "ui/Curve.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/Prefab.h"
#include "ui/Sprite.h"
#include "ui/TweenScale.h"
#include "ui/Tweens.h"
#include "ui/Widget.h"

namespace volix {

using engine::GameObject;
using engine::Handle;

namespace {

void Post(EVENT_TYPE type, engine::Component* sender) {
    EventManager::Ins().PostNotification(type, sender);
}

}  // namespace

void TodayCheckCtr::OnCreate() {
    // The board works on its own copy of the reference rows. With no list loaded the copy stays
    // empty and no cells are built.
    if (const auto& rows = GameDataManager::Ins().RefAttendanceList) refAttendanceList = *rows;
    GameObject& self = GetGameObject();
    panel = ui::Find<GameObject>(&self, "Panel");
    grid = ui::Find<ui::Grid>(&self, "Panel/RewardGrid");
    closeButton = ui::Find<GameObject>(&self, "Panel/CloseButton");
    if (ui::Grid* g = grid.Get()) {
        for (size_t i = 0; i < refAttendanceList.size(); ++i) {
            GameObject* go = ui::Instantiate("PF_DayReward", &g->GetGameObject());
            // A cell that cannot be made ends the loop, so there may be fewer cells than rows.
            // FillBoard therefore checks both sizes.
            if (go == nullptr) break;
            go->SetLayer(GetEngine().NameToLayer("GUI"));
            TodayCell cell;
            cell.goCell = go;
            cell.RewardIcon = ui::Find<ui::Sprite>(go, "RewardIcon");
            cell.RewardNum = ui::Find<ui::Label>(go, "RewardNum");
            cell.DayCount = ui::Find<ui::Label>(go, "Label");
            cell.goNewReward = ui::Find<GameObject>(go, "NewReward");
            cell.goComplete = ui::Find<GameObject>(go, "Complete");
            goTodayRewardList.push_back(std::move(cell));
        }
    }
    // The click callback goes through a handle rather than this, so a click after the board is
    // gone does nothing.
    Handle<TodayCheckCtr> handle(this);
    BindClick(closeButton.Get(), [handle](GameObject& b) {
        if (handle) handle->ClickCloseButton(&b);
    });
    // The board starts hidden; Init and OpenPopup are what activate it.
    self.SetActive(false);
    SetWindowAlpha(1);
}

void TodayCheckCtr::SetWindowAlpha(float alpha) {
    if (ui::Panel* p = GetGameObject().Get<ui::Panel>()) p->SetAlpha(alpha);
}

void TodayCheckCtr::SetCloseCollider(bool on) {
    if (GameObject* c = closeButton.Get())
        if (ui::BoxCollider* collider = c->Get<ui::BoxCollider>()) collider->SetEnabled(on);
}

// The object is active but fully transparent while CoInit waits for the server, so no unfilled
// board is seen. CoInit then either raises alpha to 1 or deactivates the object.
void TodayCheckCtr::Init() {
    GetGameObject().SetActive(true);
    SetWindowAlpha(0);
    openedByInit_ = true;
    StartRoutine(CoInit());
}

// Server time is awaited first because the daily decision is made from it, then the player's
// check-in row. The row must be in memory before the decision is written into its flag.
engine::Routine TodayCheckCtr::CoInit() {
    GameDataManager& data = GameDataManager::Ins();
    engine::Routine time = data.CoGetServerTime();
    co_await std::move(time);
    // PlayerTodayCheck may still hold a row from an earlier load, so a non-null pointer alone does
    // not prove that this load worked. The flag lives in the coroutine frame, which outlasts the
    // awaited load.
    bool read = false;
    engine::Routine load = data.CoGet_Player_Today_Check([&read] { read = true; });
    co_await std::move(load);
    if (!read || !data.PlayerTodayCheck) {
        engine::LogWarning("check-in: the check-in row could not be read");
        // Giving up here leaves the stored preference untouched, so the next Init decides the day
        // afresh.
        GetGameObject().SetActive(false);
        co_return;
    }
    engine::Preferences& prefs = GetEngine().GetPreferences();
    const DateTime server = data.serverTime;
    const DailyDecision decision = DecideDaily(server, prefs.GetString(kCheckInPreference));
    // Store and Due both lead to a claim; any other decision only shows the board. The flag on the
    // row runs the other way round: 0 while the reward is due, 1 when it is not.
    const bool due = decision == DailyDecision::Store || decision == DailyDecision::Due;
    const std::string next = NextDailyTime(server, 0).ToString();
    data.PlayerTodayCheck->_isdaycheck(due ? 0 : 1);
    // This copy is taken before the claim changes the shared row, so the board and the day count
    // passed to CoGetReward both describe the state before today's payment.
    playerTodayCheck = *data.PlayerTodayCheck;
    // Only NotYet writes the next time here. When a claim is due, CoGetReward writes it after the
    // save, so the day is not marked as used beforehand.
    if (decision == DailyDecision::NotYet) prefs.SetString(kCheckInPreference, next);
    Post(EVENT_TYPE::OPEN_TODAY_CHECK, this);
    GetGameObject().SetActive(true);
    SetWindowAlpha(1);
    if (!due) {
        FillBoard(playerTodayCheck, false);
        if (ui::Grid* g = grid.Get()) g->Reposition();
        if (GameObject* p = panel.Get()) ui::ScaleFromTo(*p, {0.7f, 0.7f, 1}, {1, 1, 1}, 0.3f);
        isEffectEnd = true;
        co_return;
    }
    // Filling comes before both routines start: it picks today's reward for the claim and the
    // popup, and finds the tween that the stamp animation plays.
    FillBoard(playerTodayCheck, true);
    if (ui::Grid* g = grid.Get()) g->Reposition();
    StartRoutine(CoGetReward(playerTodayCheck._accumulate_days()));
    StartRoutine(PopUpEffect());
}

// reward_day is taken as the accumulated count from before the claim, since CoGetReward writes it
// into the row before planning.
void TodayCheckCtr::GetReward(int reward_day) {
    StartRoutine(CoGetReward(reward_day));
}

// Applies the claim in memory, announces it, then saves. If the save fails, the check-in row goes
// back to its earlier copy and listeners are told again. Without a player record or a check-in row
// it ends without doing anything.
engine::Routine TodayCheckCtr::CoGetReward(int previous) {
    GameDataManager& data = GameDataManager::Ins();
    if (!data.PlayerInfo || !data.PlayerTodayCheck) co_return;
    // Copied before the day count is written and the claim is planned, so a failed save can
    // restore the row as it was.
    const p_today_check before = *data.PlayerTodayCheck;
    data.PlayerTodayCheck->_accumulate_days(previous);
    ClaimScript claim = PlanCheckIn(refAttendanceList, *data.PlayerTodayCheck, *data.PlayerInfo, popupReward);
    Post(EVENT_TYPE::UPDATE_USER_INFO, this);
    paymentFailed_ = false;
    const std::string next = NextDailyTime(data.serverTime, 0).ToString();
    // The save callbacks may run after the board is gone. Restoring the row needs only
    // GameDataManager, so it happens either way; only paymentFailed_ depends on the handle.
    Handle<TodayCheckCtr> handle(this);
    engine::Routine save = SaveClaim(
        std::move(claim),
        [next] {
            // Stored once paid: a failed save leaves the day due.
            if (engine::Engine* e = engine::Engine::Current())
                e->GetPreferences().SetString(kCheckInPreference, next);
        },
        [handle, before] {
            GameDataManager& d = GameDataManager::Ins();
            if (d.PlayerTodayCheck) *d.PlayerTodayCheck = before;
            EventManager::Ins().PostNotification(EVENT_TYPE::UPDATE_USER_INFO, handle.Get());
            if (handle) handle->paymentFailed_ = true;
        });
    co_await std::move(save);
}

// Plays the opening and the stamp with both ways out blocked: isEffectEnd stops the back button
// and the disabled collider stops the close button. Both are released before the reward popup is
// asked for.
engine::Routine TodayCheckCtr::PopUpEffect() {
    isEffectEnd = false;
    SetCloseCollider(false);
    engine::Routine squash = SquashIn(panel);
    co_await std::move(squash);
    engine::Routine stamp = StampToday(todayRewardStampEffect);
    co_await std::move(stamp);
    isEffectEnd = true;
    SetCloseCollider(true);
    // If the claim has failed by the time the animation ends, no popup announces the reward.
    if (paymentFailed_) co_return;
    Handle<TodayCheckCtr> handle(this);
    AskRewardPopup(Message::Ins().POPUP_TITLE_GET_REWARD, Message::Ins().TODAY_REWARED, popupReward,
                   [handle] {
                       if (handle) handle->ClickConfirmButton();
                   });
}

void TodayCheckCtr::ClickConfirmButton() {
    Post(EVENT_TYPE::UPDATE_USER_INFO, this);
    LinksOr(links).UpdateNewMailBox();
}

// Cells before position t are shown as completed, the cell at t as today's, and later ones greyed.
// With t = 3, cells 0 to 2 are completed, cell 3 is today's, and cells from 4 on are tinted to
// 200. beforeClaim affects the position and whether today's completed mark is already visible.
void TodayCheckCtr::FillBoard(const p_today_check& row, bool beforeClaim) {
    const int acc = row._accumulate_days();
    const int t = CheckInTodayPosition(acc, beforeClaim);
    // Cleared first so that, when no cell matches t, the stamp of an earlier fill is not kept.
    todayRewardStampEffect = Handle<ui::TweenScale>();
    for (size_t k = 0; k < goTodayRewardList.size() && k < refAttendanceList.size(); ++k) {
        TodayCell& cell = goTodayRewardList[k];
        const r_attendance& ref = refAttendanceList[k];
        const int pos = static_cast<int>(k);
        // Cells are reused from one fill to the next, so the markers and tints of the last fill
        // are reset before the position is judged.
        if (GameObject* g = cell.goNewReward.Get()) g->SetActive(false);
        if (GameObject* g = cell.goComplete.Get()) g->SetActive(false);
        ui::Sprite* bg = cell.goCell ? cell.goCell->Get<ui::Sprite>() : nullptr;
        ui::Sprite* icon = cell.RewardIcon.Get();
        if (icon) {
            icon->SetAtlas(itemAtlas);
            icon->SetColor(ui::Color::White());
        }
        if (bg) bg->SetColor(ui::Color::White());
        ui::Label* dayLabel = cell.DayCount.Get();
        if (dayLabel) dayLabel->SetOutline(ui::Color::Bytes(255, 246, 208, 255), 2);
        const std::string day = std::to_string(ref._reward_day());
        if (pos < t) {
            if (bg) bg->SetSpriteName("check_panel_b");
            if (dayLabel) {
                dayLabel->SetOutline(ui::Color::Bytes(255, 251, 229, 255), 2);
                dayLabel->SetText("[8e7443]" + day + " Day");
            }
            if (GameObject* g = cell.goComplete.Get()) g->SetActive(true);
        } else if (pos == t) {
            if (bg) bg->SetSpriteName("check_panel");
            if (GameObject* g = cell.goNewReward.Get()) g->SetActive(true);
            if (GameObject* g = cell.goComplete.Get()) {
                // Before the claim the mark stays hidden, but its tween is still recorded below so
                // PopUpEffect can stamp it.
                if (!beforeClaim) g->SetActive(true);
                todayRewardStampEffect = Handle<ui::TweenScale>(g->Get<ui::TweenScale>());
            }
            popupReward = popup_reward(ref._reward_id(), ref._reward_amount());
            if (dayLabel) dayLabel->SetText("[bb593b]" + day + " Day");
        } else {
            if (bg) {
                bg->SetSpriteName("check_panel");
                bg->SetColor(ui::Color::Bytes(200, 200, 200, 255));
            }
            if (icon) icon->SetColor(ui::Color::Bytes(200, 200, 200, 255));
            if (dayLabel) dayLabel->SetText("[bb593b]" + day + " Day");
        }
        if (icon) {
            // The sprite name is the reward id in decimal: id 12 looks for a sprite named "12" in
            // itemAtlas.
            icon->SetSpriteName(std::to_string(ref._reward_id()));
            icon->MakePixelPerfect();
            icon->GetGameObject().SetLocalScale({0.7f, 0.7f, 1});
        }
        if (ui::Label* l = cell.RewardNum.Get()) l->SetText(std::to_string(ref._reward_amount()));
    }
}

// Shows the board without claiming, with today's cell drawn as already taken. Filling and showing
// wait for the row to arrive, and nothing is shown if the board or the row is gone by then.
// Clearing openedByInit_ keeps Close from going on to the attendance event.
void TodayCheckCtr::OpenPopup() {
    openedByInit_ = false;
    Handle<TodayCheckCtr> handle(this);
    GameDataManager::Ins().Get_Player_Today_Check([handle] {
        if (!handle || !GameDataManager::Ins().PlayerTodayCheck) return;
        handle->playerTodayCheck = *GameDataManager::Ins().PlayerTodayCheck;
        handle->FillBoard(handle->playerTodayCheck, false);
        if (ui::Grid* g = handle->grid.Get()) g->Reposition();
        Post(EVENT_TYPE::OPEN_TODAY_CHECK, handle.Get());
        handle->GetGameObject().SetActive(true);
        handle->SetWindowAlpha(1);
        if (GameObject* p = handle->panel.Get()) ui::ScaleFromTo(*p, {0.7f, 0.7f, 1}, {1, 1, 1}, 0.3f);
        handle->isEffectEnd = true;
    });
}

void TodayCheckCtr::BackButtonReward() {
    if (isEffectEnd) Close();
}

void TodayCheckCtr::ClickCloseButton(GameObject* button) {
    StartRoutine(CoClose(Handle<GameObject>(button)));
}

engine::Routine TodayCheckCtr::CoClose(Handle<GameObject> button) {
    engine::Routine press = EffectManager::Ins().ClickButton(button.Get(), false);
    // The button can disappear during the press effect, so its handle is tested again before its
    // name is read.
    co_await std::move(press);
    if (button && button->Name() == "CloseButton") Close();
}

// Announces the close without deactivating the object itself. The flag is cleared before the
// attendance check, so a second close does not start that check again.
void TodayCheckCtr::Close() {
    Post(EVENT_TYPE::CLOSE_TODAY_CHECK, this);
    if (!openedByInit_) return;
    openedByInit_ = false;
    // The day's attendance claim follows the check-in, while the event runs.
    if (AttendanceEventCtr* attendance = LinksOr(links).AttendanceEvent())
        if (attendance->EventRunsAt(GameDataManager::Ins().serverTime)) attendance->Check();
}

}  // namespace volix
