#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/Score.h"
#include "core/RefStageRows.h"
#include "core/SceneRecords.h"
#include "core/ValueClasses.h"

namespace volix::engine {
class GameObject;
}

namespace volix {

// The special-tile and skill flags of the character-option controller.
struct ItemOptionFlags {
    bool isSeekOption = false;
    bool isAddTime = false;
    bool isSeek = false;
    bool isScavenger = false;
    bool isQuestion = false;
    bool isAlphabet = false;
    bool isBomb = false;
    bool isGerm = false;
    bool isBlind = false;
};

// Play items of the play scene (`GameState.ITEM_TYPE`).
enum class ITEM_TYPE : int { SHUFFLE = 0, BEAK = 1, BEAK3 = 2, BOMB = 3, HINT = 4 };

// What the board needs of the play scene, the data manager, the characters, the tutorial and the
// sound and popup services. The play scene implements it; tests use a fake.
class BoardServices {
public:
    virtual ~BoardServices() = default;

    // Play hand-over record and world-rank mode.
    virtual const r_stage_info& GetSelectStageInfo() const = 0;
    virtual bool GetIsRankPlay() const = 0;
    // The tile atlas of the hand-over record, by resource name; empty keeps the template's atlas.
    virtual std::string GetTileAtlas() const { return {}; }
    virtual bool IsEasyComboItemActive() const = 0;
    virtual bool IsEasyModeItemActive() const = 0;
    virtual bool IsPointAddItemActive() const = 0;
    virtual bool IsTimeAddItemActive() const = 0;
    virtual void SetPassiveItemInit() = 0;  // clears the four booster flags
    virtual void ClearRetry() = 0;          // the retry record becomes none
    // The data manager's main-scene and retry records (either may be none) and its reference stage
    // list, for the replay; the lookup gives null when the list has no row for the id.
    virtual std::shared_ptr<g_IntoMainScene>& IntoMainScene() = 0;
    virtual std::shared_ptr<g_IntoMainScene>& IntoRetry() = 0;
    virtual const r_stage_info* FindRefStageInfo(int stageId) const = 0;
    virtual int TutorialState() const = 0;  // 0 when no tutorial runs

    // Player record and collection data.
    virtual int PlayerItemCount(ITEM_TYPE type) const = 0;
    virtual int MadeCharacterCount() const = 0;
    virtual const std::vector<Score::BuffRow>& RefBuff() const = 0;

    // Play-scene manager. The board's events go on the scene's bus (EventManager).
    virtual void UsingItems(ITEM_TYPE type) = 0;  // consumes one item
    virtual void ButtonsColliderSetting(bool onOff) = 0;
    virtual void RegistBackButton() = 0;
    virtual void SetItemButtonInactive(bool breakable) = 0;
    virtual void BeakItemHintOff() = 0;
    virtual void StopFeverEffect() = 0;
    virtual int BombItemCount() const = 0;
    virtual bool BgmOnOff() const = 0;
    virtual void SetCurrentStageName(const std::string& name) = 0;
    virtual void PlayReadyBanner(std::function<void()> onAnimationFinish) = 0;
    virtual void HurryEff() = 0;
    virtual void ShowContinue() = 0;
    virtual void InitForClear(int score, int bonusScore, int stars, float clearTime,
                              const r_stage_info& stage) = 0;
    virtual void InitForFaile(const r_stage_info& stage) = 0;
    virtual void InitForWorldRank(int score, int bonusScore, float clearTime, int newRank,
                                  const r_stage_info& stage) = 0;
    virtual void ClickMainButton() = 0;

    // Stage-finish bookkeeping; every callback runs once, when the work is done.
    virtual void StageFinish(int clearScore, int stars, float clearTime, int stageId, int isRevival,
                             std::function<void()> onFinish) = 0;
    virtual void SetMissionProgress(int missionId, int count, std::function<void()> onSaved) = 0;
    virtual void WorldRankPlayCheck(std::function<void(int)> onAnswer) = 0;
    virtual void WorldRankPlayFinish(int clearScore, float clearTime, int stageId,
                                     std::function<void(int)> onRank) = 0;

    // Character options.
    virtual ItemOptionFlags& OptionFlags() = 0;
    virtual const std::vector<optionClass>& GetOptionList() const = 0;
    // The start-of-stage option roll; onDone runs when it has played out.
    virtual void RunItemOptionInit(std::function<void()> onDone) = 0;
    // The item animation (hint or multi-eraser); onDone runs when it has ended.
    virtual void ItemEffectAnimation(ITEM_TYPE type, std::function<void()> onDone) = 0;

    // Sound, vibration and popups.
    virtual void SoundInit() = 0;
    virtual void PlayBGM(int id, bool play) = 0;
    virtual void PlaySFX(int id) = 0;
    // Not looping, paused and resumed by the play scene's pause; none while effects are off.
    virtual void StartSixSecondSound(int id) = 0;
    virtual void StopSixSecondSound() = 0;
    virtual bool VibOnOff() const = 0;
    virtual void Vibrate() = 0;
    virtual void ShowMessagePopup(const std::string& textKey, std::function<void()> onConfirm) = 0;

    // The root of the play scene's stage-info popup ("PopupBG" with its labels); none without one.
    virtual engine::GameObject* RootPopupInfo() const { return nullptr; }
};

}  // namespace volix
