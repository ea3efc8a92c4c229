/*
 * Carries out the claim of a collection reward in two stages that share one set of rewards in
 * flight. BeginCollectionClaim reserves the reward, and RunCollectionClaim then saves the claim,
 * reloads the claim rows and hands over to the list's own finish step. Call the second after the
 * first has returned true, since it releases a reservation that it doesn't take itself.
 */
#include "collections/CollectionClaim.h"

#include <memory>

#include "core/LocalDatabaseAccess.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/Common.h"
#include "services/PopUpManager.h"

namespace volix {

namespace R = CollectionRules;

namespace {

std::string ClaimName(const R::ClaimRequest& request) {
    return "collection claim " + std::to_string(request.ref._collection_id()) + " (kind " +
           std::to_string(request.kind) + ")";
}

// Ends the reward's flight with the claim's routine, also when the scene drops it half way.
struct FlightTicket {
    R::ClaimRequest request;
    // The routine also calls End itself before it finishes, so End has to accept a reward that has
    // already left the flight.
    ~FlightTicket() { R::SharedClaims().End(request); }
};

}  // namespace

bool BeginCollectionClaim(const R::ClaimRequest& request) {
    GameDataManager& data = GameDataManager::Ins();
    const R::Claims none;
    const R::Claims& claims = data.PlayerCollectionInfoList ? *data.PlayerCollectionInfoList : none;
    return R::SharedClaims().TryBegin(request, claims);
}

// The request and steps are taken by value, so they live in the routine's frame across the waits;
// host is a reference and is read before the first one.
engine::Routine RunCollectionClaim(engine::Component& host, R::ClaimRequest request, ClaimSteps steps) {
    const FlightTicket ticket{request};
    GameDataManager& data = GameDataManager::Ins();
    auto fail = [&request, &steps](const std::string& why) {
        engine::LogError(ClaimName(request) + ": " + why);
        // Released before the callback, so the row that the list shows again can be claimed at
        // once.
        R::SharedClaims().End(request);
        if (steps.failed) steps.failed();
    };

    R::ClaimScriptInputs inputs;
    inputs.playerUid = data.PlayerInfo ? data.PlayerInfo->_player_uid() : 0;
    inputs.now = DateTime::FromLocalTime(host.GetEngine().GetClock().LocalNow());
    inputs.title = Message::Ins().MAIL_COLLECTION_REWARD;
    // A mailed reward needs its currency's name for the script, so a missing currency row stops
    // the claim before anything is written.
    if (const auto mailed = R::MailedReward(request)) {
        const r_currency* currency = nullptr;
        if (data.RefCurrency)
            for (const r_currency& row : *data.RefCurrency)
                if (row._currency_id() == mailed->id) currency = &row;
        if (currency == nullptr) {
            fail("no currency row " + std::to_string(mailed->id) + "; nothing claimed");
            co_return;
        }
        inputs.currencyName = currency->_currency_name();
    }

    // Shared with the callback, so the flag outlives this routine if it is dropped during the
    // save.
    auto failed = std::make_shared<bool>(false);
    std::string wrapped = Common::EncryptString_AES(R::ClaimScript(request, inputs)).text;
    engine::Routine save = LocalDatabaseAccess::Ins().ChangeDataPDB(
        std::move(wrapped), nullptr, [failed](const DbResult&) { *failed = true; });
    co_await std::move(save);
    if (*failed) {
        fail("the save failed");
        co_return;
    }
    engine::Routine reload = data.CoGet_Player_Collection(nullptr);
    co_await std::move(reload);
    // The reward is still in flight during finish, so a second claim of it is refused until the
    // list has refreshed.
    if (steps.finish) {
        engine::Routine finish = steps.finish();
        co_await std::move(finish);
    }
    R::SharedClaims().End(request);
}

engine::Routine NoCollectionStep() {
    co_return;
}

bool ShowCollectionRewardPopup(const popup_reward& reward) {
    const Message& m = Message::Ins();
    return PopUpManager::Instance().PopUp_RewarConfirm(m.POPUP_TITLE_GET_REWARD, m.GET_COLLECTION_REWARD,
                                                       reward, PopUpManager::POPUP_STATE::COLLECTION,
                                                       nullptr);
}

}  // namespace volix
