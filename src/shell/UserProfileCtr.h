#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/PlayerRows.h"
#include "core/ProfileRows.h"
#include "core/RefCharacterRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace volix {

namespace ui {
class Label;
class Sprite;
class Panel;
}  // namespace ui

// The profile popup "UserProfileInfo" of another player: nickname, characters collected, the
// three ranks with their figures, and the selected character with its options.
class UserProfileCtr : public engine::Component {
public:
    // Opens the popup for the player; `type` goes to the profile request unchanged.
    void Init(int oppUid, int type);
    void ClickCloseButton(engine::GameObject* button);

    const p_character_info& CharacterInfo() const { return characterInfo_; }
    void CharacterInfo(const p_character_info& info) { characterInfo_ = info; }

    void UpdateUserInfo(const o_user_info& info);
    void UpdateCharacterDetailPanel();
    std::string GetBonusPercentage(int aOptionID, int aLevel) const;
    static std::string UnitNaming(int aCalculationType, float aRate);

    // A rank as shown: the plain number, or above the threshold the percentage with two decimals.
    static std::string RankText(int rank, float percent, int threshold);

    void OnCreate() override;

private:
    void OnProfile(const std::optional<o_user_info>& info);
    engine::Routine CoClickCloseButton(engine::Handle<engine::GameObject> button);

    p_character_info characterInfo_;
    std::shared_ptr<std::vector<r_character_skill>> skills_;
    engine::Handle<ui::Panel> panel_;
    engine::Handle<engine::GameObject> closeButton_;
    engine::Handle<ui::Label> nickname_, charCount_, clearRank_, starRank_, starCount_, weeklyRank_,
        weeklyScore_, characterLevel_, characterName_, characterStat_;
    engine::Handle<ui::Sprite> starIcon_, weeklyIcon_, characterSprite_, characterGrade_;
};

}  // namespace volix
