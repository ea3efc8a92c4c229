#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/PlayerRows.h"
#include "core/RefCharacterRows.h"
#include "core/RefStageRows.h"
#include "core/ServerRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "engine/Vector.h"

namespace volix::ui {
class Grid;
class Label;
class Panel;
class ParticleSystem;
class Sprite;
class Animator;
}  // namespace volix::ui

namespace volix {

class EffectCtr;
class TileManager;

// The result panel of the play scene on "AnchorCenter/StageFinish": the clear and fail boards,
// the world-rank result, the stage ranking row and the three ways out (replay, next, exit).
// Families: StageFinishCtr.cpp (creation, clear, fail), StageFinishButtons.cpp,
// StageFinishWorldRank.cpp, StageRanking.cpp.
class StageFinishCtr : public engine::Component {
public:
    static constexpr const char* PIECE_GRADE_1 = "piece_1";
    static constexpr const char* PIECE_GRADE_2 = "piece_2";
    static constexpr const char* PIECE_GRADE_3 = "piece_3";
    static constexpr const char* PIECE_GRADE_4 = "piece_4";
    static constexpr const char* PIECE_GRADE_5 = "piece_5";
    // The stage whose first clear opens the package store.
    static constexpr int kStoreStageId = 200111010;
    static constexpr const char* STAGE_RANKING_PAGE = "Ranking/GetStageRanking";
    // Ranking requests after a failed transfer, each 1 s of real time after the last.
    static constexpr int kRankingRetries = 3;

    // Widgets, found at creation under the component's object.
    engine::Handle<ui::Panel> panel;
    engine::Handle<ui::Grid> stageRankingGrid;
    engine::Handle<engine::GameObject> goStageRanking;
    engine::Handle<engine::GameObject> goResultPanel;
    std::array<engine::Handle<ui::Sprite>, 3> starSprite;
    std::array<engine::Handle<EffectCtr>, 3> starParticle;
    engine::Handle<ui::ParticleSystem> podParticle;
    engine::Handle<ui::Label> stageNameLabel, stageNumberLabel;
    engine::Handle<engine::GameObject> goWhiteBoard, goRewards;
    engine::Handle<ui::Grid> rewardGrid;
    std::array<engine::Handle<engine::GameObject>, 4> goRewardObject;
    std::array<engine::Handle<ui::Sprite>, 4> rewardSprite;
    engine::Handle<ui::Sprite> rewardPieceSprite;
    std::array<engine::Handle<ui::Label>, 4> rewardLabel;
    engine::Handle<ui::Label> scoreLabel;
    engine::Handle<engine::GameObject> scoreBonusTag;
    engine::Handle<ui::Label> scoreBonusPer;
    engine::Handle<ui::Sprite> playerCharacter, playerCharacter1, playerCharacter2;
    engine::Handle<engine::GameObject> goDefeatBoard, goRankingNoClearNotice, goButtonRoot;
    engine::Handle<engine::GameObject> goReplayButton, goExitButton, goNextButton;
    engine::Handle<engine::GameObject> goClearPanel;
    std::array<engine::Handle<engine::GameObject>, 4> goFirework;
    std::array<engine::Handle<ui::ParticleSystem>, 4> particle;
    engine::Handle<ui::ParticleSystem> starSpread;
    engine::Handle<engine::GameObject> goClearEffect;
    engine::Handle<engine::GameObject> goRewardPanel;
    engine::Handle<ui::Sprite> rewardSpr, rewardPieceSpr;
    engine::Handle<engine::GameObject> bg;
    engine::Vector3 originBG{0, 0, 0};
    engine::Handle<ui::Label> rewardNameLabel, rewardCountLabel;
    engine::Handle<engine::GameObject> goRewardEffect, goRewardConfirmButton;

    // The world-rank result and the weekly defeat board.
    engine::Handle<engine::GameObject> goRankResultPanel;
    engine::Handle<ui::Sprite> rankRewardSprite;
    engine::Handle<ui::Label> rankRewardLabel;
    engine::Handle<engine::GameObject> rewardBox;
    std::array<engine::Handle<ui::Sprite>, 6> rankScore;
    engine::Handle<ui::Label> rankMaxScoreLabel;
    engine::Handle<engine::GameObject> maxScoreNew;
    engine::Handle<ui::Label> playerRankingLabel, playerRankUpLabel;
    engine::Handle<ui::ParticleSystem> podParticleRank, starExplo;
    engine::Handle<engine::GameObject> goRankExitButton, goRankNextButton;
    engine::Handle<engine::GameObject> goWeeklyDefeatBoard, goRankCloseButton, goRankRetryButton;

    // State.
    p_stage_reward psr;
    std::optional<r_stage_info> refStageInfo;
    std::optional<p_stage_info> playerStageInfo;
    std::optional<r_character_norm> refCharacter;
    int getStarCount = 0;
    int endScore = 0;
    int bonusScore = 0;
    bool isEnd = false;
    const std::array<std::string, 3> starActiveSpriteName = {"result_star_2", "result_star_1",
                                                             "result_star_3"};
    std::string currencyAtlas;
    std::optional<p_worldrank_info> oldPlayerScore;
    std::optional<b_player_ranking_worldrank> oldPlayerRank;
    int playerNewRanking = 0;
    std::vector<b_stage_ranking> stageRankingInfoList;
    std::optional<b_stage_ranking> playerRankingInfo;

    // --- Clear and fail (StageFinishCtr.cpp) ---
    void InitForClear(int aGetScore, int aBonusScore, int aGetStar, float aClearTime,
                      const r_stage_info& aStageInfo);
    void InitForFaile(const r_stage_info& aStageInfo);
    static void ConvertPieceSprite(ui::Sprite* aSprite, int aGrade);
    engine::Routine ShowClear();
    engine::Routine ClearAnimation();
    engine::Routine ClearEffect();
    engine::Routine EffectOn(int i);
    engine::Routine ScoreEffect();
    engine::Routine RewardPanelEffect();
    engine::Routine RequestClearAnimation();
    engine::Routine CoRewardConfirmButtonClick(engine::Handle<engine::GameObject> goButton);
    void RewardConfirmButtonClick(engine::GameObject& goButton);
    // The back key: once the result can be left it starts the exit path; true while the result
    // board shows.
    bool GetResultPanelOn();
    bool GetResultPanelOn2() const;
    void TestEffect();

    // --- Leave paths (StageFinishButtons.cpp) ---
    void ReplayerButtonClick(engine::GameObject& goButton);
    void NextButtonClick(engine::GameObject& goButton);
    void ExitButtonClick(engine::GameObject& goButton);
    engine::Routine CoReplayerButtonClick(engine::Handle<engine::GameObject> goButton);
    engine::Routine CoNextButtonClick(engine::Handle<engine::GameObject> goButton);
    engine::Routine CoExitButtonClick(engine::Handle<engine::GameObject> goButton);
    engine::Routine RequestLoading();
    engine::Routine CorequestLoading();
    // True once one leave path began: one path per result.
    bool IsLeaving() const { return leaving_; }

    // --- World-rank result (StageFinishWorldRank.cpp) ---
    void InitForWorldRank(int aGetScore, int aBonusScore, float aClearTime, int aNewRank,
                          const r_stage_info& aStageInfo);
    engine::Routine ShowClearRank();
    engine::Routine RankScoreEffect();

    // --- Stage ranking row (StageRanking.cpp) ---
    // `OnGetStageRankingFinish` gets 0 after a reply and -1 after each failed attempt.
    void GetStageRanking(int aPlayerUID, int aStageID, std::function<void(int)> OnGetStageRankingFinish);
    engine::Routine CoGetStageRanking(int aPlayerUID, int aStageID,
                                      std::function<void(int)> OnGetStageRankingFinish);
    engine::Routine CoRequestGetStageRanking();
    void StageRankingUpdate();

    // True while the reward pop-up is open.
    bool IsRewardPanelOpen() const;
    // Run when the tutorial's fireworks have played, with the step object the lesson moves on
    // by ("2_Map"'s fifth child); the tutorial fills it.
    std::function<void(engine::GameObject& step)> onTutorialFireworksEnd;
    // How often the package store was opened for this result.
    int PackageStoreOpens() const { return packageStoreOpens_; }

    void OnCreate() override;

private:
    void FindWidgets();
    void BindButtons();
    void FillTeam();
    void FillRewardCells();
    void HideRankingParticle();
    void ShowStageRanking(bool show);
    // Marks the one leave path of this result; false when one already began.
    bool BeginLeave();
    static bool IsRankPlay();
    TileManager* Board() const;
    void OpenPackageStoreOnce();
    void SetRankDigit(int place, int digit);
    std::string CharacterAtlasName(int characterId) const;
    void StartRankingRequest(int attemptsLeft);

    bool leaving_ = false;
    int packageStoreOpens_ = 0;
};

}  // namespace volix
