/*
 * Fills an event board with a banner and up to three mission rewards, and passes its button clicks
 * on. OnCreate connects the close and reward buttons to one handler; Init loads the event, its
 * missions and the player's progress, writes the texts and pictures, and ends with SetButton,
 * which draws each button from that progress. Slot k belongs to mission row k throughout, so the
 * order of refEventMissionList decides what each slot shows.
 */
#include "rewards/OpenEventCtr.h"

#include "core/EventManager.h"
#include "core/Message.h"
#include "rewards/DailyRules.h"
#include "rewards/EventBoards.h"
#include "rewards/RewardSave.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Sprite.h"
#include "ui/Tweens.h"
#include "ui/WidgetSteps.h"

namespace volix {

using engine::GameObject;
using engine::Handle;
namespace W = ui::WidgetSteps;

namespace {

// The position here is the slot index that Init and SetButton pair with the mission row of the
// same index.
constexpr const char* kSlots[] = {"Background/EventPanel/Event_1/Reward_1",
                                  "Background/EventPanel/Event_1/Reward_2",
                                  "Background/EventPanel/Event_1/Reward_3"};
// The ACTIVE pair is for a reward that can be claimed; claimed and unreached rewards share the
// INACTIVE pair.
const ui::Color ACTIVE_COLOR = ui::Color::Bytes(254, 234, 83, 255);
const ui::Color INACTIVE_COLOR = ui::Color::Bytes(81, 79, 79, 255);
const ui::Color ACTIVE_EFFECT = ui::Color::Bytes(206, 61, 58, 255);
const ui::Color INACTIVE_EFFECT = ui::Color::Bytes(253, 251, 230, 255);

}  // namespace

void OpenEventCtr::OnCreate() {
    GameObject& self = GetGameObject();
    // The click handler holds a Handle instead of a bare this, so a click that arrives after the
    // component is gone does nothing.
    Handle<OpenEventCtr> handle(this);
    auto click = [handle](GameObject& b) {
        if (handle) handle->ClickButton(&b);
    };
    std::vector<GameObject*> buttons{ui::Find<GameObject>(&self, "Background/CloseButton")};
    for (const char* slot : kSlots)
        buttons.push_back(ui::Find<GameObject>(&self, std::string(slot) + "/RewardButton"));
    for (GameObject* b : buttons)
        if (b) ui::EventListener::Get(*b).onClick = click;
    // Only an empty currencyAtlas gets the default and has it applied to the slot sprites; a name
    // set beforehand skips the whole step.
    if (currencyAtlas.empty()) {
        currencyAtlas = "Currency";
        for (const char* slot : kSlots)
            if (ui::Sprite* s = ui::Find<ui::Sprite>(&self, std::string(slot) + "/Sprite"))
                s->SetAtlas(currencyAtlas);
    }
}

std::string OpenEventCtr::SetRewardCount(int reward_id, int reward_amount) {
    return BoardRewardText(reward_id, reward_amount, false, refCurrency);
}

void OpenEventCtr::Init() {
    GameObject& self = GetGameObject();
    if (GameObject* bg = ui::Find<GameObject>(&self, "Background")) {
        // The layout's own scale is read before the animation starts, since it is the size the
        // pop-in from 0.7 ends at.
        const engine::Vector3 own = bg->LocalScale();
        ui::ScaleFromTo(*bg, {0.7f, 0.7f, own.z}, own, 0.3f);
    }
    refEvent = EventRow(OPEN_EVENT_ID);
    refEventMissionList = EventMissionRows(OPEN_EVENT_ID);
    playerEventMission = GameDataManager::Ins().PlayerEventMissionList;
    // Without an event row the banner keeps the texts it was laid out with.
    if (refEvent) {
        W::SetText(&self, "Background/Banner/MainTitle", refEvent->_event_main_title());
        W::SetText(&self, "Background/Banner/MainTitle/Shadow", refEvent->_event_main_title());
        if (ui::Label* title = ui::Find<ui::Label>(&self, "Background/Banner/MainTitle"))
            title->SetColor(ui::Color::Bytes(255, 248, 0, 255));
        W::SetText(&self, "Background/Banner/Explanation", refEvent->_event_explanation());
        W::SetText(&self, "Background/Banner/Date",
                   "(" + refEvent->_event_startTime().ToDateString() + "~" +
                       refEvent->_event_finishTime().ToDateString() + ")");
    }
    // The shared headings come from the first mission, so the list must have at least one row.
    if (!refEventMissionList.empty()) {
        W::SetText(&self, "Background/EventPanel/Event_1/MainTitle", refEventMissionList[0]._mission_name());
        W::SetText(&self, "Background/EventPanel/Event_1/SubTitle",
                   refEventMissionList[0]._mission_explanation());
    }
    // With two missions, Reward_1 and Reward_2 are filled and Reward_3 stays as laid out.
    for (size_t k = 0; k < 3 && k < refEventMissionList.size(); ++k) {
        const r_event_mission& m = refEventMissionList[k];
        const std::string slot = kSlots[k];
        W::SetSpriteSized(&self, slot + "/Sprite", "", std::to_string(m._reward1_id()));
        W::SetText(&self, slot + "/Condition", m._mission_stage_name());
        W::SetText(&self, slot + "/Label", SetRewardCount(m._reward1_id(), m._reward1_amount()));
    }
    // Has to come last, because SetButton reads the mission list and the progress loaded above.
    SetButton();
}

void OpenEventCtr::SetButton() {
    GameObject& self = GetGameObject();
    for (size_t k = 0; k < 3 && k < refEventMissionList.size(); ++k) {
        const std::string slot = kSlots[k];
        GameObject* button = ui::Find<GameObject>(&self, slot + "/RewardButton");
        // Progress is looked up by mission id, not by slot, so the player's rows may be in another
        // order.
        switch (BoardButtonOf(EventProgress(playerEventMission, refEventMissionList[k]._mission_id()),
                              kPaysOut)) {
            case BoardButton::Claimed:
                ApplyButtonLook(button, {COMPLETE_BUTTON, false, INACTIVE_COLOR, INACTIVE_EFFECT});
                // Only a claimed slot changes its label and shows its Get object; the other two
                // states leave both untouched.
                W::SetText(button, "Label", Message::Ins().COLLECTION_COMPLETE);
                if (GameObject* get = ui::Find<GameObject>(&self, slot + "/Get")) get->SetActive(true);
                break;
            case BoardButton::Claimable:
                ApplyButtonLook(button, {ACTIVE_BUTTON, true, ACTIVE_COLOR, ACTIVE_EFFECT});
                break;
            case BoardButton::NotReached:
                ApplyButtonLook(button, {INACTIVE_BUTTON, false, INACTIVE_COLOR, INACTIVE_EFFECT});
                break;
        }
    }
}

void OpenEventCtr::ClickButton(GameObject* button) {
    // The routine can run on after this call, so it gets the button as a Handle that can be tested
    // later.
    StartRoutine(CoClickButton(Handle<GameObject>(button)));
}

engine::Routine OpenEventCtr::CoClickButton(Handle<GameObject> button) {
    // Hands back the routine made by PressThenClose directly, with this component wrapped in a
    // Handle for the same reason as the button.
    return PressThenClose(button, EVENT_TYPE::OPEN_EVENT_CLOSE, Handle<engine::Component>(this));
}

}  // namespace volix
