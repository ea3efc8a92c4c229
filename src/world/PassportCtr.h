#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/EventManager.h"
#include "core/PlayerRows.h"
#include "core/RefCollectionRows.h"
#include "core/RefStageRows.h"
#include "core/ServerRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace volix::ui {
class Label;
class Sprite;
class Toggle;
}  // namespace volix::ui

namespace volix {

class WorldLinks;

// The passport: the next country and the stages before it, the stars and characters with their
// ranks among all players, and a way straight to the target stage.
class PassportCtr : public engine::Component {
public:
    static constexpr const char* kHidePassport = "isHidePassport";
    static constexpr const char* kHidePassportTime = "initHidePassportTime";
    static constexpr const char* kPage = "Ranking/LoadUserRanking";

    std::shared_ptr<WorldLinks> links;
    std::vector<p_character_info> playerCharacterInfo;
    std::vector<p_stage_info> playerStageInfo;
    std::vector<r_stage_info> refStageInfo;
    std::vector<r_landmark_info> refLandmarkInfo;
    std::vector<b_passport_ranking> playerStarRankingList;
    std::vector<b_passport_ranking> playerCharacterRankingList;
    engine::Handle<engine::GameObject> goPassport, goCloseButton;
    engine::Handle<engine::GameObject> goNextStage, goGetStar, goGetCharacter, goNextStageButton;
    engine::Handle<ui::Label> nextStageLabel, countryNameLabel;
    engine::Handle<ui::Label> getStarLabel, starRankLabel, starPerLabel;
    engine::Handle<ui::Label> getCharacterLabel, characterRankLabel, characterPerLabel;
    engine::Handle<ui::Toggle> toggle;
    engine::Handle<engine::GameObject> blackBG;

    void OnCreate() override;
    void SetUp(std::shared_ptr<WorldLinks> worldLinks);
    void Init();
    engine::Routine ClickCloseButton(engine::GameObject* button);
    void OnChangeToggle(engine::GameObject* toggleObject);
    engine::Routine ClickNextStage(engine::GameObject* button);
    engine::Routine CoLoadUserRanking(int playerUid, std::function<void()> done = {});
    void FillLines();
    void OnEvent(EVENT_TYPE type, engine::Component* sender, const EventParams& params);

    // True from an opening until its lines are filled (the ranking request may take a while).
    bool IsFilling() const { return filling_; }

    // "(" p "%)" with two decimals and separators; p from the rank and the total.
    static std::string PercentText(const b_passport_ranking& row);

private:
    engine::Routine Opening();
    bool nextBound_ = false;
    bool filling_ = false;
    // Open from Init until CLOSE_PASSPORT: only the close of an open passport pops its entry.
    bool open_ = false;
};

}  // namespace volix
