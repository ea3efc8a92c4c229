/*
 * Declares the country row: OnCreate binds the widgets, Init fills them and keeps the three
 * places, and UserInfoView turns a tap on a place into a player.
 */
#pragma once

#include <optional>
#include <vector>

#include "core/RefCollectionRows.h"
#include "core/ServerRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"

namespace volix::ui {
class Label;
class Sprite;
class Grid;
}  // namespace volix::ui

namespace volix {

// A country row of the leaderboard: the country's top three and the player's own score there.
class CountryRankingItemCtr : public engine::Component {
public:
    // Also serves as a mark: UserInfoView compares the picture's sprite name with it to recognise
    // an empty place.
    static constexpr const char* NONE_CHARACTER_IMAGE = "0";
    static constexpr const char* NONE_CHARACTER_NICK = "-";
    static constexpr const char* NONE_CHARACTER_SCORE = "-";

    // The player of the last place tapped, 0 until a tap has found one.
    int player_uid = 0;
    engine::Handle<ui::Grid> grid;
    engine::Handle<ui::Sprite> flagSprite, firstCharacterSprite, secondCharacterSprite, thirdCharacterSprite;
    engine::Handle<ui::Label> countryNameLabel, firstNicknameLabel, secondNicknameLabel, thirdNicknameLabel;
    engine::Handle<ui::Label> firstScoreLabel, secondScoreLabel, thirdScoreLabel, myScoreLabel;
    // Copies of the rows, so they stay valid after the list given to Init is gone.
    std::optional<b_player_ranking_country> firstRanking, secondRanking, thirdRanking;
    std::vector<r_landmark_info> refLandmarkInfo;

    void OnCreate() override;
    void Init(const std::vector<b_player_ranking_country>& rows, int countryId);
    void UserInfoView(engine::GameObject* go);
};

}  // namespace volix
