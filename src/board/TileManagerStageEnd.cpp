/*
 * Brings a stage to its end and reports it. Running out of time shows one last pair and then leads
 * to the fail report in rank play or to the offer to continue; an accepted offer starts a second
 * clock, CoTimerForRevival, which can end in TimeOver again. A cleared stage goes through
 * SuccessGameOver, which settles the time first, then the score, then the server reports. Replies
 * arrive later, so the callbacks hold a handle to the manager and give up when it is gone.
 */
#include <algorithm>

#include "board/MapText.h"
#include "board/Score.h"
#include "board/TileManager.h"
#include "board/TileManagerInternal.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "services/EffectManager.h"

namespace volix {

using namespace board_detail;

// ---- stage end ----

void TileManager::TimeOver() {
    GameData::GetInstance().playState = PLAY_STATE::GAME_OVER;
    StopRoutineIfRunning(TimeRoutine);
    // The blind timer stops along with the clock, so no tile changes its state while the last pair
    // is shown.
    StopRoutineIfRunning(BlindRoutine);
    Services().StopSixSecondSound();
    warningEffActive = false;
    StartRoutine(ShowLastTile());
}

Routine TileManager::ShowLastTile() {
    RestartGuideTile();
    // guidePosition is empty when no pair was found; then only the wait runs.
    if (!guidePosition.empty()) {
        LastGuideTile(guidePosition.front());
        AddHintTile(guidePosition.front());
    }
    co_await Seconds(1.2);
    HintTileClear();
    // Rank play offers no continue and goes straight to the failed result.
    if (Services().GetIsRankPlay()) {
        LoadFailResult();
    } else {
        Services().PlaySFX(SFX_TIMEOVER);
        PauseCloseTile();
        Services().ShowContinue();
    }
}

void TileManager::LoadFailResult() {
    Services().PlaySFX(SFX_FAIL);
    Services().SetPassiveItemInit();
    targetTileCount = 0;
    widgets.DestroyTargetIcons();
    engine::Handle<TileManager> self(this);
    // The finish is sent from the callback, so the mission combo is reported before the stage is
    // closed. A failed stage sends score, stars and time as zero.
    Services().SetMissionProgress(6401011, missionCombo, [self] {
        TileManager* manager = self.Get();
        if (manager == nullptr) return;
        manager->StartRoutine(manager->SetMissionFinish(0, 0, 0.0f, manager->stage_id));
    });
}

Routine TileManager::SetMissionFinish(int clearScore, int userGetStar, float clearTime, int stageID) {
    co_await NextFrame();
    Post(EVENT_TYPE::LIGHT_LOADING_ACTIVE);
    engine::Handle<TileManager> self(this);
    Services().StageFinish(clearScore, userGetStar, clearTime, stageID, CheckRevival(isRevival), [self] {
        TileManager* manager = self.Get();
        if (manager == nullptr) return;
        manager->Post(EVENT_TYPE::LIGHT_LOADING_INACTIVE);
        manager->result.failed = true;
        manager->Services().InitForFaile(manager->Services().GetSelectStageInfo());
    });
}

void TileManager::ShowGetRevivalPopup() {
    revivalPopupAlpha = 1.0f;
}
void TileManager::CloseGetRevivalPopup() {
    revivalPopupAlpha = 0.0f;
}

void TileManager::TimerForRevival() {
    CloseGetRevivalPopup();
    // Lowered before the banner starts, because CoTimerForRevival holds the clock until this flag
    // is up again.
    bStartAniEnd = false;
    engine::Handle<TileManager> self(this);
    Services().PlayReadyBanner([self] {
        if (TileManager* manager = self.Get()) manager->StartOn();
    });
    // The earlier clock has to stop first, or two routines would drive the time label and
    // TimeRoutine would know only the newer one.
    StopRoutineIfRunning(TimeRoutine);
    TimeRoutine = StartRoutine(CoTimerForRevival());
}

Routine TileManager::CoTimerForRevival() {
    widgets.EnsureBackgroundActive();
    while (!bStartAniEnd) co_await NextFrame();
    PauseOpenTile();
    GameData::GetInstance().playState = PLAY_STATE::PLAY;
    widgets.EnsureBackgroundOpaque();
    // Zero means that no revival time is running, so the clock starts full; any other value is
    // carried on from where it stood.
    if (revivalFloat == 0.0f) revivalFloat = revivalTime;
    // The star markers are set once for the starting time, before Step keeps them up to date.
    PlayCounters::RevivalClock::LightMarkers(revivalFloat, stage_3To2_time, stage_2To1_time, starOn.data());
    if (!blindTileList.empty()) {
        engine::LogInfo("재시작 블라인드");
        blindIndex = 0;
        // Stops the old blind routine before starting another, so that two of them do not move
        // blindIndex at once.
        StopRoutineIfRunning(BlindRoutine);
        BlindRoutine = StartRoutine(StartBlindTimer());
    }
    co_await Seconds(0.1);
    for (;;) {
        while (isNowPause) co_await Seconds(0.1);
        while (isNowShuffle) co_await Seconds(0.7);
        const bool over =
            PlayCounters::RevivalClock::Step(revivalFloat, stage_3To2_time, stage_2To1_time, starOn.data());
        m_LabelTimeCount = FormatN1(revivalFloat);
        // With 30 left of a limit of 120 the bar stands at 0.25. A limit of 0 would divide by
        // zero, so it gives an empty bar.
        progressFill = timeLimit > 0 ? revivalFloat / timeLimit : 0.0f;
        if (over) {
            m_LabelTimeCount = "0";
            TimeOver();
            co_return;
        }
        co_await Seconds(0.1);
    }
}

Routine TileManager::PlaySFX(engine::GameObject* goButton) {
    // The button may be destroyed while its press effect runs, so it is held by a handle and
    // tested before its name is read. Only ConfirmButton starts the revival.
    const engine::Handle<engine::GameObject> button(goButton);
    co_await EffectManager::Ins().ClickButton(goButton, false);
    if (button && button->Name() == "ConfirmButton") TimerForRevival();
}

int TileManager::SetClearScore() {
    // The score is worked out from timeFloat, so SuccessGameOver must have settled that value
    // before it calls this.
    const r_stage_info& stage = Services().GetSelectStageInfo();
    return Score::SetClearScore(timeFloat, stage._stage_clear_time(), maxComboInThisGame,
                                MapText::TileCountForEraseEnable(stage._map_info()));
}

int TileManager::ApplyBonus(int aScore) {
    Score::BonusInput input;
    // Only options of type 101 raise the score. Their values are not added up: if several are
    // present, the last one counts.
    for (const optionClass& option : Services().GetOptionList())
        if (option.option_type == 101) input.scoreOptionPercent = option.option_value;
    input.pointAddBooster = Services().IsPointAddItemActive();
    input.madeCharacters = Services().MadeCharacterCount();
    input.buffs = &Services().RefBuff();
    return Score::ApplyBonus(aScore, input, bonus_rate);
}

Routine TileManager::SuccessGameOver() {
    if (GameOver()) co_return;
    GameData::GetInstance().playState = PLAY_STATE::GAME_OVER;
    Services().StopFeverEffect();
    Services().BeakItemHintOff();
    // The time bonus is given once, as the flag is cleared first, and not after a revival, where
    // revivalFloat replaces the time anyway. It must come before the score, which depends on the
    // time.
    if (isAddtime && !isRevival) {
        isAddtime = false;
        PlayCounters::StageClock clock;
        clock.timeFloat = timeFloat;
        clock.timeLimit = timeLimit;
        clock.stage_3To2_time = stage_3To2_time;
        clock.stage_2To1_time = stage_2To1_time;
        // The clock works on copies of the board's values, so the new time and the three markers
        // have to be copied back afterwards.
        std::copy(starOn.begin(), starOn.end(), clock.markerOn);
        clock.ApplyTimeBonus();
        timeFloat = clock.timeFloat;
        std::copy(clock.markerOn, clock.markerOn + 3, starOn.begin());
        m_LabelTimeCount = FormatN1(timeFloat);
        if (timeLimit > 0) progressFill = timeFloat / timeLimit;
    }
    StopRoutineIfRunning(TimeRoutine);
    Services().StopSixSecondSound();
    warningEffActive = false;
    // The result waits until no combo effect is active any more.
    while (std::any_of(comboEffectList.begin(), comboEffectList.end(),
                       [](ComboEffect* e) { return e->GetGameObject().ActiveSelf(); }))
        co_await NextFrame();
    Services().PlaySFX(SFX_CLEAR);
    m_LabelRemovableCount = "0";
    targetTileCount = 0;
    widgets.DestroyTargetIcons();
    const r_stage_info& stage = Services().GetSelectStageInfo();
    // Has to come before SetClearScore, which reads timeFloat and not revivalFloat.
    if (isRevival) timeFloat = revivalFloat;
    // Filled after the revival's time is taken, so a revived clear shows the time it ended with.
    TimeText = FormatN1(timeFloat);
    ResultlabelTitle = nowStage;
    engine::Handle<TileManager> self(this);
    if (Services().GetIsRankPlay()) {
        const int clearScore = SetClearScore();
        const int bonusScore = ApplyBonus(clearScore);
        // The clock may have stepped just below zero; the reported time does not.
        const float clearTime = timeFloat < 0 ? 0.0f : timeFloat;
        result = {true, false, 0, clearTime, clearScore, bonusScore};
        Post(EVENT_TYPE::LIGHT_LOADING_ACTIVE);
        // Rank play asks first whether the ranking takes results. Answers 3 and 0 show a message
        // whose button leads away from the board; any other answer sends the score, and the result
        // screen waits for the rank that comes back.
        Services().WorldRankPlayCheck([self, clearScore, bonusScore, clearTime](int rt) {
            TileManager* manager = self.Get();
            if (manager == nullptr) return;
            BoardServices& services = manager->Services();
            manager->Post(EVENT_TYPE::LIGHT_LOADING_INACTIVE);
            if (rt == 3 || rt == 0) {
                BoardServices* servicesPtr = &services;
                services.ShowMessagePopup(rt == 3 ? "CHECKING_WORLDRANK" : "WORLDRANK_END",
                                          [servicesPtr] { servicesPtr->ClickMainButton(); });
                return;
            }
            manager->Post(EVENT_TYPE::LIGHT_LOADING_ACTIVE);
            services.WorldRankPlayFinish(
                clearScore, clearTime, manager->stage_id,
                [self, clearScore, bonusScore, clearTime](int rank) {
                    TileManager* m = self.Get();
                    if (m == nullptr || rank == -1) return;
                    m->Post(EVENT_TYPE::LIGHT_LOADING_INACTIVE);
                    m->Services().InitForWorldRank(clearScore, bonusScore, clearTime, rank,
                                                   m->Services().GetSelectStageInfo());
                    m->Services().SetMissionProgress(6401011, m->missionCombo, nullptr);
                });
        });
        co_return;
    }
    const auto stars =
        Score::Stars(timeFloat, revivalFloat, isRevival, stage._stage_3To2_time(), stage._stage_2To1_time());
    // An ordinary stage uses a hundredth of the raw score, with the rest cut off: 12345 becomes
    // 123. Rank play above keeps the full number. The bonus is added after the division.
    const int clearScore = SetClearScore() / 100;
    const int bonusScore = ApplyBonus(clearScore);
    result = {true, false, stars.stars, stars.clearTime, clearScore, bonusScore};
    // Mission 6401014 moves on only for a clear without any of these four boosters in which at
    // least one shuffle, hint, eraser or bomb item was used.
    const bool booster = Services().IsEasyComboItemActive() || Services().IsEasyModeItemActive() ||
                         Services().IsPointAddItemActive() || Services().IsTimeAddItemActive();
    if (!booster && (used_shuffle_item_count > 0 || used_hint_item_count > 0 || used_eraser_item_count > 0 ||
                     used_bomb_item_count > 0)) {
        const int wait = NewWait();
        Services().SetMissionProgress(6401014, 1, WaitCallback(wait));
        // The routine sleeps until the mission callback marks its wait as done, so the finish
        // below is not sent before that answer.
        co_await Until([this, wait] { return WaitDone(wait); });
    }
    Services().SetPassiveItemInit();
    Post(EVENT_TYPE::LIGHT_LOADING_ACTIVE);
    // The server gets the score with its bonus, while the clear screen is also given the score
    // without it.
    Services().StageFinish(bonusScore, stars.stars, stars.clearTime, stage._stage_id(),
                           CheckRevival(isRevival), [self, clearScore, bonusScore, stars] {
                               TileManager* manager = self.Get();
                               if (manager == nullptr) return;
                               BoardServices& services = manager->Services();
                               manager->Post(EVENT_TYPE::LIGHT_LOADING_INACTIVE);
                               services.InitForClear(clearScore, bonusScore, stars.stars, stars.clearTime,
                                                     services.GetSelectStageInfo());
                               services.SetMissionProgress(6401011, manager->missionCombo, nullptr);
                           });
}

}  // namespace volix
