/*
 * Fills and runs a board of seven mission slots. The position of a mission in refEventMissionList
 * picks its slot, and SlotPath turns that row into an object path for both filling and clicking.
 * OnCreate binds the buttons and sets the currency atlas; Init reads the event, its missions and
 * the player's progress, writes texts and pictures, and ends with SetButton, which works from the
 * lists Init stored. Clicks run through one routine, which gives the press feedback and posts the
 * close event only for the close button.
 */
#include "rewards/PlannerEventCtr.h"

#include "core/EventManager.h"
#include "core/Message.h"
#include "core/PopupTexts.h"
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
constexpr int kMissions = 7;
}  // namespace

// Rows 0 and 1 lie in group 1, rows 2 and 3 in group 2, and the rest in group 3. Row 3 gives
// Mission_2/Reward_2, row 4 gives Mission_3/Reward_1 and row 6 gives Mission_3/Reward_3.
std::string PlannerEventCtr::SlotPath(int row) {
    const int group = row < 2 ? 1 : row < 4 ? 2 : 3;
    const int slot = row < 4 ? row % 2 + 1 : row - 3;
    return "Panel/ScrollView/Table/Mission_" + std::to_string(group) + "/Reward_" + std::to_string(slot);
}

void PlannerEventCtr::OnCreate() {
    GameObject& self = GetGameObject();
    Handle<PlannerEventCtr> handle(this);
    // The listener holds a handle and tests it on each click, so a click that comes after this
    // component is gone does nothing.
    auto click = [handle](GameObject& b) {
        if (handle) handle->ClickButton(&b);
    };
    if (GameObject* close = ui::Find<GameObject>(&self, "Panel/CloseButton"))
        ui::EventListener::Get(*close).onClick = click;
    for (int row = 0; row < kMissions; ++row)
        if (GameObject* b = ui::Find<GameObject>(&self, SlotPath(row) + "/GetButton"))
            ui::EventListener::Get(*b).onClick = click;
    // The atlas name doubles as a done mark: a name that is already set skips the whole step.
    if (currencyAtlas.empty()) {
        currencyAtlas = "Currency";
        for (int row = 0; row < kMissions; ++row) {
            const std::string slot = SlotPath(row);
            if (row < 4) {
                if (ui::Sprite* s = ui::Find<ui::Sprite>(&self, slot + "/Reward")) s->SetAtlas(currencyAtlas);
            } else {
                // Only the first two pictures of a third-group slot take the currency atlas.
                // Reward_3 is left out because Init names its picture by a single digit, not by a
                // currency id.
                for (const char* p : {"/Grid/Reward_1/Sprite", "/Grid/Reward_2/Sprite"})
                    if (ui::Sprite* s = ui::Find<ui::Sprite>(&self, slot + p)) s->SetAtlas(currencyAtlas);
            }
        }
    }
}

// The third argument is true for reward 4110225 alone, so that id is the one whose text is built
// differently.
std::string PlannerEventCtr::SetRewardCount(int reward_id, int reward_amount) {
    return BoardRewardText(reward_id, reward_amount, reward_id == kTwoLineReward, refCurrency);
}

void PlannerEventCtr::Init() {
    GameObject& self = GetGameObject();
    if (GameObject* p = ui::Find<GameObject>(&self, "Panel")) {
        // The panel's own scale is read before the tween changes it and serves as the end value.
        // Its z is used at both ends, so only x and y move.
        const engine::Vector3 own = p->LocalScale();
        ui::ScaleFromTo(*p, {0.7f, 0.7f, own.z}, own, 0.3f);
    }
    refEvent = EventRow(PLANNER_EVENT);
    refEventMissionList = EventMissionRows(PLANNER_EVENT);
    // The pointer shares the data manager's list. Progress changed in place is seen by a later
    // SetButton, but a list put in its place is seen only after Init runs again.
    playerEventMission = GameDataManager::Ins().PlayerEventMissionList;
    if (refEvent) {
        W::SetText(&self, "Panel/Banner/SubTitle", refEvent->_event_sub_title());
        W::SetText(&self, "Panel/Banner/MainTitle", refEvent->_event_main_title());
        W::SetText(&self, "Panel/Banner/Explanation", refEvent->_event_explanation());
    }
    // A mission without a progress row counts as 0 done.
    const auto current = [this](const r_event_mission& m) {
        const p_event_mission* p = EventProgress(playerEventMission, m._mission_id());
        return p ? p->_current_amount() : 0;
    };
    // With fewer than seven missions the remaining slots keep what the layout shows; rows past the
    // seventh are ignored, as SlotPath covers only 0 to 6.
    const int rows = std::min<int>(kMissions, static_cast<int>(refEventMissionList.size()));
    for (int row = 0; row < rows; ++row) {
        const r_event_mission& m = refEventMissionList[row];
        const std::string slot = SlotPath(row);
        // Cutting at the last slash leaves the group, so ".../Mission_2/Reward_1" becomes
        // ".../Mission_2".
        const std::string group = slot.substr(0, slot.rfind('/'));
        if (row < 4) {
            W::SetText(&self, slot + "/ConditionBG/Icon/Label",
                       PlannerConditionColored(current(m), m._mission_condition()));
            // The titles belong to the group, so only the first row of each pair (0 and 2) writes
            // them; names on rows 1 and 3 are not shown.
            if (row % 2 == 0) {
                W::SetText(&self, group + "/MainTitle", m._mission_name());
                W::SetText(&self, group + "/SubTitle", m._mission_explanation());
            }
            if (row >= 2) W::SetText(&self, slot + "/ConditionBG/Icon", m._mission_stage_name());
            // The reward id in digits is the picture's name.
            W::SetSpriteSized(&self, slot + "/Reward", "", std::to_string(m._reward1_id()));
            W::SetText(&self, slot + "/Reward/Label", SetRewardCount(m._reward1_id(), m._reward1_amount()));
            continue;
        }
        // Rows 4 to 6 get here: they show three rewards each and use the plain condition text
        // instead of the coloured one.
        W::SetText(&self, slot + "/ConditionBG/Condition/Label",
                   PlannerConditionPlain(current(m), m._mission_condition()));
        W::SetText(&self, slot + "/ConditionBG/Condition", m._mission_stage_name());
        if (row == 4) W::SetText(&self, group + "/MainTitle", m._mission_name());
        // The third group has one main title, taken from row 4, but a subtitle line for each of
        // its three rows.
        W::SetText(&self,
                   group + (row == 4   ? "/SubTitle"
                            : row == 5 ? "/SubTitle_2"
                                       : "/SubTitle_3"),
                   m._mission_explanation());
        // For 4110225 the character at index 5 is 2, so the picture is "2". The length test below
        // makes sure that character exists.
        const std::string third = std::to_string(m._reward3_id());
        W::SetSpriteSized(&self, slot + "/Grid/Reward_1/Sprite", "", std::to_string(m._reward1_id()));
        W::SetSpriteSized(&self, slot + "/Grid/Reward_2/Sprite", "", std::to_string(m._reward2_id()));
        // The coupon's picture is its grade digit; a shorter id keeps the picture it has.
        if (third.size() >= 6)
            W::SetSpriteSized(&self, slot + "/Grid/Reward_3/Sprite", "", third.substr(5, 1));
        W::SetText(&self, slot + "/Grid/Reward_1/Label",
                   SetRewardCount(m._reward1_id(), m._reward1_amount()));
        W::SetText(&self, slot + "/Grid/Reward_2/Label",
                   SetRewardCount(m._reward2_id(), m._reward2_amount()));
        W::SetText(&self, slot + "/Grid/Reward_3/Label",
                   SetRewardCount(m._reward3_id(), m._reward3_amount()));
        // The scale is a fixed value, not a factor on the present one, so running Init again does
        // not shrink the picture further.
        if (GameObject* s = ui::Find<GameObject>(&self, slot + "/Grid/Reward_3/Sprite"))
            s->SetLocalScale({0.8f, 0.8f, 1});
    }
    // This comes last because it reads the mission and progress lists stored above.
    SetButton();
}

// Uses only what Init stored, so it can be run again by itself after progress changes. Before Init
// the mission list is empty and no button is touched.
void PlannerEventCtr::SetButton() {
    GameObject& self = GetGameObject();
    const int rows = std::min<int>(kMissions, static_cast<int>(refEventMissionList.size()));
    for (int row = 0; row < rows; ++row) {
        const std::string slot = SlotPath(row);
        GameObject* button = ui::Find<GameObject>(&self, slot + "/GetButton");
        // Looked up ahead of the switch because the claimable case hands the last slot's present
        // collider state back unchanged.
        ui::BoxCollider* collider = button ? button->Get<ui::BoxCollider>() : nullptr;
        switch (BoardButtonOf(EventProgress(playerEventMission, refEventMissionList[row]._mission_id()),
                              kPaysOut)) {
            case BoardButton::Claimed:
                ApplyButtonLook(button, {COMPLETE_BUTTON, false, std::nullopt, std::nullopt});
                W::SetText(button, "Label", Message::Ins().COLLECTION_COMPLETE);
                // The stamp says it over the button; the button's own words would show through it.
                if (GameObject* words = ui::Find<GameObject>(button, "Label")) words->SetActive(false);
                if (GameObject* done = ui::Find<GameObject>(&self, slot + "/Complete")) done->SetActive(true);
                break;
            case BoardButton::Claimable:
                // The last mission keeps the collider it has.
                ApplyButtonLook(
                    button, {ACTIVE_BUTTON, row == kMissions - 1 ? (collider && collider->IsEnabled()) : true,
                             std::nullopt, std::nullopt});
                break;
            case BoardButton::NotReached:
                ApplyButtonLook(button, {INACTIVE_BUTTON, false, std::nullopt, std::nullopt});
                break;
        }
    }
}

// The raw pointer becomes a handle here because the routine goes on over later frames, when the
// button may be gone.
void PlannerEventCtr::ClickButton(GameObject* button) {
    StartRoutine(CoClickButton(Handle<GameObject>(button)));
}

// The get buttons take this path too, but since they are not named CloseButton they end after the
// press feedback.
engine::Routine PlannerEventCtr::CoClickButton(Handle<GameObject> button) {
    return PressThenClose(button, EVENT_TYPE::PLANNER_EVENT_CLOSE, Handle<engine::Component>(this));
}

}  // namespace volix
