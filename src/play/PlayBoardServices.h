/*
 * Declares the link between the board and the play scene: the board calls the BoardServices
 * interface, and this class passes the calls on to a manager it holds by reference. Stage and
 * record queries, item use, result screens, saves with callbacks, options and sound all go through
 * it. Pausing and resuming the six-second sound lie outside that interface, so whoever calls them
 * needs this concrete type.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "board/BoardServices.h"
#include "engine/Handle.h"

namespace volix {

// Forward declarations are enough, because this header uses the two types only through a handle
// and a reference.
class AudioSource;
class GameManager;

// What the board asks of the play scene, answered from the play-scene manager, the data manager's
// records and the sound and popup services.
class PlayBoardServices : public BoardServices {
public:
    // Explicit, so a GameManager is not turned into a services object by accident.
    explicit PlayBoardServices(GameManager& manager);

    const r_stage_info& GetSelectStageInfo() const override;
    bool GetIsRankPlay() const override;
    std::string GetTileAtlas() const override;
    bool IsEasyComboItemActive() const override;
    bool IsEasyModeItemActive() const override;
    bool IsPointAddItemActive() const override;
    bool IsTimeAddItemActive() const override;
    void SetPassiveItemInit() override;
    void ClearRetry() override;
    std::shared_ptr<g_IntoMainScene>& IntoMainScene() override;
    std::shared_ptr<g_IntoMainScene>& IntoRetry() override;
    // Unlike GetSelectStageInfo, this can come back empty-handed: test the pointer before use.
    const r_stage_info* FindRefStageInfo(int stageId) const override;
    int TutorialState() const override;

    int PlayerItemCount(ITEM_TYPE type) const override;
    int MadeCharacterCount() const override;
    // The returned list is valid until the next call, which refills it.
    const std::vector<Score::BuffRow>& RefBuff() const override;

    void UsingItems(ITEM_TYPE type) override;
    void ButtonsColliderSetting(bool onOff) override;
    void RegistBackButton() override;
    void SetItemButtonInactive(bool breakable) override;
    void BeakItemHintOff() override;
    void StopFeverEffect() override;
    int BombItemCount() const override;
    bool BgmOnOff() const override;
    void SetCurrentStageName(const std::string& name) override;
    void PlayReadyBanner(std::function<void()> onAnimationFinish) override;
    void HurryEff() override;
    void ShowContinue() override;
    void InitForClear(int score, int bonusScore, int stars, float clearTime,
                      const r_stage_info& stage) override;
    void InitForFaile(const r_stage_info& stage) override;
    void InitForWorldRank(int score, int bonusScore, float clearTime, int newRank,
                          const r_stage_info& stage) override;
    void ClickMainButton() override;

    void StageFinish(int clearScore, int stars, float clearTime, int stageId, int isRevival,
                     std::function<void()> onFinish) override;
    void SetMissionProgress(int missionId, int count, std::function<void()> onSaved) override;
    void WorldRankPlayCheck(std::function<void(int)> onAnswer) override;
    void WorldRankPlayFinish(int clearScore, float clearTime, int stageId,
                             std::function<void(int)> onRank) override;

    // Ask again rather than keep the reference: the flags come from the option component while
    // there is one, and from spareFlags_ otherwise.
    ItemOptionFlags& OptionFlags() override;
    const std::vector<optionClass>& GetOptionList() const override;
    void RunItemOptionInit(std::function<void()> onDone) override;
    void ItemEffectAnimation(ITEM_TYPE type, std::function<void()> onDone) override;

    void SoundInit() override;
    void PlayBGM(int id, bool play) override;
    void PlaySFX(int id) override;
    void StartSixSecondSound(int id) override;
    void StopSixSecondSound() override;
    bool VibOnOff() const override;
    void Vibrate() override;
    void ShowMessagePopup(const std::string& textKey, std::function<void()> onConfirm) override;
    engine::GameObject* RootPopupInfo() const override;

    // The pause holds the six-second warning where it is.
    void PauseSixSecondSound();
    void UnPauseSixSecondSound();

private:
    // Not owned, so the manager must outlive this object.
    GameManager& manager_;
    // Empty until StartSixSecondSound stores a source, and again after StopSixSecondSound.
    engine::Handle<AudioSource> sixSecond_;
    // Mutable because RefBuff is const yet refills it. It is a member so that the returned
    // reference outlives the call.
    mutable std::vector<Score::BuffRow> buffs_;
    // In use only while the manager has no option component.
    ItemOptionFlags spareFlags_;
    // Stays empty, and gives GetOptionList something to refer to when there is no option
    // component.
    std::vector<optionClass> noOptions_;
    std::shared_ptr<g_IntoMainScene> noRecord_;
};

}  // namespace volix
