/*
 * Fills and plays the world-rank result of a finished stage. InitForWorldRank stores the figures
 * from before this play, puts the widgets in their starting state and starts ShowClearRank, which
 * waits for the clear animation and then brings in the rank panel. RankScoreEffect starts along
 * with the panel's bounce and carries on by itself through digits, best score, rank, reward box
 * and buttons. The routines share endScore, playerNewRanking, oldPlayerScore and oldPlayerRank, so
 * these must be set before the first routine starts.
 */
#include "core/Message.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "play/ResultRules.h"
#include "play/StageFinishCtr.h"
#include "server/GameDataManager.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Sprite.h"
#include "ui/StandIns.h"
#include "ui/Tweens.h"
#include "ui/Widget.h"
#include "ui/WidgetSteps.h"

namespace volix {

using engine::GameObject;
using engine::Routine;
using engine::Vector3;

namespace {

using ui::WidgetSteps::SetActive;

std::string RankText(int rank) {
    return std::to_string(rank) + Message::Ins().RANK;
}

}  // namespace

void StageFinishCtr::InitForWorldRank(int aGetScore, int, float aClearTime, int aNewRank,
                                      const r_stage_info& aStageInfo) {
    GameDataManager& data = GameDataManager::Ins();
    playerNewRanking = aNewRank;
    refStageInfo = aStageInfo;
    // Without the week's leaderboard read first, the best so far counts as 0 and the rank as none.
    oldPlayerScore = data.PlayerWorldRank ? *data.PlayerWorldRank : p_worldrank_info{};
    // Cleared first, so a rank kept from an earlier result cannot pass for this week's when the
    // data manager has none.
    oldPlayerRank.reset();
    if (data.PlayerOldWeeklyRanking) oldPlayerRank = *data.PlayerOldWeeklyRanking;

    // A missing reward becomes a default row, so the icon and the amount below are still written,
    // with that row's values.
    const p_stage_reward reward = data.playerStageReward ? *data.playerStageReward : p_stage_reward{};
    if (ui::Sprite* icon = rankRewardSprite.Get()) {
        icon->SetSpriteName(std::to_string(reward._reward1_id()));
        icon->MakePixelPerfect();
    }
    if (ui::Label* count = rankRewardLabel.Get()) count->SetText(N0(reward._reward1_amount()));

    SetActive(goResultPanel.Get(), false);
    SetActive(goDefeatBoard.Get(), false);
    SetActive(goRankingNoClearNotice.Get(), false);
    SetActive(goRankExitButton.Get(), true);

    // The best and the old rank stand whatever the time left; a play without time left shows no
    // score of its own (the server keeps none for it).
    if (ui::Label* best = rankMaxScoreLabel.Get()) best->SetText(N0(oldPlayerScore->_max_score()));
    // With 12000 points and a clear time of 0 this becomes 0: the digits roll to 0, and an old
    // best of 0 or more stays.
    endScore = aClearTime > 0 ? aGetScore : 0;
    if (ui::Label* rank = playerRankingLabel.Get())
        rank->SetText(oldPlayerRank ? RankText(oldPlayerRank->user_rank) : "-" + Message::Ins().RANK);

    // The panel and its buttons are hidden separately: ShowClearRank brings the panel back, but
    // the buttons wait until RankScoreEffect has finished.
    GameObject* rankPanel = goRankResultPanel.Get();
    SetActive(rankPanel, false);
    SetActive(rankPanel ? rankPanel->Find("Buttons") : nullptr, false);
    ShowStageRanking(false);
    // The reward icon's parent holds the whole reward item. It stays hidden until the box has
    // opened in RankScoreEffect.
    GameObject* item = rankRewardSprite ? rankRewardSprite->GetGameObject().Parent() : nullptr;
    SetActive(item, false);
    SetActive(playerRankUpLabel ? &playerRankUpLabel->GetGameObject() : nullptr, false);
    SetActive(maxScoreNew.Get(), false);
    SetActive(rewardBox.Get(), true);
    if (ui::Panel* p = panel.Get()) p->SetAlpha(1.0f);
    StartRoutine(ShowClearRank());
}

Routine StageFinishCtr::ShowClearRank() {
    Routine fireworks = ClearAnimation();
    co_await std::move(fireworks);
    GameObject* rankPanel = goRankResultPanel.Get();
    if (rankPanel == nullptr) co_return;
    rankPanel->SetActive(true);
    // The panel's own scale is read before the tween changes it, so the bounce grows from half of
    // it and ends exactly on it.
    const Vector3 own = rankPanel->LocalScale();
    ui::TweenHandle scale =
        ui::ScaleFromTo(*rankPanel, {own.x * 0.5f, own.y * 0.5f, own.z * 0.5f}, own, 1.0f);
    scale.SetEase(ui::Ease::ElasticOut);
    // Started without waiting, so the digits already roll during the one-second bounce.
    StartRoutine(RankScoreEffect());
    co_await scale;
}

// Also switches the place on, because a place hidden after an earlier roll would otherwise stay
// dark. The place indexes rankScore directly and must be below its size.
void StageFinishCtr::SetRankDigit(int place, int digit) {
    if (ui::Sprite* s = rankScore[place].Get()) {
        s->GetGameObject().SetActive(true);
        s->SetSpriteName("score" + std::to_string(digit));
    }
}

Routine StageFinishCtr::RankScoreEffect() {
    engine::Random& random = engine::SharedRandom();
    RankDigitRoll roll(endScore);
    while (roll.Running()) {
        // One long frame can settle several places at once. Keeping the count from before the step
        // lets the loop below write the final digit of each of them.
        const int settledBefore = roll.Settled();
        roll.Step(engine::Time::DeltaTime());
        for (int k = settledBefore; k < roll.Settled() && k < RankDigitRoll::kPlaces; ++k)
            SetRankDigit(k, roll.DigitAt(k));
        for (int k = std::max(0, roll.Settled()); k < RankDigitRoll::kPlaces; ++k)
            SetRankDigit(k, random.Range(0, 10));
        co_await engine::NextFrame();
    }
    // While rolling, every place shows a digit, even those the score does not need. This pass
    // writes the final digits again and hides the places beyond ShownPlaces.
    for (int k = 0; k < RankDigitRoll::kPlaces; ++k) {
        if (k < roll.ShownPlaces())
            SetRankDigit(k, roll.DigitAt(k));
        else if (ui::Sprite* s = rankScore[k].Get())
            s->GetGameObject().SetActive(false);
    }
    if (ui::ParticleSystem* pod = podParticleRank.Get()) {
        pod->GetGameObject().SetActive(true);
        pod->Play();
    }
    co_await engine::RealSeconds(0.8);

    const int oldBest = oldPlayerScore ? oldPlayerScore->_max_score() : 0;
    if (endScore > oldBest) {
        // From an old best of 12000 to a score of 15000 the gain is 3000. For half a second the
        // label flickers through the old best plus random parts of that gain, then rests on 15000.
        const int gain = endScore - oldBest;
        const int low = static_cast<int>(ScoreRoll::Low(DigitCount(gain)));
        const float end = engine::Time::ScaledTime() + 0.5f;
        while (engine::Time::ScaledTime() < end) {
            // When the lower bound reaches the gain there is no range to draw from, so the bound
            // itself is used.
            const int r = low >= gain ? low : random.Range(low, gain);
            if (ui::Label* best = rankMaxScoreLabel.Get())
                best->SetText(N0(static_cast<long long>(oldBest) + r));
            co_await engine::NextFrame();
        }
        if (ui::Label* best = rankMaxScoreLabel.Get()) best->SetText(N0(endScore));
        SetActive(maxScoreNew.Get(), true);
    } else {
        co_await engine::RealSeconds(0.2);
    }

    // A new rank of 0 counts as no rank: the label keeps what InitForWorldRank wrote.
    if (playerNewRanking == 0) {
        co_await engine::RealSeconds(0.2);
    } else if (!oldPlayerRank) {
        if (ui::Label* rank = playerRankingLabel.Get()) rank->SetText(RankText(playerNewRanking));
    } else if (playerNewRanking < oldPlayerRank->user_rank) {
        const int oldRank = oldPlayerRank->user_rank;
        if (ui::Label* up = playerRankUpLabel.Get()) {
            up->SetText(std::to_string(oldRank - playerNewRanking));
            up->GetGameObject().SetActive(true);
        }
        const std::vector<int> steps = RankCountdown(oldRank, playerNewRanking);
        // The last step is left to the line after the loop, which writes the new rank without a
        // further wait. Writing the test as i + 1 also keeps an empty list from wrapping the
        // unsigned size: 21 steps take one second.
        for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
            if (ui::Label* rank = playerRankingLabel.Get()) rank->SetText(RankText(steps[i]));
            co_await engine::RealSeconds(0.05);
        }
        if (ui::Label* rank = playerRankingLabel.Get()) rank->SetText(RankText(playerNewRanking));
    }

    if (GameObject* box = rewardBox.Get()) {
        ui::TweenHandle wide = ui::ScaleTo(*box, {2.5f, 1.0f, 0.0f}, 0.3f);
        co_await wide;
        // Looked up again because the box may have been destroyed while the routine waited for the
        // first tween.
        if (GameObject* again = rewardBox.Get()) {
            ui::TweenHandle tall = ui::ScaleTo(*again, {1.0f, 3.0f, 0.0f}, 0.2f);
            co_await tall;
        }
    }
    if (GameObject* box = rewardBox.Get()) SetActive(box->Parent(), false);
    if (ui::ParticleSystem* burst = starExplo.Get()) {
        burst->GetGameObject().SetActive(true);
        burst->Play();
    }
    if (GameObject* item = rankRewardSprite ? rankRewardSprite->GetGameObject().Parent() : nullptr) {
        item->SetActive(true);
        // The item swells to 1.2 and then settles at 1, so it ends at unit scale whatever it had
        // before.
        ui::TweenHandle grow = ui::ScaleTo(*item, {1.2f, 1.2f, 1.2f}, 0.2f);
        co_await grow;
        if (GameObject* again = rankRewardSprite ? rankRewardSprite->GetGameObject().Parent() : nullptr) {
            ui::TweenHandle back = ui::ScaleTo(*again, {1.0f, 1.0f, 1.0f}, 0.1f);
            co_await back;
        }
    }
    // Buttons and isEnd come last, once the waits above are over.
    if (GameObject* rankPanel = goRankResultPanel.Get()) SetActive(rankPanel->Find("Buttons"), true);
    isEnd = true;
}

}  // namespace volix
