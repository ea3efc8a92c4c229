// The collection book's reward claim and new marks, and the landmark stamp.

#include "server/GameDataManager.h"
#include "server/RequestFields.h"

namespace volix {

using engine::Routine;

void GameDataManager::CollectionReward(int aCollection_id, int aCharacter_id, int aCharacter_level,
                                       std::function<void(int)> OnBuyPackageFinish) {
    StartRoutine(
        CoCollectionReward(aCollection_id, aCharacter_id, aCharacter_level, std::move(OnBuyPackageFinish)));
}

// Claims one collection reward. The callback gets the server's code whether or not the claim was
// granted, so the caller must test for 1 before showing a reward.
Routine GameDataManager::CoCollectionReward(int aCollection_id, int aCharacter_id, int aCharacter_level,
                                            std::function<void(int)> OnBuyPackageFinish) {
    ServerCall call;
    call.page = "Collection/CollectionReward";
    call.fields = [this, aCollection_id, aCharacter_id, aCharacter_level] {
        return UidFields(PlayerInfo, {{"collection_id", std::to_string(aCollection_id)},
                                      {"character_id", std::to_string(aCharacter_id)},
                                      {"character_level", std::to_string(aCharacter_level)}});
    };
    call.failEvent = EVENT_TYPE::LIGHT_LOADING_INACTIVE;
    // Every argument is copied, since the retry may start after this routine has ended.
    call.retry = [this, aCollection_id, aCharacter_id, aCharacter_level, OnBuyPackageFinish] {
        StartRoutine(ReCollectionReward(aCollection_id, aCharacter_id, aCharacter_level, OnBuyPackageFinish));
    };
    int rt = 0;
    // Only a granted claim (1) carries the wallet and the claim rows; other codes change nothing.
    call.parts = {
        ResultCode("rt", rt),
        {"", [this, &rt](const nlohmann::json& whole) -> PartResult {
             // The code is taken from the document, not from `rt`, so this part does not depend on
             // the order in which the parts are applied.
             const auto code = ReplyCode(whole);
             // Another code is still a valid reply, so this returns an action that does nothing,
             // not an error. An error would send the call down its failure path and the callback
             // would not get the code.
             if (code != 1) return std::function<void()>([] {});
             auto wallet = PlayerColumns(PlayerInfo, kWalletColumns);
             const auto info = whole.find("p_info");
             // A granted claim without its wallet table is refused as a whole. The -1 takes the
             // place of a row index, as the table itself is missing and no single row is at fault.
             if (info == whole.end() || !info->is_array()) return RowError{"p_info", -1, {}, "missing table"};
             // Reading only prepares the change; the player's wallet is written when `applyWallet`
             // is called below.
             auto applyWallet = wallet.read(*info);
             if (!applyWallet) return applyWallet.error();
             // The claim rows are read before anything is applied, so a bad row here leaves the
             // wallet untouched as well.
             auto rows = RowsFromJsonTable<p_collection_info>(whole, "p_collection_info", JsonRead::AllKeys);
             if (!rows) return rows.error();
             // std::function needs a callable that can be copied, and the shared_ptr keeps such
             // copies from duplicating the rows. The action moves the rows out, so it is good for
             // one run.
             return std::function<void()>(
                 [this, applyWallet = std::move(applyWallet).value(),
                  rows = std::make_shared<std::vector<p_collection_info>>(std::move(rows).value())] {
                     applyWallet();
                     if (!PlayerCollectionInfoList)
                         PlayerCollectionInfoList = NewRowList<p_collection_info>();
                     // The claims are added to those already held, with no test for duplicates.
                     // The reply therefore has to carry only the new rows, not the full list.
                     for (auto& row : *rows) PlayerCollectionInfoList->push_back(std::move(row));
                 });
         }}};
    call.done = [&] {
        if (OnBuyPackageFinish) OnBuyPackageFinish(rt);
    };
    co_await Send(call);
}

Routine GameDataManager::ReCollectionReward(int aCollection_id, int aCharacter_id, int aCharacter_level,
                                            std::function<void(int)> OnBuyPackageFinish) {
    return Restart([this, aCollection_id, aCharacter_id, aCharacter_level, OnBuyPackageFinish] {
        return CoCollectionReward(aCollection_id, aCharacter_id, aCharacter_level, OnBuyPackageFinish);
    });
}

void GameDataManager::CollectionNewConfirm(int type, int check, std::function<void()> NewmarkCheck) {
    StartRoutine(CoCollectionNewConfirm(type, check, std::move(NewmarkCheck)));
}

Routine GameDataManager::CoCollectionNewConfirm(int type, int check, std::function<void()> NewmarkCheck) {
    ServerCall call;
    call.page = "Collection/GetCollectionNew";
    call.fields = [this, type, check] {
        return UidFields(PlayerInfo,
                         {{"collection_type", std::to_string(type)}, {"check", std::to_string(check)}});
    };
    call.retry = [this, type, check, NewmarkCheck] {
        StartRoutine(ReCollectionNewConfirm(type, check, NewmarkCheck));
    };
    call.parts = {
        FirstRowPart<p_collection_newcheck>("p_collection_newcheck", [this](p_collection_newcheck row) {
            // A new record replaces the pointer, unlike the shared lists, which are refilled in
            // place. Code that kept the old pointer goes on seeing the old marks, so read it from
            // the manager again after the callback.
            PlayerCollectionNewcheck = std::make_shared<p_collection_newcheck>(std::move(row));
        })};
    call.done = [&] {
        if (NewmarkCheck) NewmarkCheck();
    };
    co_await Send(call);
}

Routine GameDataManager::ReCollectionNewConfirm(int type, int check, std::function<void()> NewmarkCheck) {
    return Restart(
        [this, type, check, NewmarkCheck] { return CoCollectionNewConfirm(type, check, NewmarkCheck); });
}

// There is no callback here: a caller cannot tell when the stamp is set other than by looking at
// the stage row.
void GameDataManager::GetStamp(int aStage_id) {
    StartRoutine(CoGetStamp(aStage_id));
}

Routine GameDataManager::CoGetStamp(int aStage_id) {
    ServerCall call;
    call.page = "Collection/GetStamp";
    call.fields = [this, aStage_id] {
        return UidFields(PlayerInfo, {{"stage_id", std::to_string(aStage_id)}});
    };
    // Not read: a stamp the server refuses comes back as an error status.
    call.replyKind = CallReply::NotRead;
    call.retry = [this, aStage_id] { StartRoutine(ReGetStamp(aStage_id)); };
    // The stage is marked cleared locally, as the reply brings no rows. Without a stage list, or
    // with an id no row holds, nothing changes.
    call.done = [&] {
        if (!PlayerStageInfoList) return;
        for (auto& stage : *PlayerStageInfoList)
            if (stage._stage_id() == aStage_id) stage._isClear(1);
    };
    co_await Send(call);
}

Routine GameDataManager::ReGetStamp(int aStage_id) {
    // The stage id is all the state a second run needs; the uid is read again when the form is
    // built.
    return Restart([this, aStage_id] { return CoGetStamp(aStage_id); });
}

}  // namespace volix
