/*
 * Shows the attendance board and plays the day's claim on it. Check fetches the player's row and,
 * if today is still open, announces the board, opens it if nothing else has, sends the claim and
 * starts the stamp animation. Init copies the reference rows and fills the slots through CoInit
 * and SetEventData, which also records today's slot, stamp and reward. CoStamp and RewardPopupOpen
 * depend on those records, so a fill has to come before them. While the animation runs,
 * isEffectEnd holds back the back button.
 */
#include "rewards/AttendanceEventCtr.h"

#include <algorithm>

#include "core/EventManager.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "rewards/DailyRules.h"
#include "rewards/RewardSave.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "services/PopUpManager.h"
#include "services/SoundManager.h"
#include "ui/Controls.h"
#include "ui/Curve.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Sprite.h"
#include "ui/TweenScale.h"
#include "ui/Tweens.h"

namespace volix {

using engine::GameObject;
using engine::Handle;

namespace {

// The order matters: entry k shows row k of refEventAttendance. The last entry lies outside the
// grid and is treated apart throughout, with a name in place of an amount.
constexpr const char* kSlotPaths[AttendanceEventCtr::kSlots] = {"Panel/EventPanel/RewardGrid/Reward_1",
                                                                "Panel/EventPanel/RewardGrid/Reward_2",
                                                                "Panel/EventPanel/RewardGrid/Reward_3",
                                                                "Panel/EventPanel/RewardGrid/Reward_5",
                                                                "Panel/EventPanel/RewardGrid/Reward_7",
                                                                "Panel/EventPanel/RewardGrid/Reward_10",
                                                                "Panel/EventPanel/Reward_14"};

constexpr int kPremiumTicket = 4110202;

void Post(EVENT_TYPE type, engine::Component* sender) {
    EventManager::Ins().PostNotification(type, sender);
}

// Falls back to the "Character" atlas when no hook is installed.
std::string CharacterAtlas(int characterId) {
    const auto& hook = PopUpManager::Instance().hooks.characterAtlas;
    return hook ? hook(characterId) : std::string("Character");
}

}  // namespace

void AttendanceEventCtr::OnCreate() {
    GameObject& self = GetGameObject();
    panel = ui::Find<GameObject>(&self, "Panel");
    goCloseButton = ui::Find<GameObject>(&self, "Panel/CloseButton");
    dateLabel = ui::Find<ui::Label>(&self, "Panel/ExplanationPanel/Date");
    for (int k = 0; k < kSlots; ++k) {
        const std::string base = kSlotPaths[k];
        dayLabel[k] = ui::Find<ui::Label>(&self, base + "/Day");
        amountLabel[k] = ui::Find<ui::Label>(&self, base + (k == kSlots - 1 ? "/Name" : "/Amount"));
        rewardSprite[k] = ui::Find<ui::Sprite>(&self, base + "/Reward");
        getSprite[k] = ui::Find<GameObject>(&self, base + "/Get");
    }
    // The click handler holds a Handle instead of `this`, so a click that comes after the
    // component is gone does nothing.
    Handle<AttendanceEventCtr> handle(this);
    BindClick(goCloseButton.Get(), [handle](GameObject& b) {
        if (handle) handle->ClickButton(&b);
    });
    // An empty currencyAtlas also serves as the sign that the atlas has not been applied yet. The
    // last slot is left out because SetEventData gives it a character atlas.
    if (currencyAtlas.empty()) {
        currencyAtlas = "Currency";
        for (int k = 0; k < kSlots - 1; ++k)
            if (ui::Sprite* s = rewardSprite[k].Get()) s->SetAtlas(currencyAtlas);
    }
}

// Takes fresh copies of the reference rows. Both members are emptied first, so a list that is not
// loaded leaves no old rows behind.
void AttendanceEventCtr::TakeRows() {
    GameDataManager& data = GameDataManager::Ins();
    refEvent.reset();
    if (data.RefEventList)
        for (const r_event& e : *data.RefEventList)
            if (e._event_id() == ATTENDANCE_EVENT) refEvent = e;
    refEventAttendance.clear();
    if (data.RefEventAttendanceList) refEventAttendance = *data.RefEventAttendanceList;
}

// Reads the shared event list directly, so it works before TakeRows has run. Both ends of the
// period count as inside, and DateTime::Min is taken as having no server time, which gives false.
bool AttendanceEventCtr::EventRunsAt(const DateTime& serverTime) const {
    const auto& events = GameDataManager::Ins().RefEventList;
    if (!events || serverTime == DateTime::Min()) return false;
    for (const r_event& e : *events)
        if (e._event_id() == ATTENDANCE_EVENT)
            return e._event_startTime() <= serverTime && serverTime <= e._event_finishTime();
    return false;
}

void AttendanceEventCtr::Init() {
    if (GameObject* p = panel.Get()) ui::ScaleFromTo(*p, {0.7f, 0.7f, 1}, {1, 1, 1}, 0.3f);
    isEffectEnd = true;
    TakeRows();
    StartRoutine(CoInit());
}

engine::Routine AttendanceEventCtr::CoInit() {
    // Check stores the row before it calls Init, so the server is asked here only when the board
    // is opened without one.
    if (!playerEventAttendance) {
        engine::Routine ask = GameDataManager::Ins().CoCheckEventAttendance(nullptr);
        co_await std::move(ask);
        if (const auto& row = GameDataManager::Ins().PlayerEventAttendance) playerEventAttendance = *row;
    }
    SetEventData();
}

// Fills the date and the slots from the copied rows. Without an attendance row it stops after the
// date and leaves todaySlot empty, which makes CoStamp skip both stamp and popup.
void AttendanceEventCtr::SetEventData() {
    if (refEvent && dateLabel)
        dateLabel->SetText(Message::Ins().DATE + refEvent->_event_startTime().ToDateString() + "~" +
                           refEvent->_event_finishTime().ToDateString());
    todaySlot.reset();
    if (!playerEventAttendance) return;
    const int acc = playerEventAttendance->_accumulate_days();
    const AttendanceSlots slots = FillAttendance(refEventAttendance, acc);
    todayRewardStampEffect = Handle<ui::TweenScale>();
    // The last slot's reward is a character id. With fewer than seven rows it stays 0, and the
    // loop below stops at the last row there is.
    const int lastReward =
        refEventAttendance.size() >= kSlots ? refEventAttendance[kSlots - 1]._reward_id() : 0;
    for (int k = 0; k < kSlots && k < static_cast<int>(refEventAttendance.size()); ++k) {
        const r_event_attendance& row = refEventAttendance[k];
        if (slots.today && *slots.today == k) {
            // Remembers the stamp's tween and the reward for CoStamp and RewardPopupOpen, which
            // run later and do not work out the day again.
            if (GameObject* g = getSprite[k].Get())
                todayRewardStampEffect = Handle<ui::TweenScale>(g->Get<ui::TweenScale>());
            popupReward = popup_reward(row._reward_id(), row._reward_amount());
            todaySlot = k;
        }
        // Slots before `claimed` show their stamp: with 3 claimed, indices 0, 1 and 2 are switched
        // on.
        if (k < slots.claimed)
            if (GameObject* g = getSprite[k].Get()) g->SetActive(true);
        if (ui::Label* l = dayLabel[k].Get())
            l->SetText(std::to_string(row._reward_day()) + " " + Message::Ins().DAY);
        if (k < kSlots - 1)
            if (ui::Label* l = amountLabel[k].Get()) l->SetText(std::to_string(row._reward_amount()));
        if (ui::Sprite* s = rewardSprite[k].Get()) {
            // A slot with the same reward as the last one needs the character atlas too; the
            // others keep the currency atlas from OnCreate. The atlas has to be in place before
            // the sprite name is set.
            if (row._reward_id() == lastReward) s->SetAtlas(CharacterAtlas(lastReward));
            s->SetSpriteName(std::to_string(row._reward_id()));
            s->MakePixelPerfect();
            // The smaller scale follows MakePixelPerfect, which sets the size from the sprite.
            if (row._reward_id() == kPremiumTicket) s->GetGameObject().SetLocalScale({0.8f, 0.8f, 1});
        }
    }
    if (ui::Label* name = amountLabel[kSlots - 1].Get()) {
        const auto& norms = GameDataManager::Ins().RefCharacterNorm;
        if (norms)
            for (const r_character_norm& n : *norms)
                if (n._character_id() == lastReward) name->SetText(n._character_name());
    }
}

void AttendanceEventCtr::Check() {
    Handle<AttendanceEventCtr> handle(this);
    GameDataManager::Ins().CheckEventAttendance([handle] {
        if (!handle) return;
        const auto& row = GameDataManager::Ins().PlayerEventAttendance;
        if (!row) return;
        handle->playerEventAttendance = *row;
        // Stops when today is already claimed or the 14 days are used up: a count of 13 still goes
        // on, 14 does not.
        if (row->_isdaycheck() != 0 || row->_accumulate_days() > 13) return;
        Post(EVENT_TYPE::ATTENDANCE_EVENT_OPEN, handle.Get());
        // The shell opens the board on 114; outside the main scene it is opened here.
        if (!handle->GetGameObject().ActiveSelf()) {
            handle->GetGameObject().SetActive(true);
            handle->Init();
        }
        // The board can't be closed by its button until CoStamp has finished the opening squash.
        handle->SetCloseCollider(false);
        // Sends the claim without a callback; the animation below does not wait for the answer.
        GameDataManager::Ins().EventAttendance(nullptr);
        handle->StartRoutine(handle->CoStamp());
    });
}

// Switches only the button's hit area, so the button stays visible while it can't be pressed.
void AttendanceEventCtr::SetCloseCollider(bool on) {
    if (GameObject* c = goCloseButton.Get())
        if (ui::BoxCollider* collider = c->Get<ui::BoxCollider>()) collider->SetEnabled(on);
}

// Plays the squash, then the stamp, then opens the popup. The close button works again after the
// squash, but the back button has to wait until isEffectEnd is true.
engine::Routine AttendanceEventCtr::CoStamp() {
    isEffectEnd = false;
    engine::Routine squash = SquashIn(panel);
    co_await std::move(squash);
    SetCloseCollider(true);
    if (!todaySlot) {
        isEffectEnd = true;
        co_return;
    }
    engine::Routine stamp = StampToday(todayRewardStampEffect);
    co_await std::move(stamp);
    isEffectEnd = true;
    RewardPopupOpen();
}

// Uses the attendance row as it was copied before the claim was sent. When ChooseAttendancePopup
// returns nothing, no popup is shown.
void AttendanceEventCtr::RewardPopupOpen() {
    const int acc = playerEventAttendance ? playerEventAttendance->_accumulate_days() : 0;
    GameDataManager& data = GameDataManager::Ins();
    // An empty list that gives the span something to refer to when the player's characters are not
    // loaded.
    const std::vector<p_character_info> none;
    const std::optional<AttendancePopup> popup = ChooseAttendancePopup(
        acc, popupReward, refEventAttendance,
        data.PlayerCharacterInfoList ? std::span<const p_character_info>(*data.PlayerCharacterInfoList)
                                     : std::span<const p_character_info>(none),
        CurrentClaimRefs().norms, CurrentClaimRefs().needShards);
    if (popup) {
        Handle<AttendanceEventCtr> handle(this);
        AskRewardPopup(
            Message::Ins().POPUP_TITLE_GET_REWARD,
            popup->lastDay ? Message::Ins().ATTENDANCE_EVENT_LAST_REWARD : Message::Ins().TODAY_REWARED,
            popup->reward, [handle] {
                if (handle) handle->ClickConfirmButton();
            });
    }
    SetCloseCollider(true);
}

// Asks the listeners to reload the user info, the mailbox mark and the character mark once the
// reward popup is confirmed.
void AttendanceEventCtr::ClickConfirmButton() {
    Post(EVENT_TYPE::UPDATE_USER_INFO, this);
    Post(EVENT_TYPE::LOADING_MAILBOX_NEW, this);
    Post(EVENT_TYPE::LOADING_CHARACTER_NEW, this);
}

void AttendanceEventCtr::BackButtonReward() {
    if (isEffectEnd) Post(EVENT_TYPE::ATTENDANCE_EVENT_CLOSE, this);
}

void AttendanceEventCtr::ClickButton(GameObject* button) {
    StartRoutine(CoClick(Handle<GameObject>(button)));
}

// Not a coroutine itself: it hands back the routine made by PressThenClose. The button goes in as
// a Handle because it may be destroyed while that routine waits.
engine::Routine AttendanceEventCtr::CoClick(Handle<GameObject> button) {
    return PressThenClose(button, EVENT_TYPE::ATTENDANCE_EVENT_CLOSE, Handle<engine::Component>(this));
}

}  // namespace volix
