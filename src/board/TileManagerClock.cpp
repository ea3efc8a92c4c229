#include <algorithm>
#include <vector>

#include "board/TileManager.h"
#include "board/TileManagerInternal.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "ui/Sprite.h"
#include "ui/Tweens.h"
#include "ui/Widget.h"

namespace volix {

using namespace board_detail;

// ---- combos ----

Routine TileManager::comboChecker() {
    return RunComboWindow(&comboTime, comboTimeLimit);
}

// The combo count and its window: `window` is the stage's or the lesson's, reset to `limit`.
Routine TileManager::RunComboWindow(float* window, float limit) {
    if (isItemBonus) co_return;
    // A window that ran out on the last step, before its end was noticed, ends that chain now:
    // the new pair starts the next chain at 1 instead of counting nothing.
    if (!(*window > 0.0f)) {
        *window = limit;
        comboCount = 0;
    }
    PlayCounters::ComboWindow counter{*window, comboCount, maxComboInThisGame};
    const int sound = counter.CountPair(limit);
    *window = counter.comboTime;
    comboCount = counter.comboCount;
    maxComboInThisGame = counter.maxComboInThisGame;
    if (sound != 0) Services().PlaySFX(sound);
    for (;;) {
        PlayCounters::ComboWindow step{*window, comboCount, maxComboInThisGame};
        const bool ended = step.Step(limit);
        *window = step.comboTime;
        comboCount = step.comboCount;
        if (ended) co_return;
        co_await Seconds(0.1);
    }
}

void TileManager::LayOutDigits(ComboEffect& effect, int comboCnt, const float (&places)[3][3]) {
    effect.ShowDigits(comboCnt, places);
}

void TileManager::ComboEffecter(int comboCnt) {
    if (isItemBonus) return;
    ComboEffect* effect = ComboEffectPool();
    effect->HideAll();
    if (comboCount < 2) return;
    effect->ShowText();
    static constexpr float kPlaces[3][3] = {{-20, 0, 0}, {-60, -20, 0}, {-100, -60, -20}};
    LayOutDigits(*effect, comboCnt, kPlaces);
    if (lastPairTile_ != nullptr) {
        engine::GameObject& object = effect->GetGameObject();
        object.SetLocalPosition(lastPairTile_->GetGameObject().LocalPosition());
        object.SetLocalRotation(0);
        object.SetLocalScale({1, 1, 1});
    }
    if (comboCount % 7 == 0 && lastPairTile_ != nullptr)
        StartRoutine(SeventhComboEffecter(&lastPairTile_->GetGameObject()));
    if (comboCount % 5 == 0) {
        if (comboCount == 5) ++missionCombo;
        if (isItemBreakable) {
            isItemBonus = true;
            ItemBeakButtonClick(ITEM_BEAK_USE_TYPE::BONUS);
        }
    } else if (comboCount % 7 == 0) {
        isAddtime = true;
    } else {
        Services().BeakItemHintOff();
        Services().StopFeverEffect();
    }
}

// ---- clock and bombs ----

void TileManager::StartTimer() {
    isTimerStart = true;
    const r_stage_info& stage = Services().GetSelectStageInfo();
    timeLimit = stage._stage_clear_time();
    if (Services().IsTimeAddItemActive()) timeLimit += addTime;
    for (const optionClass& option : Services().GetOptionList())
        if (option.option_type == 209) timeLimit += option.option_value;
    engine::LogInfo("첫 제한 시간: " + FormatN1(timeLimit));
    stage_3To2_time = stage._stage_3To2_time();
    stage_2To1_time = stage._stage_2To1_time();
    if (Services().GetIsRankPlay()) {
        goBarStarActive = {false, false, false};
        Services().SetItemButtonInactive(true);
    } else {
        star_3To2_x = stage_3To2_time * 550.0f / timeLimit;
        star_2To1_x = stage_2To1_time * 550.0f / timeLimit + 6.0f;
        goBarStarActive = {true, true, true};
    }
    gameStart = false;
    StopRoutineIfRunning(TimeRoutine);
    timeFloat = timeLimit;
    TimeRoutine = StartRoutine(Timer());
    if (!blindTileList.empty()) {
        blindIndex = 0;
        BlindRoutine = StartRoutine(StartBlindTimer());
    }
}

Routine TileManager::Timer() {
    co_await Seconds(0.1);
    for (;;) {
        while (isNowPause) co_await Seconds(0.1);
        while (isNowShuffle) co_await Seconds(0.7);
        PlayCounters::StageClock clock;
        clock.timeFloat = timeFloat;
        clock.timeLimit = timeLimit;
        clock.stage_3To2_time = stage_3To2_time;
        clock.stage_2To1_time = stage_2To1_time;
        clock.isAddtime = isAddtime;
        clock.isNowHurryUp = isNowHurryUp;
        clock.isNow6SecondReamin = isNow6SecondReamin;
        std::copy(starOn.begin(), starOn.end(), clock.markerOn);
        const auto tick = clock.Step();
        timeFloat = clock.timeFloat;
        isAddtime = clock.isAddtime;
        isNowHurryUp = clock.isNowHurryUp;
        isNow6SecondReamin = clock.isNow6SecondReamin;
        std::copy(clock.markerOn, clock.markerOn + 3, starOn.begin());
        m_LabelTimeCount = FormatN1(timeFloat);
        progressFill = timeLimit > 0 ? timeFloat / timeLimit : 0.0f;
        if (tick.timeOver) {
            m_LabelTimeCount = "0";
            TimeOver();
            co_return;
        }
        if (tick.startHurry) {
            Services().PlaySFX(SFX_HURRYUP);
            Services().HurryEff();
        }
        if (tick.startSixSeconds) Services().StartSixSecondSound(SFX_6SECONDREAMIN);
        for (TileInfo* bomb : std::vector<TileInfo*>(bombTileList)) {
            if (!bomb->IsShown() || !bomb->BombTimer()) continue;
            if (bomb->HintCheck()) {
                isHint = false;
                Post(EVENT_TYPE::USE_ITEM_HINT_END);
            }
            StartRoutine(BombExplosion());
            BurstTile(bomb, false);
        }
        co_await Seconds(0.1);
    }
}

Routine TileManager::BombExplosion() {
    return BombSmoke(m_RootEffect, false);
}

// A lesson's smoke shows above its board and fades faster than the stage's.
Routine TileManager::BombSmoke(engine::GameObject* parent, bool lesson) {
    const double fade = lesson ? 2.0 : 3.0;
    engine::Handle<ui::Sprite> smoke = goBombSmoke;
    ShowBombSmoke(*parent, lesson ? 999 : 0);
    FadeBombSmoke(0.95f, static_cast<float>(fade));
    co_await Seconds(fade);
    FadeBombSmoke(0.0f, static_cast<float>(fade));
    co_await Seconds(fade);
    // One smoke for every bomb: whichever explosion ends first hides it.
    if (smoke) smoke->GetGameObject().SetActive(false);
    if (!lesson) co_return;
    bombTileList.clear();
    // The used smoke stays with the lesson board; the stage gets a fresh one.
    CreateBombSmoke();
}

void TileManager::ShowBombSmoke(engine::GameObject& parent, int depth) {
    ui::Sprite* smoke = goBombSmoke.Get();
    if (smoke == nullptr) return;
    engine::GameObject& object = smoke->GetGameObject();
    ui::KillTweens(object);
    object.SetParent(&parent);
    object.SetLocalPosition({0, 0, 0});
    smoke->SetDepth(depth);
    // The smoke draws in a panel of its own; over a lesson, whose overlay has a panel of its own
    // too, that panel must sort above the lesson's or the lesson's tiles cover the smoke.
    if (depth != 0)
        if (auto* own = object.Get<ui::Panel>())
            if (const ui::Panel* under = parent.FindInParents<ui::Panel>())
                own->SetDepth(std::max(own->Depth(), under->Depth() + 1));
    object.SetLocalScale({0, 0, 0});
    object.SetLocalRotation(static_cast<float>(RandomBelow(360)));
    smoke->SetAlpha(1);
    object.SetActive(true);
    ui::ScaleTo(object, {1.75f, 1.75f, 1.75f}, 0.1f);
}

void TileManager::FadeBombSmoke(float alpha, float duration) {
    ui::Sprite* smoke = goBombSmoke.Get();
    if (smoke == nullptr) return;
    // A later explosion takes the smoke over: its fade replaces the one under way.
    bombSmokeFade_.Kill();
    bombSmokeFade_ = ui::AlphaTo(smoke->GetGameObject(), alpha, duration);
}

}  // namespace volix
