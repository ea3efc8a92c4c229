#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "core/DateTime.h"
#include "core/PlayerRows.h"
#include "core/RefEventRows.h"
#include "core/ValueClasses.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace volix::ui {
class Sprite;
class Label;
class TweenScale;
}  // namespace volix::ui

namespace volix {

// The 14-day attendance event (6520100) on "UI Root/AttendanceEvent": seven reward slots and the
// day's claim, which the game server records and grants.
class AttendanceEventCtr : public engine::Component {
public:
    static constexpr int ATTENDANCE_EVENT = 6520100;
    static constexpr int kSlots = 7;

    std::optional<p_event_attendance> playerEventAttendance;
    std::optional<r_event> refEvent;
    std::vector<r_event_attendance> refEventAttendance;
    engine::Handle<engine::GameObject> panel, goCloseButton;
    engine::Handle<ui::Label> dateLabel;
    std::array<engine::Handle<ui::Label>, kSlots> dayLabel, amountLabel;
    std::array<engine::Handle<ui::Sprite>, kSlots> rewardSprite;
    std::array<engine::Handle<engine::GameObject>, kSlots> getSprite;
    std::string currencyAtlas;
    bool isEffectEnd = true;
    engine::Handle<ui::TweenScale> todayRewardStampEffect;
    popup_reward popupReward{0, 0};
    // The slot the last fill found for today, if any.
    std::optional<int> todaySlot;

    void OnCreate() override;
    void Init();
    void Check();
    void BackButtonReward();
    void ClickButton(engine::GameObject* button);
    void SetEventData();
    // True while the server time lies within the event's period.
    bool EventRunsAt(const DateTime& serverTime) const;

private:
    void TakeRows();
    engine::Routine CoInit();
    engine::Routine CoStamp();
    engine::Routine CoClick(engine::Handle<engine::GameObject> button);
    void RewardPopupOpen();
    void ClickConfirmButton();
    void SetCloseCollider(bool on);
};

}  // namespace volix
