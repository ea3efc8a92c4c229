#pragma once

#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace volix::ui {
class Animator;
class Label;
class Panel;
}  // namespace volix::ui

namespace volix {

class PlayMissionCtr;

// The start banner on "AnchorCenter/ReadyEffect": the mission panel, then the ready animation,
// then the callback that starts the clock.
class ReadyEffectCtr : public engine::Component {
public:
    engine::Handle<ui::Panel> panel;  // of "AniPanel"
    engine::Handle<engine::GameObject> aniPanel;
    engine::Handle<ui::Animator> readyAnimator;
    engine::Handle<PlayMissionCtr> _playerMissionCtr;
    std::function<void()> FinshAction;

    // Shows the banner and starts its show; OnAnimationFinish runs once, when the animation ends.
    void PlayAnimation(std::function<void()> OnAnimationFinish);
    engine::Routine CoStartAnimation(std::function<void()> OnAnimationFinish);
    engine::Routine CoStartAni();

    void OnCreate() override;
};

// The mission panel of the banner: time limit, mission text, the chosen boosters (charged here)
// and the roll to a raised time limit.
class PlayMissionCtr : public engine::Component {
public:
    engine::Handle<engine::GameObject> panel;
    engine::Handle<ui::Label> timeLabel;
    engine::Handle<ui::Label> missionLabel;
    engine::Handle<engine::GameObject> timeArrowSprite;

    engine::Routine Init();
    void SetItemMissionPanel(bool isEasyCombo, bool isEasyMode, bool isPointAdd, bool isTimeAdd);
    engine::Routine ExcuteQuery(engine::Handle<engine::GameObject> grid, std::string sql);
    engine::Routine TimeEffect(float aOrigin, float aBonus);

    // Boosters are charged on the first showing only; a revival's showing charges nothing.
    bool BoostersCharged() const { return boostersCharged_; }
    int Showings() const { return showings_; }

    void OnCreate() override;

private:
    void Bind(const char* layout);
    bool boostersCharged_ = false;
    int showings_ = 0;
    engine::RoutineHandle query_;
    std::function<void()> failedRestore_;
};

}  // namespace volix
