#pragma once

#include <array>

#include "core/ServerRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"

namespace volix::ui {
class Label;
class Sprite;
class Grid;
}  // namespace volix::ui

namespace volix {

// A list row of the leaderboard; row 0 is the player's own.
class RankingItemCtr : public engine::Component {
public:
    static constexpr const char* PLAYER_BACKGROUND_SP_NAME = "my_ranking_panel";
    static constexpr const char* PLAYER_STAGE_BG_NAME = "my_ranking_panel_1";
    static constexpr const char* DEFAULT_BACKGROUND_SP_NAME = "ranking_panel";
    static constexpr const char* DEFAULT_STAGE_BG_NAME = "star_panel";

    int player_uid = 0;
    engine::Handle<engine::GameObject> goStageClear, goGetStar;
    engine::Handle<ui::Sprite> lastClearStageBG, starCountBG, characterSprite, background;
    engine::Handle<ui::Label> stargeLabel, starCountLabel, rankingLabel, nickName;
    engine::Handle<ui::Grid> grid;
    std::array<engine::Handle<engine::GameObject>, 5> star;

    void OnCreate() override;
    void Init(const b_player_ranking& row, bool isPlayer, int rankingType);
    void UserRankPercent(float percent);
    // The rank text as given (the own row's share past rank 1000).
    void SetRankText(const std::string& text);
    void UserInfoView(engine::GameObject* go);
};

}  // namespace volix
