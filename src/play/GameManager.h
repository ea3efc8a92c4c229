#pragma once

#include <memory>
#include <optional>
#include <stack>
#include <string>

#include "board/BoardServices.h"
#include "board/GameData.h"
#include "core/EventManager.h"
#include "core/RefStageRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace volix::ui {
class Label;
class Panel;
class Sprite;
}  // namespace volix::ui

namespace volix {

class TileManager;
class FeverEffectCtr;
class ReadyEffectCtr;
class ContinueCtr;
class StageFinishCtr;
class PlayItemBuyCtr;
class PlayOptionCtr;

// The play scene's controller on "@GameManager": the heads-up display around the board, the
// dispatcher of item, option and result events, pause and continue, the back key and the exits
// to the main scene.
class GameManager : public engine::Component {
public:
    // The live manager; without one in the scene a bare one is made on "GameManager".
    static GameManager& Instance();
    // The live manager or null, for callers that must not create one.
    static GameManager* Existing();

    static constexpr const char* WEEKLY_RANK_PROGRESS_BAR = "weekly_ranking_gauge";
    static constexpr const char* WEEKLY_RANK_PROGRESS_BG = "weekly_ranking_gauge_bar";
    static constexpr const char* WEEKLY_RANK_ICON = "weekly_ranking_icon";
    static constexpr int SFX_HINT_ITEM = 8200022;
    static constexpr int BGM_920599 = 920599;

    // Components of the scene's panels, attached when the scene starts.
    engine::Handle<FeverEffectCtr> feverEffectCtr;
    engine::Handle<ReadyEffectCtr> readyEffectCtr;
    // The continue offer and the result panel (null until attached, or when their scene objects
    // are missing).
    ContinueCtr* GetContinueCtr() const;
    void SetContinueCtr(ContinueCtr* ctr);
    volix::StageFinishCtr* GetStageFinishCtr() const;
    void SetStageFinishCtr(volix::StageFinishCtr* ctr);
    engine::Handle<PlayOptionCtr> m_ScriptItemOptionCtr;

    engine::Handle<engine::GameObject> goHintItemButton, goBeakItemButton, goBeak3ItemButton,
        goShuffleItemButton;
    engine::Handle<engine::GameObject> goBeakItemHint;
    engine::Handle<engine::GameObject> goHintCount, goBeakCount, goBeak3Count, goShuffleCount;
    engine::Handle<engine::GameObject> goHintBuyButton, goBeakBuyButton, goBeak3BuyButton, goShuffleBuyButton;
    engine::Handle<engine::GameObject> goItemBuyPopup;
    engine::Handle<PlayItemBuyCtr> _playItemBuyCtr;
    std::string currentAtlas;
    engine::Handle<ui::Sprite> countrySprite;
    engine::Handle<ui::Label> stageNameLabel;
    engine::Handle<TileManager> m_ScriptTileManager;
    engine::Handle<engine::GameObject> m_RootInGameMap, m_RootInGameMenu, m_RootPopupInfo;
    engine::Handle<engine::GameObject> m_BGMButton, m_SoundButton;
    bool bgmOnOff = true;
    bool effectOnOff = true;
    int bombItemCount = 10;
    engine::Handle<ui::Label> shuffleItemCountLabel, beakItemCountLabel, beak3ItemCountLabel,
        hintItemCountLabel;
    bool isBreakable = true;
    engine::Handle<engine::GameObject> anchorBottom, anchorTop;
    std::string currentStageName;
    engine::Handle<engine::GameObject> goPauseButton;
    engine::Handle<ui::Sprite> progressBar, progressBG;
    engine::Handle<engine::GameObject> goPause, goPausePopup;
    engine::Handle<engine::GameObject> goContinueButton, goRetryButton, goMainButton;
    std::optional<r_stage_info> refStageInfo;
    bool isWorldRankPlay = false;
    engine::Handle<engine::GameObject> uiRoot;
    engine::Handle<ui::Panel> preventTouchPanel;
    std::string item_use_query;
    std::stack<EVENT_TYPE> stack;

    // Scene-set parts: the board, and the real services it is given.
    BoardServices* boardServices() const { return boardServices_.get(); }

    bool GetIsRankPlay() const { return isWorldRankPlay; }
    FeverEffectCtr* GetFeverEffectCtr() const { return feverEffectCtr.Get(); }
    void BeakItemHintOff();
    void ButtonsColliderSetting(bool onOff);
    void SetItemButton(int aHint, int aBeak, int aBeak3, int aShuffle);
    void SetItemButtonInactive(bool unused = true);
    void SetItemButtonActive();
    void GameStart();
    void RegistBackButton();
    void SetActive(GameState::PLAY_STATE state);

    void ClickPauseButton(engine::GameObject* button);
    engine::Routine ClickContinueButton(engine::GameObject* button);
    engine::Routine ClickMainButton(engine::GameObject* button);
    engine::Routine ClickRetryButton(engine::GameObject* button);
    void GameExitToMainScene();
    void GameExitToNextStage();
    engine::Routine RequestLoading();

    void SetBGM(engine::GameObject* button);
    void BMGOnOff();
    void SetSound(engine::GameObject* button);
    void SoundOnOff();

    void StackPush(EVENT_TYPE e);
    void RegisterEvent();
    void OnEvent(EVENT_TYPE aEventType, engine::Component* sender, const EventParams& params);

    // Play items (GameManagerItems.cpp).
    void UsingItems(ITEM_TYPE type);
    void ClickBuyButton(engine::GameObject* button);

    void onBtnShuffle();
    // A save now holds this count of the play item (a purchase): failed uses fall back to it.
    void NoteSavedItemCount(int itemId, int count);

    // True once a leave path (main, retry, next, exit) began: no second one starts.
    bool IsLeaving() const { return leaving_; }
    // The back-key watcher's one check of a key press; the routine calls it, tests may too.
    void OnBackKey();
    // The number of times the scene load to "MainScene" was asked for, for tests.
    int MainSceneLoads() const { return mainSceneLoads_; }
    // How often the start banner handed play over, for tests.
    int BackButtonRegistrations() const { return backButtonRegistrations_; }

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Routine StartSequence();
    engine::Routine BackKeyWatcher();
    engine::Routine PauseRoutine();
    engine::Routine PlaySFX(engine::Handle<engine::GameObject> button);
    bool BeginLeave();
    void LoadMainScene();
    void AttachPanels();
    void ShowStageIcon(const r_stage_info& stage);
    void SetToggleLook(engine::GameObject* toggle, bool on);
    // What the save holds of each play item, and the use saves still running, so that a failed
    // save can put memory back once the saves of that item have settled.
    struct ItemSave {
        int saved = 0;
        int pending = 0;
        bool known = false;
    };
    ItemSave itemSaves_[5];
    void ItemSaveDone(ITEM_TYPE type, bool ok, int value);
    engine::Handle<engine::Component> continueCtr_;
    engine::Handle<engine::Component> stageFinishCtr_;
    std::unique_ptr<BoardServices> boardServices_;
    engine::RoutineHandle backWatcher_;
    engine::RoutineHandle pauseRoutine_;
    bool leaving_ = false;
    int mainSceneLoads_ = 0;
    int backButtonRegistrations_ = 0;
};

}  // namespace volix
