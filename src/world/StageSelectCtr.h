#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/EventManager.h"
#include "core/PlayerRows.h"
#include "core/RefCharacterRows.h"
#include "core/RefStageRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace volix::ui {
class Label;
class Sprite;
}  // namespace volix::ui

namespace volix {

class WorldLinks;

enum class STAGE_ICON_TYPE : int { NORMAL = 0, SPECIAL = 1 };

// One stage icon of the stage map; the landmark icon is SPECIAL.
class StageIconCtr : public engine::Component {
public:
    std::shared_ptr<WorldLinks> links;
    std::shared_ptr<r_stage_info> stageInfo;
    std::shared_ptr<p_stage_info> playerStageInfo;
    STAGE_ICON_TYPE stageIconType = STAGE_ICON_TYPE::NORMAL;
    engine::Handle<engine::GameObject> busObj;
    engine::Handle<engine::GameObject> goExhaustGas;
    engine::Handle<ui::Sprite> bottomSprite;
    engine::Handle<ui::Sprite> landmarkSprite;
    engine::Handle<ui::Sprite> clearSprite;
    engine::Handle<ui::Sprite> stageRibbonSprite;
    engine::Handle<ui::Label> stageRibbonLabel;
    engine::Handle<ui::Sprite> specialRewardIcon;
    engine::Handle<engine::GameObject> goLockSprite;
    std::array<engine::Handle<ui::Sprite>, 3> starSprite;
    engine::Handle<ui::Label> stageNameLabel;

    const r_stage_info* GetStageInfo() const { return stageInfo.get(); }
    const p_stage_info* GetPlayerStageInfo() const { return playerStageInfo.get(); }

    void OnCreate() override;
    void Init(const r_stage_info& aStargeInfo);
    void SetDataUpdate();
    void SetStageStage(bool aIsActive);
    void SpecialRewardSetting(bool active);
    // Switches off the exhaust of every icon on the map.
    void GasOFF();
    engine::Routine ClickStageIcon(engine::GameObject* goButton);
    void OnEvent(EVENT_TYPE type, engine::Component* sender, const EventParams& params);
};

// Switches off each active exhaust of the stage map's icons: the grid's first nine children, then
// the landmark's, found under `stageSelect` (the stage map window).
void StageIconsGasOff(engine::GameObject* stageSelect);

// The stage map: a city's nine path stages, the landmark under its seal and its two rewards.
class StageSelectCtr : public engine::Component {
public:
    std::shared_ptr<WorldLinks> links;
    std::vector<engine::Handle<StageIconCtr>> stageIconCtrList;
    std::vector<r_stage_info> stageInfoList;
    engine::Handle<ui::Sprite> countrySprite;
    engine::Handle<ui::Sprite> rewardSprite_1, rewardSpriteBG_1, rewardSprite_2, rewardSpriteBG_2;
    engine::Handle<engine::GameObject> goInfo_1, goInfo_2;
    int rewardID_1 = 0, rewardID_2 = 0;
    const r_character_norm* refCharacter_1 = nullptr;
    const r_character_norm* refCharacter_2 = nullptr;
    engine::Handle<engine::GameObject> goCloseButton;
    engine::Handle<ui::Label> cityNameLabel;
    engine::Handle<engine::GameObject> panel;
    std::array<engine::Handle<ui::Sprite>, 9> lineSprite;
    engine::Handle<engine::GameObject> sealSpecialStage;

    void OnCreate() override;
    void SetUp(std::shared_ptr<WorldLinks> worldLinks);
    void OpenStageSelect(std::vector<r_stage_info> aStageInfoList);
    void UpdateStageItem();
    int GetCountryID() const;
    static const char* GetCountrySpriteNameForStageFromID(int aTargetID);
    engine::Routine CloseButtonClick(engine::GameObject* goButton);
    engine::Routine ListRewardClick(engine::GameObject* goButton);
};

}  // namespace volix
