/*
 * Holds the steps the reward screens share: collecting the lists a claim works on, running its
 * save script, asking for the reward popup, the press feedback and the two parts of the stamping
 * show. A claim changes memory before SaveClaim runs; that routine then either keeps the changes
 * or takes them back. The routines that wait hold handles and test them after each wait, as a
 * window may close meanwhile.
 */
#include "rewards/RewardSave.h"

#include "core/Cipher.h"
#include "core/Define.h"
#include "core/LocalDatabaseAccess.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "services/PopUpManager.h"
#include "services/PopupAsk.h"
#include "services/SoundManager.h"
#include "ui/Controls.h"
#include "ui/Curve.h"
#include "ui/TweenScale.h"

namespace volix {

// A missing progress list is no reason to give up: an empty one is made and stored in the data
// manager, so this call can change shared state.
std::optional<ClaimLists> CurrentClaimLists() {
    GameDataManager& data = GameDataManager::Ins();
    if (!data.PlayerInfo || !data.PlayerCharacterInfoList) return std::nullopt;
    if (!data.PlayerMissionProgressList) data.PlayerMissionProgressList = NewRowList<p_mission_progress>();
    return ClaimLists{*data.PlayerInfo, *data.PlayerCharacterInfoList, *data.PlayerMissionProgressList};
}

// A table that is not loaded leaves its member as ClaimRefs makes it, so the caller gets a partial
// set rather than a failure.
ClaimRefs CurrentClaimRefs() {
    GameDataManager& data = GameDataManager::Ins();
    ClaimRefs refs;
    if (data.RefCurrency) refs.currencies = *data.RefCurrency;
    if (data.RefCharacterNorm) refs.norms = *data.RefCharacterNorm;
    if (data.RefNeedPiece) refs.needShards = *data.RefNeedPiece;
    return refs;
}

DateTime LocalNow() {
    return DateTime::FromLocalTime(engine::CurrentClock().LocalNow());
}

engine::Routine SaveClaim(ClaimScript claim, std::function<void()> saved, std::function<void()> failed) {
    // The callback sets this flag by reference. It lives in this routine, which waits for the
    // script to end before reading it.
    bool committed = false;
    // The error callback is empty because a failure is told by the flag staying false.
    engine::Routine run = LocalDatabaseAccess::Ins().ChangeDataPDB(
        cipher::EncryptString_AES(claim.script, Define::Ins()).text, [&committed] { committed = true; },
        [](const DbResult&) {});
    co_await std::move(run);
    if (committed) {
        if (saved) saved();
        co_return;
    }
    // Lists read afresh: a reload may have replaced them while the script waited.
    if (std::optional<ClaimLists> lists = CurrentClaimLists()) claim.Revert(*lists);
    // Reached even when no player lists were found to revert, so `failed` runs in that case too.
    engine::LogWarning("rewards: a save failed; memory put back as the save has it");
    if (failed) failed();
}

void AskRewardPopup(std::string title, std::string text, popup_reward reward,
                    std::function<void()> confirmed) {
    // Captured by value and never moved out, since the popup may be asked for again after this
    // function has returned.
    AskPopupUntilShown([title, text, reward, confirmed] {
        return PopUpManager::Instance().PopUp_RewarConfirm(
            title, text, reward, PopUpManager::POPUP_STATE::NORMAL, [confirmed](engine::GameObject&) {
                if (confirmed) confirmed();
            });
    });
}

engine::Routine PressThenClose(engine::Handle<engine::GameObject> button, EVENT_TYPE post,
                               engine::Handle<engine::Component> sender) {
    engine::Routine press = EffectManager::Ins().ClickButton(button.Get(), false);
    co_await std::move(press);
    if (button && sender && button->Name() == "CloseButton")
        EventManager::Ins().PostNotification(post, sender.Get());
}

engine::Routine SquashIn(engine::Handle<engine::GameObject> panel) {
    if (panel) panel->SetActive(false);
    co_await engine::Seconds(0.6);
    SoundManager& sound = SoundManager::Instance();
    // The sound manager runs this routine itself, and the panel is tested only afterwards, so the
    // sound plays even if the panel is gone.
    sound.StartRoutine(sound.PlaySFX(8200001));
    if (!panel) co_return;
    panel->SetActive(true);
    // Keys (0, 0) slope 2, (0.2, 0.8) slope 1.5, (1, 1) flat: a quick squash that settles.
    ui::ScaleFromToCurve(*panel, {0.8f, 0.2f, 1}, {1, 1, 1}, 0.3f,
                         ui::AnimationCurve({{0, 0, 2, 2}, {0.2f, 0.8f, 1.5f, 1.5f}, {1, 1, 0, 0}}));
}

engine::Routine StampToday(engine::Handle<ui::TweenScale> stamp) {
    co_await engine::Seconds(0.3);
    float stampTime = 0;
    if (ui::TweenScale* tween = stamp.Get()) {
        tween->GetGameObject().SetActive(true);
        tween->Play();
        stampTime = tween->duration;
    }
    // The shake starts 0.1 s before the stamp lands: a 0.4 s tween waits 0.3 s. A missing stamp or
    // a very short tween gives a wait of zero, not a negative one.
    co_await engine::Seconds(std::max(0.f, stampTime - 0.1f));
    EffectManager::Ins().CameraZigzag(0, 0.4f, 13, 4);
    co_await engine::Seconds(0.3);
}

}  // namespace volix
