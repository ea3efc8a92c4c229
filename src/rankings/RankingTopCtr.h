/*
 * Declares the podium slot component, which keeps the handles found on creation and the tween that
 * pulses the picture between updates.
 */
#pragma once

#include <array>

#include "core/ServerRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "ui/Tween.h"

namespace volix::ui {
class Label;
class Sprite;
}  // namespace volix::ui

namespace volix {

// A podium slot of the leaderboard.
class RankingTopCtr : public engine::Component {
public:
    static constexpr const char* EMPTY_CHARACTER_NAME = "collection_pibble_non";

    // Uid of the row shown last; 0 until the first update.
    int player_uid = 0;
    engine::Handle<engine::GameObject> goStageClear, goGetStar;
    engine::Handle<ui::Label> stageLabel, starCountLabel, nickNameLabel;
    engine::Handle<ui::Sprite> characterSprite;
    // Lit from index 0 upwards, as many as the character's grade.
    std::array<engine::Handle<engine::GameObject>, 5> star;
    // Kept so that the next update can stop the endless pulse.
    ui::TweenHandle tweener;

    void OnCreate() override;
    void UpdateTopRankingInfo(const b_player_ranking& row, int rankingType);
    void UserInfoView(engine::GameObject* go);
    bool Pulsing() const { return tweener.IsPlaying(); }
};

}  // namespace volix
