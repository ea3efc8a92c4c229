#pragma once

#include <vector>

#include "core/EventManager.h"
#include "core/RefEventRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace volix::ui {
class Sprite;
class Label;
class Grid;
class ScrollView;
}  // namespace volix::ui

namespace volix {

// One mission cell of the panel, for reference row `iMission_id`.
struct DailyCell {
    engine::Handle<engine::GameObject> goCell;
    engine::Handle<ui::Label> missionText, progressText, conditionText, rewardNum;
    engine::Handle<ui::Sprite> progressBarBG, progressBar, goRewardIcon;
    engine::Handle<engine::GameObject> goComplete, goCanReward;
    int iRewardPos = 1;
    int iMission_id = 0;
};

// The daily-mission panel on "UI Root/DailyMission": the day's missions, the claimed-today bar,
// the reset at 05:00 of the server's day and the claims.
class DailyMissionCtr : public engine::Component {
public:
    static constexpr const char* kResetPreference = "initDailyMissionTime";
    static constexpr int kResetHour = 5;

    std::vector<r_mission> refMissionList;
    std::vector<DailyCell> goDailyMissionList;
    engine::Handle<ui::Sprite> dailyBar;
    engine::Handle<ui::Label> dailyProgressText;
    engine::Handle<engine::GameObject> dailyRewardButton, dailyComplete, dailyCanReward, dailyShine;
    engine::Handle<engine::GameObject> panel, closeButton;
    engine::Handle<ui::ScrollView> scrollView;
    engine::Handle<ui::Grid> grid;
    // Position 0 the daily reward button, position i the cell of reference row i.
    std::vector<engine::Handle<engine::GameObject>> goRewardButton;

    void OnCreate() override;
    void OnStart() override;

    void Init();
    engine::Routine CoDailyMissionInit();
    void InitMissionBox();
    void OrderList();
    void ClickRewardButton(engine::GameObject* button);
    void ClickCloseButton(engine::GameObject* button);
    void OnEvent(EVENT_TYPE aEventType, engine::Component* Sender, const EventParams& aParam);

private:
    engine::Routine Effect();
    engine::Routine CoClose(engine::Handle<engine::GameObject> button);
    void FillDaily();
    void FillCell(DailyCell& cell, const r_mission& ref);
};

}  // namespace volix
