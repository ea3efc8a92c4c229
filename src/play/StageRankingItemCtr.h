/*
 * Declares the ranking row with its palette, its widget handles and the calls that fill it. Init
 * is the entry point: it runs InitForObject and, where the rank calls for it, SetRankingImage, so
 * a caller needs only that one call after making the row.
 */
#pragma once

#include <string>

#include "core/ServerRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "ui/Color.h"

namespace volix::ui {
class Label;
class Sprite;
}  // namespace volix::ui

namespace volix {

// One row of the result panel's stage ranking: a rival's, a blank one or the player's own.
class StageRankingItemCtr : public engine::Component {
public:
    // Each look pairs a text colour with its outline, named Border. They are members of the row,
    // and SetRankingImage points to them only while it runs.
    const ui::Color myNickname = ui::Color::Bytes(13, 114, 161, 255);
    const ui::Color myNicknameBorder = ui::Color::Bytes(255, 255, 255, 255);
    const ui::Color myRank = ui::Color::Bytes(255, 236, 82, 255);
    const ui::Color myRankBorder = ui::Color::Bytes(58, 138, 212, 255);
    const ui::Color goldNickname = ui::Color::Bytes(161, 83, 13, 255);
    const ui::Color goldNicknameBorder = ui::Color::Bytes(255, 242, 82, 255);
    const ui::Color goldRank = ui::Color::Bytes(255, 242, 129, 255);
    const ui::Color goldRankBorder = ui::Color::Bytes(255, 155, 0, 255);
    const ui::Color silverNickname = ui::Color::Bytes(75, 71, 68, 255);
    const ui::Color silverNicknameBorder = ui::Color::Bytes(255, 255, 255, 255);
    const ui::Color silverRank = ui::Color::Bytes(242, 242, 242, 255);
    const ui::Color silverRankBorder = ui::Color::Bytes(59, 59, 59, 255);
    const ui::Color bronzeNickname = ui::Color::Bytes(151, 62, 33, 255);
    const ui::Color bronzeNicknameBorder = ui::Color::Bytes(255, 232, 123, 255);
    const ui::Color bronzeRank = ui::Color::Bytes(255, 232, 123, 255);
    const ui::Color bronzeRankBorder = ui::Color::Bytes(107, 48, 0, 255);
    // The lower end of the gradient for fourth place, almost the same as the white at its other
    // end.
    const ui::Color violetGradation = ui::Color::Bytes(255, 254, 254, 255);
    const ui::Color violetRankBorder = ui::Color::Bytes(58, 58, 58, 255);

    engine::Handle<ui::Sprite> itemBackground, characterSprite, nicknameSprite, lightSprite;
    // highRanking is found only in the player's row and stays empty in the others.
    engine::Handle<ui::Label> nickname, score, ranking, highRanking;
    engine::Handle<engine::GameObject> goldParticle;
    // Filled by Init, not by InitForObject, because their paths differ between the two kinds of
    // row.
    engine::Handle<ui::Sprite> rankSprite, highRankSprite;

    // With isNull the rank and score texts are shown unformatted.
    void Init(const b_stage_ranking& aRankingInfo, bool aIsPlayer, int aIndex, bool isNull);
    void InitForObject();
    void SetRankingImage(int index, ui::Sprite* rankSprite, ui::Sprite* nicknameSprite, ui::Label* nickname,
                         ui::Label* ranking);

    // The character atlas of a character id, by name; the play scene fills it from the atlas loader.
    static std::string CharacterAtlasName(int characterId);
};

}  // namespace volix
