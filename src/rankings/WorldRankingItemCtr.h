#pragma once

#include <array>
#include <optional>

#include "core/ServerRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"

namespace volix::ui {
class Label;
class Sprite;
class Grid;
}  // namespace volix::ui

namespace volix {

// One row of the world-rank board, also the player's own row.
class WorldRankingItemCtr : public engine::Component {
public:
    int m_Ranking = 0;
    engine::Handle<ui::Label> rankingLabel, scoreLabel, nickName;
    engine::Handle<ui::Sprite> rankingIcon, characterSprite, background, scoreBG;
    std::array<engine::Handle<engine::GameObject>, 5> star;
    engine::Handle<ui::Grid> grid;

    void OnCreate() override;
    // Draws `row`, or the player's own look without a row this week.
    void Init(const std::optional<b_player_ranking_worldrank>& row, bool isPlayer);
    // The rank text becomes the percentile.
    void UserRankPercent(float percent);
    int PlayerUid() const { return player_uid; }

private:
    void ShowStars(int count);
    int player_uid = 0;
};

}  // namespace volix
