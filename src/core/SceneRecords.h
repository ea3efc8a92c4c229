#pragma once

#include <optional>
#include <string>
#include <utility>

#include "core/RefStageRows.h"

// What one scene tells the next: loading a scene destroys its objects, so the choice travels in
// these records, which the data manager keeps. Memory only.

namespace volix {

// How the main scene opens.
enum class OPEN_MAIN_SCENE_STAGE {
    NORMAL = 0,
    OPEN_NEXT_STAGE = 1,
    WEEKLY_RANK_STAGE = 2,
};

// The stage to play, its tile pictures and the boosters chosen for this one play. The atlas is
// held by its resource name, which the atlas loader resolves; the stage row is a copy taken when
// the stage starts, so a later reference reload cannot leave the play scene with a dangling row.
class g_IntoPlayScene {
    std::string _tileAtlas;
    std::optional<r_stage_info> _selectStageInfo;

public:
    bool isTimeAddItemActive = false;
    bool isEasyModeItemActive = false;
    bool isPointAddItemActive = false;
    bool isEasyComboItemActive = false;

    g_IntoPlayScene() = default;

    // Sets the atlas and the stage; the booster flags stay as they are.
    void g_IntoPlaySceneSet(std::string atileAtlas, const r_stage_info& aSelectStageInfo) {
        _tileAtlas = std::move(atileAtlas);
        _selectStageInfo = aSelectStageInfo;
    }

    // Every booster off: a booster applies to one play only.
    void SetPassiveItemInit() {
        isTimeAddItemActive = false;
        isEasyModeItemActive = false;
        isPointAddItemActive = false;
        isEasyComboItemActive = false;
    }

    const std::string& GetTileAtlas() const { return _tileAtlas; }
    // Null until a stage has been set.
    const r_stage_info* GetSelectStageInfo() const { return _selectStageInfo ? &*_selectStageInfo : nullptr; }
};

// The board lesson of a tutorial and its tile pictures.
class g_IntoTutorial {
    std::string _tileAtlas;
    std::optional<r_tutorial_stage_info> _selectStageInfo;

public:
    g_IntoTutorial() = default;

    void g_IntoTutorialSet(std::string atileAtlas, const r_tutorial_stage_info& aSelectTutorialStageInfo) {
        _tileAtlas = std::move(atileAtlas);
        _selectStageInfo = aSelectTutorialStageInfo;
    }

    const std::string& GetTileAtlas() const { return _tileAtlas; }
    // Null until a lesson has been set.
    const r_tutorial_stage_info* GetSelectStageInfo() const {
        return _selectStageInfo ? &*_selectStageInfo : nullptr;
    }
};

// Which window the main scene opens when it starts; also the retry record after a replay.
class g_IntoMainScene {
public:
    OPEN_MAIN_SCENE_STAGE OpenMainScneStage = OPEN_MAIN_SCENE_STAGE::NORMAL;
    // The stage whose ready screen opens; absent for NORMAL and WEEKLY_RANK_STAGE.
    std::optional<r_stage_info> RefStageInfoForOpenNextStage;

    g_IntoMainScene() = default;
    g_IntoMainScene(OPEN_MAIN_SCENE_STAGE aOpenMainSceneStage,
                    std::optional<r_stage_info> aStageInfoForOpenNextStage)
        : OpenMainScneStage(aOpenMainSceneStage),
          RefStageInfoForOpenNextStage(std::move(aStageInfoForOpenNextStage)) {}
};

}  // namespace volix
