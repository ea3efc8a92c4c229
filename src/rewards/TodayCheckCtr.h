#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/PlayerRows.h"
#include "core/RefEventRows.h"
#include "core/ValueClasses.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "rewards/RewardsLinks.h"

namespace volix::ui {
class Sprite;
class Label;
class Grid;
class TweenScale;
}  // namespace volix::ui

namespace volix {

// One day cell of the check-in board.
struct TodayCell {
    engine::Handle<engine::GameObject> goCell;
    engine::Handle<ui::Sprite> RewardIcon;
    engine::Handle<ui::Label> RewardNum, DayCount;
    engine::Handle<engine::GameObject> goNewReward, goComplete;
};

// The 30-day check-in board on "UI Root/TodayCheck": pays one day a day, by the server's date.
class TodayCheckCtr : public engine::Component {
public:
    static constexpr const char* kCheckInPreference = "initAttendanceTime";

    std::vector<r_attendance> refAttendanceList;
    p_today_check playerTodayCheck;
    popup_reward popupReward{0, 0};
    std::string itemAtlas = "Currency";
    std::vector<TodayCell> goTodayRewardList;
    engine::Handle<ui::Grid> grid;
    engine::Handle<engine::GameObject> panel, closeButton;
    bool isEffectEnd = true;
    engine::Handle<ui::TweenScale> todayRewardStampEffect;
    std::shared_ptr<RewardsLinks> links;

    void OnCreate() override;
    void Init();
    void OpenPopup();
    void BackButtonReward();
    void GetReward(int reward_day);
    void ClickCloseButton(engine::GameObject* button);
    void ClickConfirmButton();

    // The board in one of its forms, from the row as given.
    void FillBoard(const p_today_check& row, bool beforeClaim);

private:
    engine::Routine CoInit();
    engine::Routine CoGetReward(int previous);
    engine::Routine PopUpEffect();
    engine::Routine CoClose(engine::Handle<engine::GameObject> button);
    void Close();
    void SetWindowAlpha(float alpha);
    void SetCloseCollider(bool on);

    // The check-in opened by Init closes into the attendance event's check.
    bool openedByInit_ = false;
    bool paymentFailed_ = false;
};

}  // namespace volix
