/*
 * Answers the board's questions and carries out its requests by passing them to the play-scene
 * manager, the data manager and the sound, effect and popup services. Where a record or component
 * is absent, queries give a neutral answer such as false, zero or an empty list. The ready banner
 * and the option steps run their callback at once when their component is absent, so the board's
 * sequence goes on. The little state kept here is the six-second sound's handle, a buffer for buff
 * rows and spare option flags.
 */
#include "play/PlayBoardServices.h"

#include <utility>

#include "board/TileManager.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "play/FeverEffectCtr.h"
#include "play/GameManager.h"
#include "play/PlayOptionCtr.h"
#include "play/PlayPanels.h"
#include "play/ReadyEffectCtr.h"
#include "play/WarningCtr.h"
#include "server/GameDataManager.h"
#include "services/Audio.h"
#include "services/EffectManager.h"
#include "services/PopUpManager.h"
#include "services/SoundManager.h"
#include "ui/Find.h"

namespace volix {

namespace {

// A function-local static outlives every caller, so a reference to it can be returned without
// dangling.
const r_stage_info& NoStage() {
    static const r_stage_info none;
    return none;
}

// Null while no play-scene record is set, so each caller tests it before reading.
g_IntoPlayScene* Into() {
    return GameDataManager::Ins().G_IntoPlayScene.get();
}

// Sound effects play on the sound service; nobody waits for them.
void StartSound(int id) {
    SoundManager& sound = SoundManager::Instance();
    sound.StartRoutine(sound.PlaySFX(id));
}

}  // namespace

PlayBoardServices::PlayBoardServices(GameManager& manager) : manager_(manager) {}

// Callers get a valid reference even with no record or no selected stage, but the row is then a
// default-made one rather than a real stage.
const r_stage_info& PlayBoardServices::GetSelectStageInfo() const {
    const g_IntoPlayScene* into = Into();
    const r_stage_info* stage = into != nullptr ? into->GetSelectStageInfo() : nullptr;
    return stage != nullptr ? *stage : NoStage();
}

bool PlayBoardServices::GetIsRankPlay() const {
    return manager_.GetIsRankPlay();
}

// A lesson decides only when it names an atlas. If its name is empty, the choice falls through to
// the play-scene record's atlas, and without that record the result is an empty string.
std::string PlayBoardServices::GetTileAtlas() const {
    // A lesson's tiles take the lesson's atlas (the second country's in the last two lessons).
    if (TutorialState() != 0)
        if (const auto& lesson = GameDataManager::Ins().G_IntoTutorial;
            lesson && !lesson->GetTileAtlas().empty())
            return lesson->GetTileAtlas();
    const g_IntoPlayScene* into = Into();
    return into != nullptr ? into->GetTileAtlas() : std::string();
}

bool PlayBoardServices::IsEasyComboItemActive() const {
    return Into() != nullptr && Into()->isEasyComboItemActive;
}
bool PlayBoardServices::IsEasyModeItemActive() const {
    return Into() != nullptr && Into()->isEasyModeItemActive;
}
bool PlayBoardServices::IsPointAddItemActive() const {
    return Into() != nullptr && Into()->isPointAddItemActive;
}
bool PlayBoardServices::IsTimeAddItemActive() const {
    return Into() != nullptr && Into()->isTimeAddItemActive;
}

void PlayBoardServices::SetPassiveItemInit() {
    if (g_IntoPlayScene* into = Into()) into->SetPassiveItemInit();
}

// Drops the data manager's share of the record; another holder of the shared pointer would still
// keep it alive.
void PlayBoardServices::ClearRetry() {
    GameDataManager::Ins().G_IntoRetry.reset();
}

// Returns the data manager's own pointer by reference, so the board can replace or reset the
// record in place. An assignment through it is seen by everyone who reads the data manager.
std::shared_ptr<g_IntoMainScene>& PlayBoardServices::IntoMainScene() {
    return GameDataManager::Ins().G_IntoMainScene;
}

std::shared_ptr<g_IntoMainScene>& PlayBoardServices::IntoRetry() {
    return GameDataManager::Ins().G_IntoRetry;
}

// Scans from the front, so the first row wins if an id is repeated. Null means either no list or
// no such row. The pointer leads into the data manager's list, so it must not be kept after that
// list is replaced.
const r_stage_info* PlayBoardServices::FindRefStageInfo(int stageId) const {
    const auto& list = GameDataManager::Ins().RefStageInfoList;
    if (!list) return nullptr;
    for (const r_stage_info& row : *list)
        if (row._stage_id() == stageId) return &row;
    return nullptr;
}

// tutorialState is a function that may be unset. Zero then reads as no lesson, which GetTileAtlas
// relies on.
int PlayBoardServices::TutorialState() const {
    const auto& state = EffectManager::Ins().tutorialState;
    return state ? state() : 0;
}

// Bombs come from the manager, where UsingItems counts them down, and the other types from the
// player record. The player test comes first, so without a player record bombs read as zero too.
int PlayBoardServices::PlayerItemCount(ITEM_TYPE type) const {
    const p_info* player = GameDataManager::Ins().PlayerInfo.get();
    if (player == nullptr) return 0;
    switch (type) {
        case ITEM_TYPE::HINT:
            return player->_hint_item_count();
        case ITEM_TYPE::SHUFFLE:
            return player->_shuffle_item_count();
        case ITEM_TYPE::BEAK:
            return player->_beak_item_count();
        case ITEM_TYPE::BEAK3:
            return player->_beak3_item_count();
        case ITEM_TYPE::BOMB:
            return manager_.bombItemCount;
    }
    return 0;
}

// A character counts as made once its level is above zero: levels 0, 1 and 3 give 2.
int PlayBoardServices::MadeCharacterCount() const {
    const auto& list = GameDataManager::Ins().PlayerCharacterInfoList;
    int made = 0;
    if (list)
        for (const p_character_info& row : *list) made += row._character_level() > 0 ? 1 : 0;
    return made;
}

// Refills one member buffer on each call, turning the data manager's rows into the board's row
// type. A reference from an earlier call shows the new rows, and iterators into it are no longer
// valid.
const std::vector<Score::BuffRow>& PlayBoardServices::RefBuff() const {
    buffs_.clear();
    if (const auto& list = GameDataManager::Ins().RefBuff)
        for (const r_buff& row : *list)
            buffs_.push_back({row._buff_kind(), row._buff_level(), row._buff_value(), row._buff_condition()});
    return buffs_;
}

void PlayBoardServices::UsingItems(ITEM_TYPE type) {
    manager_.UsingItems(type);
}
void PlayBoardServices::ButtonsColliderSetting(bool onOff) {
    manager_.ButtonsColliderSetting(onOff);
}
void PlayBoardServices::RegistBackButton() {
    manager_.RegistBackButton();
}
// The flag is stored before the buttons change, so the manager's state already agrees with them
// during the call.
void PlayBoardServices::SetItemButtonInactive(bool breakable) {
    manager_.isBreakable = breakable;
    manager_.SetItemButtonInactive(breakable);
}
void PlayBoardServices::BeakItemHintOff() {
    manager_.BeakItemHintOff();
}
void PlayBoardServices::StopFeverEffect() {
    if (FeverEffectCtr* fever = manager_.GetFeverEffectCtr()) fever->StopEffect();
}
int PlayBoardServices::BombItemCount() const {
    return manager_.bombItemCount;
}
bool PlayBoardServices::BgmOnOff() const {
    return manager_.bgmOnOff;
}
void PlayBoardServices::SetCurrentStageName(const std::string& name) {
    manager_.currentStageName = name;
}

// Without a banner the callback runs at once, before this method returns, so a caller must be
// ready for that. An empty callback is accepted on that path.
void PlayBoardServices::PlayReadyBanner(std::function<void()> onAnimationFinish) {
    if (ReadyEffectCtr* ready = manager_.readyEffectCtr.Get())
        ready->PlayAnimation(std::move(onAnimationFinish));
    else if (onAnimationFinish)
        onAnimationFinish();
}

// Looks the warning up by its path on each call. If the object or its WarningCtr is absent,
// nothing happens.
void PlayBoardServices::HurryEff() {
    engine::GameObject* warning = ui::FindObject(manager_.uiRoot.Get(), "AnchorCenter/WarningEffect");
    if (WarningCtr* ctr = warning != nullptr ? warning->Get<WarningCtr>() : nullptr) ctr->HurryEff();
}

void PlayBoardServices::ShowContinue() {
    ShowContinueOffer(manager_);
}
void PlayBoardServices::InitForClear(int score, int bonusScore, int stars, float clearTime,
                                     const r_stage_info& stage) {
    ShowClearResult(manager_, score, bonusScore, stars, clearTime, stage);
}
void PlayBoardServices::InitForFaile(const r_stage_info& stage) {
    ShowFailResult(manager_, stage);
}
void PlayBoardServices::InitForWorldRank(int score, int bonusScore, float clearTime, int newRank,
                                         const r_stage_info& stage) {
    ShowWorldRankResult(manager_, score, bonusScore, clearTime, newRank, stage);
}
// The click is a coroutine, so it is started on the manager, which is a component and can run it.
// Null is passed because no button was pressed.
void PlayBoardServices::ClickMainButton() {
    manager_.StartRoutine(manager_.ClickMainButton(nullptr));
}

void PlayBoardServices::StageFinish(int clearScore, int stars, float clearTime, int stageId, int isRevival,
                                    std::function<void()> onFinish) {
    GameDataManager::Ins().StageFinish(clearScore, stars, clearTime, stageId, isRevival, std::move(onFinish));
}
void PlayBoardServices::SetMissionProgress(int missionId, int count, std::function<void()> onSaved) {
    GameDataManager::Ins().SetMissionProgress(missionId, count, std::move(onSaved));
}
void PlayBoardServices::WorldRankPlayCheck(std::function<void(int)> onAnswer) {
    GameDataManager::Ins().WorldRankPlayCheck(std::move(onAnswer));
}
void PlayBoardServices::WorldRankPlayFinish(int clearScore, float clearTime, int stageId,
                                            std::function<void(int)> onRank) {
    GameDataManager::Ins().WorldRankPlayFinish(clearScore, clearTime, stageId, std::move(onRank));
}

// Both paths give a writable reference. The test must match the one in RunItemOptionInit, or the
// board would read one set of flags while the other is reset.
ItemOptionFlags& PlayBoardServices::OptionFlags() {
    if (PlayOptionCtr* ctr = manager_.m_ScriptItemOptionCtr.Get()) return ctr->OptionFlags();
    return spareFlags_;
}
const std::vector<optionClass>& PlayBoardServices::GetOptionList() const {
    if (PlayOptionCtr* ctr = manager_.m_ScriptItemOptionCtr.Get()) return ctr->GetOptionList();
    return noOptions_;
}
void PlayBoardServices::RunItemOptionInit(std::function<void()> onDone) {
    if (PlayOptionCtr* ctr = manager_.m_ScriptItemOptionCtr.Get()) {
        ctr->ItemOptionInit(std::move(onDone));
        return;
    }
    // Without an option component this method does the ending itself: reset, notice, callback. The
    // reset comes first so that a listener reading the flags during the notice finds them cleared,
    // and the notice must still go out for those waiting on it.
    spareFlags_ = ItemOptionFlags{};
    EventManager::Ins().PostNotification(EVENT_TYPE::END_CHARACTER_OPTION, &manager_);
    if (onDone) onDone();
}
// The effect is only shown if there is a component to play it, but onDone runs either way, here at
// once.
void PlayBoardServices::ItemEffectAnimation(ITEM_TYPE type, std::function<void()> onDone) {
    if (PlayOptionCtr* ctr = manager_.m_ScriptItemOptionCtr.Get()) {
        ctr->ItemEffectAnimation(type, std::move(onDone));
        return;
    }
    if (onDone) onDone();
}

void PlayBoardServices::SoundInit() {
    SoundManager::Instance().Init();
}
void PlayBoardServices::PlayBGM(int id, bool play) {
    SoundManager& sound = SoundManager::Instance();
    sound.StartRoutine(sound.PlayBGM(id, play));
}
void PlayBoardServices::PlaySFX(int id) {
    StartSound(id);
}
// The source is kept because this sound, unlike those of PlaySFX, can later be stopped, paused or
// resumed. With sound effects switched off nothing is started.
void PlayBoardServices::StartSixSecondSound(int id) {
    if (!SoundManager::Instance().effectOnOff) return;
    sixSecond_ = SoundManager::Instance().PlaySFXPauseable(id, false);
}
// Resetting the handle makes a second stop harmless, as does a stop before any start: there is no
// source to act on.
void PlayBoardServices::StopSixSecondSound() {
    if (AudioSource* source = sixSecond_.Get()) source->Stop();
    sixSecond_.Reset();
}
void PlayBoardServices::PauseSixSecondSound() {
    SoundManager::Instance().PauseSFX(sixSecond_);
}
void PlayBoardServices::UnPauseSixSecondSound() {
    SoundManager::Instance().UnPauseSFX(sixSecond_);
}
bool PlayBoardServices::VibOnOff() const {
    return SoundManager::Instance().vibOnOff;
}
// Does nothing without a running engine. The player's vibration setting is not tested here, so a
// caller that respects it must ask VibOnOff first.
void PlayBoardServices::Vibrate() {
    if (engine::Engine* engine = engine::Engine::Current()) engine->GetDevice().Vibrate();
}

// A key without an entry is shown as the text itself, so the popup is not blank. The wrapper drops
// the object the popup passes in and accepts an empty onConfirm.
void PlayBoardServices::ShowMessagePopup(const std::string& textKey, std::function<void()> onConfirm) {
    const std::string* text = Message::Ins().Find(textKey);
    PopUpManager::Instance().displayPopupMessage(text != nullptr ? *text : textKey,
                                                 [onConfirm = std::move(onConfirm)](engine::GameObject&) {
                                                     if (onConfirm) onConfirm();
                                                 });
}

engine::GameObject* PlayBoardServices::RootPopupInfo() const {
    return manager_.m_RootPopupInfo.Get();
}

}  // namespace volix
