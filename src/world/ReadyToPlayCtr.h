#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "board/MiniMap.h"
#include "core/Constants.h"
#include "core/EventManager.h"
#include "core/PlayerRows.h"
#include "core/RefCharacterRows.h"
#include "core/RefStageRows.h"
#include "core/RefStoreRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "ui/Tween.h"

namespace volix::ui {
class Label;
class Sprite;
}  // namespace volix::ui

namespace volix {

class WorldLinks;
class TileInfo;
class g_IntoPlayScene;
class p_info;

// One booster or play-item row of the ready screen, made from "PF_ReadyToPlayItem".
class ReadyToPlayItemCtr : public engine::Component {
public:
    std::shared_ptr<WorldLinks> links;
    r_playitem playItemInfo;
    engine::Handle<ui::Label> titleLabel;
    engine::Handle<ui::Label> itemCntLabel;
    engine::Handle<ui::Sprite> itemSprite;
    engine::Handle<engine::GameObject> goEquipButton;
    engine::Handle<ui::Label> equipButtonLabel;
    engine::Handle<engine::GameObject> goItemBuyButton;

    const r_playitem& GetPlayItemInfo() const { return playItemInfo; }

    void OnCreate() override;
    void Init(const r_playitem& aPlayItemInfo);
    void ItemRenew();
    engine::Routine EquipButtonClick(engine::GameObject* goButton);
    engine::Routine ItemBuyButtonClick(engine::GameObject* goButton);
    void EquipButtonInactive();

    // The player's count of an item id, -1 for an id no count belongs to; the booster flag, or
    // null for an item that has none.
    static int CountOf(const p_info& player, int itemId);
    static bool* FlagOf(g_IntoPlayScene& into, int itemId);

private:
    void ShowEquipState(bool on);
    std::string countTemplate_;
};

// The stage-ready screen: the stage's summary, preview, rewards and team; boosters, the
// carrier spend and the way into play.
class ReadyToPlayCtr : public engine::Component {
public:
    static constexpr const char* CHARACTER_FRAME = "character_frame_";
    static constexpr int kTutorialStage = 200110101;
    static constexpr int kCarrierMinutes = 20;
    static constexpr int kPoolSize = 20;

    std::shared_ptr<WorldLinks> links;
    engine::Handle<engine::GameObject> panel;
    std::shared_ptr<r_stage_info> refStageInfo;
    std::shared_ptr<p_stage_info> playerStageInfo;
    engine::Handle<engine::GameObject> goGameReadyButton, goGameStartButton, goCloseButton, goItemCloseButton;
    engine::Handle<engine::GameObject> characterChangeButton, goRewards;
    engine::Handle<ui::Label> timeLimitLabel, titleLabel, missionLabel;
    engine::Handle<ui::Sprite> goWall;
    std::vector<engine::Handle<ReadyToPlayItemCtr>> itemList;
    std::array<engine::Handle<ui::Sprite>, 3> starSprite;
    engine::Handle<engine::GameObject> rewardPieceGrid, rewardPiece1, rewardPiece2;
    engine::Handle<ui::Sprite> pieceSprite1, pieceSprite2, pieceIcon1, pieceIcon2;
    engine::Handle<ui::Label> rewardPieceLabel1, rewardPieceLabel2;
    std::array<engine::Handle<ui::Sprite>, 3> rewardGold;
    std::array<engine::Handle<ui::Label>, 3> rewardGoldLabel;
    std::array<engine::Handle<ui::Sprite>, 3> rewardGoldGet;
    engine::Handle<engine::GameObject> goPieceInfoButton, goPieceInfoCloseButton, goPieceInfoPanel,
        pieceInfoPopup;
    std::array<engine::Handle<ui::Sprite>, 2> pip_character_sprite, pip_piece_sprite;
    std::array<engine::Handle<ui::Label>, 2> pip_probability_label, pip_piece_amount_label;
    std::array<engine::Handle<engine::GameObject>, 2> pip_info_button;
    const r_character_norm* reward_character_info1 = nullptr;
    const r_character_norm* reward_character_info2 = nullptr;
    std::array<engine::Handle<ui::Sprite>, 3> gradeSprite, characterBackground, characterSprite;
    std::array<engine::Handle<ui::Label>, 3> characterLevel;
    std::array<engine::Handle<engine::GameObject>, 2> emptyLabel;
    engine::Handle<engine::GameObject> grid;
    engine::Handle<engine::GameObject> playInfoPanel, itemListPanel, characterInfoPanel;
    engine::Handle<engine::GameObject> carrierIcon, preventTocuhPanel, goCarrierNoticePopup;
    engine::Handle<engine::GameObject> cnpCloseButton, cnpMailBoxButton, cnpShopButton;
    ui::TweenHandle tweener1, tweener2;

    // The preview, drawn by the builder both stage screens share; the names below are its parts.
    MiniMapBuilder miniMap;
    decltype(MiniMapBuilder::m_MapArray)& m_MapArray = miniMap.m_MapArray;
    decltype(MiniMapBuilder::m_ArrMap)& m_ArrMap = miniMap.m_ArrMap;
    std::vector<engine::Handle<TileInfo>>& m_TileList = miniMap.m_TileList;
    engine::Handle<engine::GameObject> m_RootMap;
    std::vector<int>& QuestTileNo = miniMap.QuestTileNo;
    std::vector<engine::Handle<engine::GameObject>>& questMarkers = miniMap.questMarkers;

    void OnCreate() override;
    // Builds the booster rows and the tile pool from the templates and registers the events.
    void SetUp(std::shared_ptr<WorldLinks> worldLinks);

    void OpenReadyToPlay(const r_stage_info& aStargeInfo, const p_stage_info* aPlayerStageInfo);
    const r_stage_info* GetStageInfo() const { return refStageInfo.get(); }
    void SetCharacterInfo();
    void GameReadyButtonClick(engine::GameObject* goButton);
    void CloseButton(engine::GameObject* goButton);
    engine::Routine ButtonDispatch(engine::GameObject* goButton);
    engine::Routine characterChangeButtonClick(engine::GameObject* goButton);
    void OpenPieceRewardInfo();
    void ClosePieceRewardInfo();
    void SetPieceBG(int grade, ui::Sprite* pieceSprite);
    void SetPieceBackground(int aGrade, ui::Sprite* aSprite);
    void OnEvent(EVENT_TYPE type, engine::Component* sender, const EventParams& params);

    // The time limit as "hh:mm:ss".
    static std::string TimeText(float seconds);

    // Boosters, carriers and the way into play.
    void GameItemUpdate();
    engine::Routine StartGame(engine::GameObject* goButton);
    engine::Routine TutorialStart();
    void GameStartButtonClickForTutorial(engine::GameObject* goButton);
    void OpenCarrierNoticePopup();
    void CarrierNoticePopupCloseButtonClick(engine::GameObject* goButton);
    void ShopButton(engine::GameObject* goButton);
    void MailBoxButton(engine::GameObject* goButton);
    engine::Routine CarrierEffect();
    engine::Routine CarrierEffect2();
    engine::Routine EffectInit();
    // EffectInit's work, at once: the carrier icon back in place, the screen hidden.
    void ResetCarrierEffect();
    // The refill time after spending one carrier at `now`.
    static DateTime NextCarrierTime(const DateTime& carrierTime, const DateTime& now);

    // The preview.
    engine::Routine SetMiniMap(std::shared_ptr<r_stage_info> aRefStageInfo);
    // The preview's whole build, at once (SetMiniMap runs it and then waits a frame).
    void BuildMiniMap(const std::shared_ptr<r_stage_info>& aRefStageInfo);

    // Result code of the tutorial's server-side carrier spend, -100 before it answered.
    int tutorialCarrierResult = -100;

private:
    void SlideIn(engine::GameObject* go, float fromDy);
    void ShowSubPanels(bool summary);
    void BuildRows();
    engine::Vector3 summaryRest_{}, itemRest_{}, characterRest_{};
    engine::Vector3 pieceInfoScale_{1, 1, 1};
};

}  // namespace volix
