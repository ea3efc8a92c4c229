#include "rewards/RewardSave.h"

#include "core/Cipher.h"
#include "core/Define.h"
#include "core/LocalDatabaseAccess.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/PopUpManager.h"

namespace volix {

std::optional<ClaimLists> CurrentClaimLists() {
    GameDataManager& data = GameDataManager::Ins();
    if (!data.PlayerInfo || !data.PlayerCharacterInfoList) return std::nullopt;
    if (!data.PlayerMissionProgressList) data.PlayerMissionProgressList = NewRowList<p_mission_progress>();
    return ClaimLists{*data.PlayerInfo, *data.PlayerCharacterInfoList, *data.PlayerMissionProgressList};
}

ClaimRefs CurrentClaimRefs() {
    GameDataManager& data = GameDataManager::Ins();
    ClaimRefs refs;
    if (data.RefCurrency) refs.currencies = *data.RefCurrency;
    if (data.RefCharacterNorm) refs.norms = *data.RefCharacterNorm;
    if (data.RefNeedPiece) refs.needPieces = *data.RefNeedPiece;
    return refs;
}

DateTime LocalNow() {
    return DateTime::FromLocalTime(engine::CurrentClock().LocalNow());
}

engine::Routine SaveClaim(ClaimScript claim, std::function<void()> saved, std::function<void()> failed) {
    bool committed = false;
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
    engine::LogWarning("rewards: a save failed; memory put back as the save has it");
    if (failed) failed();
}

engine::Routine ShowRewardPopupWhenFree(std::string title, std::string text, popup_reward reward,
                                        std::function<void()> confirmed) {
    for (;;) {
        co_await engine::Until([] { return PopUpManager::Instance().GetPopupObject() == nullptr; });
        const bool shown = PopUpManager::Instance().PopUp_RewarConfirm(
            title, text, reward, PopUpManager::POPUP_STATE::NORMAL, [confirmed](engine::GameObject&) {
                if (confirmed) confirmed();
            });
        if (shown) co_return;
        co_await engine::NextFrame();
    }
}

}  // namespace volix
