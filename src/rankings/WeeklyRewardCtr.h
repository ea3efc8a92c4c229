#pragma once

#include <array>

#include "core/RefCollectionRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"

namespace volix::ui {
class Label;
class Sprite;
}  // namespace volix::ui

namespace volix {

// One band of the weekly rewards: its ranks and up to five rewards.
class WeeklyRewardCtr : public engine::Component {
public:
    engine::Handle<ui::Label> rankLabel;
    engine::Handle<ui::Sprite> rankIcon;
    std::array<engine::Handle<ui::Sprite>, 5> rewardIcon, rewardPiece;
    std::array<engine::Handle<ui::Label>, 5> rewardCount;

    void OnCreate() override;
    // `firstRank` is 0 for the top band, whose label is fixed.
    void Init(const r_ranking_reward& band, int firstRank);
    void SecondRank();
    void LastReward();
};

}  // namespace volix
