/*
 * Turns a purchase order into saved goods, either from a live purchase or from receipts the server
 * still lists as pending. RunPurchase picks a path by id, payment currency and kind of order;
 * money paths first get a store answer and the server's acceptance, then share CreditProduct and
 * MoneyPackage with GrantOwedReceipts. Each grant follows one order: save script, then cached
 * player data, then the receipt's consumption, then the events and the popup. Two guards stop a
 * receipt from being granted twice: a record written by the save script itself, and a set of
 * transactions kept in memory.
 */
#include "store/StoreGrant.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "core/Cipher.h"
#include "core/Define.h"
#include "core/EventManager.h"
#include "core/LocalDatabaseAccess.h"
#include "core/Message.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/Platform.h"
#include "server/GameDataManager.h"
#include "services/PopUpManager.h"
#include "store/StoreHooks.h"
#include "store/StoreRules.h"

namespace volix {

using engine::Handle;
using engine::Routine;
using E = EVENT_TYPE;

// A package takes precedence over a product when an order holds both, here and in BuyCurrency, so
// id and currency describe the same item. An order with neither yields 0.
int PurchaseOrder::PurchaseId() const {
    if (package) return package->_package_id();
    return product ? product->_currency_id() : 0;
}

int PurchaseOrder::BuyCurrency() const {
    if (package) return package->_buy_currency();
    return product ? product->_buy_currency() : 0;
}

PurchaseOrder ProductOrder(const r_item_currency& product, int amount, bool boughtBefore) {
    PurchaseOrder order;
    order.product = product;
    // The amount worked out here is more than display text: CreditProduct reads it back from
    // popupReward as the number to credit, so the popup and the balance agree.
    order.popupReward =
        popup_reward(product._currency_id(), store::PopupRewardAmount(product, amount, boughtBefore));
    return order;
}

namespace {

void Post(E type, const Handle<engine::Component>& sender) {
    EventManager::Ins().PostNotification(type, sender.Get());
}

DateTime LocalNow() {
    return DateTime::FromLocalTime(engine::CurrentClock().LocalNow());
}

// Runs one save script; true once it committed. `alreadyGranted`, when given, tells whether a
// failure was the grant's receipt record meeting the record of an earlier run.
Routine SaveScript(std::string script, bool* committed, bool* alreadyGranted = nullptr) {
    *committed = false;
    // Both flags are cleared before the first suspension, so a caller reads false unless a
    // callback ran. The callbacks write through raw pointers, so the flags must outlive the
    // routine; callers keep them in their own frame and await it.
    if (alreadyGranted != nullptr) *alreadyGranted = false;
    Routine run = LocalDatabaseAccess::Ins().ChangeDataPDB(
        cipher::EncryptString_AES(script, Define::Ins()).text, [committed] { *committed = true; },
        [alreadyGranted](const DbResult& failure) {
            // SQLite's constraint code: the transaction is on record already.
            constexpr int kConstraint = 19;
            // The mask keeps the primary result code when SQLite reports an extended one: 1555 &
            // 0xff is 19, a primary key conflict. The statement must match too, because a
            // constraint broken by another line of the script is an ordinary failed save, not
            // proof of an earlier grant.
            if (alreadyGranted != nullptr)
                *alreadyGranted = (failure.code & 0xff) == kConstraint &&
                                  failure.statement == store::kGrantedReceiptStatement;
        });
    co_await std::move(run);
}

// The receipt record that heads a money grant's script; none for a grant without a receipt.
std::string ReceiptRecord(const std::string& transaction, int playerUid) {
    return transaction.empty() ? std::string()
                               : store::GrantedReceiptLines(transaction, playerUid, LocalNow());
}

void ShowBought(const popup_reward& reward) {
    const Message& text = Message::Ins();
    PopUpManager::Instance().PopUp_RewarConfirm(text.POPUP_TITLE_BUY_COMPLETE, text.BUY_COMPLETE_LOCKER,
                                                reward, PopUpManager::POPUP_STATE::NORMAL, nullptr);
}

void ShowPurchaseFail() {
    PopUpManager::Instance().displayPopupMessage(Message::Ins().PURCHASE_FAIL, nullptr);
}

void Track(int purchaseId) {
    // The hook is optional; without one the purchase is only logged and the grant carries on.
    if (const auto& track = StoreHooks::Installed().trackPurchase)
        track(purchaseId);
    else
        engine::LogInfo("store: no analytics for purchase " + std::to_string(purchaseId));
}

// The answer of the device's store to one money purchase.
Routine AskStore(int purchaseId, platform::PurchaseResult* result) {
    // The callback shares ownership of the answer, so it can write at any time without depending
    // on this frame. The optional separates "no answer yet" from every real outcome, failures
    // included.
    auto answer = std::make_shared<std::optional<platform::PurchaseResult>>();
    platform::Platform::Store().Buy(purchaseId, [answer](const platform::PurchaseResult& r) { *answer = r; });
    // A named wait: this compiler destroys a co_await operand's captures twice.
    engine::Until until([answer] { return answer->has_value(); });
    co_await std::move(until);
    *result = **answer;
}

// The game server's word on a receipt; waits through the retries of a lost reply.
Routine PostReceipt(int purchaseId, std::string transaction, int* rt) {
    auto answer = std::make_shared<std::optional<int>>();
    Routine post = GameDataManager::Ins().CoPostReceipt(purchaseId, std::move(transaction),
                                                        [answer](int code) { *answer = code; });
    // The post finishing is not taken as the answer; the code arrives through the callback, so the
    // wait below is still needed before the value is read.
    co_await std::move(post);
    // A named wait: this compiler destroys a co_await operand's captures twice.
    engine::Until until([answer] { return answer->has_value(); });
    co_await std::move(until);
    *rt = **answer;
}

// The completed money purchase's receipt, or why there is none.
Routine MoneyPurchase(int purchaseId, std::string* transaction, PurchaseEnd* end) {
    // Granted from this routine means only that the receipt was accepted. Nothing has been
    // credited yet, and RunPurchase passes the same variable on to the grant routine, which
    // overwrites it with the final result.
    platform::PurchaseResult result;
    Routine ask = AskStore(purchaseId, &result);
    co_await std::move(ask);
    // A cancelled purchase ends without a message, while a failed or refused one shows the failure
    // popup.
    if (result.outcome == platform::PurchaseOutcome::Cancelled) {
        *end = PurchaseEnd::Cancelled;
        co_return;
    }
    // A success without a transaction id counts as a failure, since the id is what the server
    // check, the saved record and the consumption all work with.
    if (result.outcome == platform::PurchaseOutcome::Failed || result.transaction.empty()) {
        ShowPurchaseFail();
        *end = PurchaseEnd::Refused;
        co_return;
    }
    int rt = 0;
    Routine post = PostReceipt(purchaseId, result.transaction, &rt);
    co_await std::move(post);
    // Only the code 1 accepts the receipt; any other value ends the purchase before anything is
    // saved.
    if (rt != 1) {
        ShowPurchaseFail();
        *end = PurchaseEnd::Refused;
        co_return;
    }
    *transaction = result.transaction;
    *end = PurchaseEnd::Granted;
}

// The receipts granted in this run: an owed list fetched before the server heard of a grant
// must not grant it again.
std::set<std::string>& GrantedThisRun() {
    // Shared by live purchases and owed receipts, and kept until the process ends. After a restart
    // it starts empty, and the receipt record in the database takes over the check.
    static std::set<std::string> granted;
    return granted;
}

// Tells the server a receipt's grant is saved; a lost reply retries on its own.
Routine Consume(std::string transaction) {
    // Gem-priced credits pass an empty transaction and have nothing to consume.
    if (transaction.empty()) co_return;
    // Noted before the server call suspends, so an owed list handled in the meantime already sees
    // this transaction as granted.
    GrantedThisRun().insert(transaction);
    Routine consume = GameDataManager::Ins().CoConsumeReceipt(transaction, nullptr);
    co_await std::move(consume);
}

// The credit of a currency product (with its gem price, for a gem-priced one) as one script;
// memory changes once it committed.
Routine CreditProduct(PurchaseOrder order, int gemPrice, std::string transaction,
                      Handle<engine::Component> sender, PurchaseEnd* end) {
    // The order, transaction and sender are taken by value because the routine suspends several
    // times and must not depend on the caller's arguments staying alive.
    GameDataManager& data = GameDataManager::Ins();
    Routine missions = data.CoGet_Player_Mission_Progress(nullptr);
    co_await std::move(missions);
    // Checked after the wait rather than before it, since the script and the balances below read
    // the player data as it stands then.
    if (!data.PlayerInfo) {
        *end = PurchaseEnd::SaveFailed;
        co_return;
    }
    const int id = order.PurchaseId();
    const int n = order.popupReward._reward_amount();
    // A copy goes to the script builder, so the cached mission list stays as it was if the save
    // fails; it replaces the cached list only after the commit.
    std::vector<p_mission_progress> progress =
        data.PlayerMissionProgressList ? *data.PlayerMissionProgressList : std::vector<p_mission_progress>();
    // The receipt record comes first and shares the script with the credit. A repeated transaction
    // therefore fails on that record, and SaveScript can tell this from other failures.
    std::string script = ReceiptRecord(transaction, data.PlayerInfo->_player_uid());
    if (gemPrice > 0) script += store::GemPriceLine(*data.PlayerInfo, gemPrice);
    script += store::CreditScript(id, n, *data.PlayerInfo, progress);
    bool committed = false;
    if (!script.empty()) {
        bool grantedBefore = false;
        Routine save = SaveScript(script, &committed, &grantedBefore);
        co_await std::move(save);
        // The goods were saved by an earlier run, so balances, events and popup are skipped. The
        // receipt is still consumed, so that the server can stop listing it.
        if (grantedBefore) {
            Routine consume = Consume(transaction);
            co_await std::move(consume);
            *end = PurchaseEnd::GrantedBefore;
            co_return;
        }
        // The receipt is neither consumed nor added to the in-memory set here, so a later
        // GrantOwedReceipts that receives it will try the grant again.
        if (!committed) {
            *end = PurchaseEnd::SaveFailed;
            co_return;
        }
    }
    p_info& player = *data.PlayerInfo;
    // Mirrors the saved script in memory. With 100 gems, a price of 30 and a reward of 500 gold,
    // gems become 70 and gold rises by 500. Money purchases pass a price of 0 and leave the gems
    // alone.
    if (gemPrice > 0) player._gem(player._gem() - gemPrice);
    switch (store::CreditOf(id)) {
        case store::Credit::Gold:
            player._gold(player._gold() + n);
            break;
        case store::Credit::Gem:
            player._gem(player._gem() + n);
            break;
        case store::Credit::Carrier:
            player._carrier(player._carrier() + n);
            break;
        case store::Credit::None:
            break;
    }
    if (data.PlayerMissionProgressList) *data.PlayerMissionProgressList = std::move(progress);
    Track(id);
    Routine consume = Consume(transaction);
    co_await std::move(consume);
    Post(E::LOADING_MAILBOX_NEW, sender);
    Post(E::UPDATE_USER_INFO, sender);
    Post(E::CLOSE_STORE_POPUP, sender);
    switch (order.StoreId()) {
        case store::kCarrierStore:
            Post(E::UPDATE_CARRIER_INFO, sender);
            break;
        case store::kGemStore:
            Post(E::UPDATE_GEM_INFO, sender);
            break;
        case store::kGoldStore:
            Post(E::UPDATE_GOLD_INFO, sender);
            break;
        default:
            break;
    }
    Post(E::LOADING_MAILBOX_NEW, sender);
    Post(E::UPDATE_USER_INFO, sender);
    ShowBought(order.popupReward);
    *end = PurchaseEnd::Granted;
}

Routine CarrierPackage(PurchaseOrder order, Handle<engine::Component> sender, PurchaseEnd* end) {
    GameDataManager& data = GameDataManager::Ins();
    if (!data.PlayerInfo) co_return;
    const r_package_item& package = *order.package;
    // Affordability is tested before ownership, so an owner who is short of gems gets the shortage
    // event and not the "already bought" message.
    if (data.PlayerInfo->_gem() < package._buy_price()) {
        Post(E::RESULT_FAILED_GEM, sender);
        *end = PurchaseEnd::ShortOfGems;
        co_return;
    }
    // A value above 0 marks the package as owned. The grant below sets it to 2, which makes this a
    // one-time purchase.
    if (data.PlayerInfo->_max_carrier_from_store() > 0) {
        PopUpManager::Instance().displayPopupMessage(Message::Ins().BUY_COMPLETE_ALREADY, nullptr);
        *end = PurchaseEnd::AlreadyOwned;
        co_return;
    }
    bool committed = false;
    Routine save =
        SaveScript(store::CarrierPackageScript(*data.PlayerInfo, package._buy_price()), &committed);
    co_await std::move(save);
    // The player data is checked again because it may have been dropped while the save was
    // suspended.
    if (!committed || !data.PlayerInfo) {
        *end = PurchaseEnd::SaveFailed;
        co_return;
    }
    p_info& player = *data.PlayerInfo;
    // Repeats the purchase in the cached data after the commit: with 120 gems, 3 carriers and a
    // price of 100, the player ends with 20 gems and 5 carriers.
    player._gem(player._gem() - package._buy_price());
    player._carrier(player._carrier() + 2);
    player._max_carrier_from_store(2);
    Track(package._package_id());
    Post(E::LOADING_MAILBOX_NEW, sender);
    Post(E::UPDATE_USER_INFO, sender);
    Post(E::CLOSE_STORE_POPUP, sender);
    Post(E::UPDATE_PACKAGE_INFO, sender);
    if (!order.rewardList.empty()) ShowBought(order.rewardList.front());
    *end = PurchaseEnd::Granted;
}

Routine MoneyPackage(PurchaseOrder order, std::string transaction, Handle<engine::Component> sender,
                     PurchaseEnd* end) {
    GameDataManager& data = GameDataManager::Ins();
    if (!data.PlayerInfo) co_return;
    const std::string title(Message::MailTitle(Message::Ins().MAIL_PACKAGE_SHOP));
    const std::vector<r_currency> currencies =
        data.RefCurrency ? *data.RefCurrency : std::vector<r_currency>();
    const int uid = data.PlayerInfo->_player_uid();
    bool committed = false;
    bool grantedBefore = false;
    // Unlike CreditProduct, no cached balance changes after this save; the script is built with a
    // mail title, and the mailbox event below asks listeners to load the mail.
    Routine save =
        SaveScript(ReceiptRecord(transaction, uid) +
                       store::MoneyPackageScript(*order.package, uid, currencies, title, LocalNow()),
                   &committed, &grantedBefore);
    co_await std::move(save);
    if (grantedBefore) {
        Routine consume = Consume(transaction);
        co_await std::move(consume);
        *end = PurchaseEnd::GrantedBefore;
        co_return;
    }
    if (!committed) {
        *end = PurchaseEnd::SaveFailed;
        co_return;
    }
    Track(order.package->_package_id());
    Routine consume = Consume(transaction);
    co_await std::move(consume);
    // The package purchases are reloaded before UPDATE_PACKAGE_INFO goes out, so that its
    // listeners do not work from the list as it was before this purchase.
    Routine reload = data.CoGet_Player_Package_Shop(nullptr);
    co_await std::move(reload);
    Post(E::CLOSE_STORE_POPUP, sender);
    Post(E::UPDATE_PACKAGE_INFO, sender);
    Post(E::LOADING_MAILBOX_NEW, sender);
    Post(E::UPDATE_USER_INFO, sender);
    if (!order.rewardList.empty()) ShowBought(order.rewardList.front());
    *end = PurchaseEnd::Granted;
}

}  // namespace

Routine RunPurchase(PurchaseOrder order, Handle<engine::Component> sender, PurchaseEnd* end) {
    // NotForSale is the default that stands when no branch takes the order, such as a money
    // product that is not offered or a gem package other than the carrier one.
    PurchaseEnd ended = PurchaseEnd::NotForSale;
    const int id = order.PurchaseId();
    GameDataManager& data = GameDataManager::Ins();
    // Adverts are recognised by id ahead of any currency test. Nothing is credited here; the order
    // ends as Advert once the hook has been called or its absence logged.
    if (id == store::kGemAdvert || id == store::kCarrierAdvert) {
        if (const auto& show = StoreHooks::Installed().showRewardAd)
            show(id);
        else
            engine::LogInfo("store: no advert service for " + std::to_string(id));
        ended = PurchaseEnd::Advert;
    } else if (order.product && order.BuyCurrency() == store::kPayGem) {
        if (!data.PlayerInfo) co_return;
        // An exact balance is enough: at a price of 50, 50 gems pass and 49 end as ShortOfGems.
        // The price is a float, so it is rounded to a whole number before it is deducted.
        if (order.product->_buy_price() > static_cast<float>(data.PlayerInfo->_gem())) {
            Post(E::RESULT_FAILED_GEM, sender);
            ended = PurchaseEnd::ShortOfGems;
        } else {
            const int price = static_cast<int>(std::nearbyint(order.product->_buy_price()));
            Routine credit = CreditProduct(order, price, {}, sender, &ended);
            co_await std::move(credit);
        }
    } else if (order.product && order.BuyCurrency() == store::kPayMoney && store::Offered(*order.product)) {
        std::string transaction;
        Routine buy = MoneyPurchase(id, &transaction, &ended);
        co_await std::move(buy);
        // The grant runs only on an accepted receipt; a cancelled or refused purchase keeps the
        // result MoneyPurchase gave it.
        if (ended == PurchaseEnd::Granted) {
            Routine credit = CreditProduct(order, 0, transaction, sender, &ended);
            co_await std::move(credit);
        }
    } else if (order.package && order.BuyCurrency() == store::kPayGem) {
        // Only the carrier-capacity package is sold for gems; what it grants is its own.
        if (id == store::kCarrierPackage) {
            Routine grant = CarrierPackage(order, sender, &ended);
            co_await std::move(grant);
        }
    } else if (order.package && order.BuyCurrency() == store::kPayMoney) {
        std::string transaction;
        Routine buy = MoneyPurchase(id, &transaction, &ended);
        co_await std::move(buy);
        if (ended == PurchaseEnd::Granted) {
            Routine grant = MoneyPackage(order, transaction, sender, &ended);
            co_await std::move(grant);
        }
    }
    // The caller may pass null when it does not need the outcome; the inner routines always report
    // into the local variable.
    if (end != nullptr) *end = ended;
}

namespace {

// The order of an owed receipt from the reference rows; none for a product no longer served.
std::optional<PurchaseOrder> OwedOrder(const l_receipt& receipt) {
    GameDataManager& data = GameDataManager::Ins();
    // Packages are searched before currency products, and only money-priced rows match, since an
    // owed receipt stands for a money payment.
    if (data.RefPackageItem)
        for (const r_package_item& package : *data.RefPackageItem)
            if (package._package_id() == receipt._product_id() &&
                package._buy_currency() == store::kPayMoney) {
                PurchaseOrder order;
                order.package = package;
                order.rewardList = store::PackageItems(package);
                return order;
            }
    if (!data.RefItemCurrency) return std::nullopt;
    for (const r_item_currency& product : *data.RefItemCurrency) {
        if (product._currency_id() != receipt._product_id() || product._buy_currency() != store::kPayMoney)
            continue;
        int amount = 0;
        if (data.RefCurrency)
            for (const r_currency& row : *data.RefCurrency)
                if (row._currency_id() == product._currency_id()) amount = row._amount();
        // The receipt's own first-purchase flag decides the amount, with 0 meaning the product was
        // bought before, so a late grant does not depend on the player's present history. Without
        // a matching currency row the base amount passed on is 0.
        return ProductOrder(product, amount, receipt._first() == 0);
    }
    return std::nullopt;
}

}  // namespace

namespace {

// One owed receipt: granted unless this run granted it already, then marked granted.
Routine GrantOwed(l_receipt receipt, Handle<engine::Component> sender, int* made) {
    // Granted earlier in this run but still listed, so only the consumption is repeated and the
    // count of grants stays unchanged.
    if (GrantedThisRun().count(receipt._transaction()) > 0) {
        Routine consume = Consume(receipt._transaction());
        co_await std::move(consume);
        co_return;
    }
    std::optional<PurchaseOrder> order = OwedOrder(receipt);
    // The receipt is left unconsumed, so it can be granted later if the product's row is served
    // again.
    if (!order) {
        engine::LogWarning("store: an owed receipt names a product no longer sold");
        co_return;
    }
    PurchaseEnd end = PurchaseEnd::NotForSale;
    if (order->package) {
        Routine grant = MoneyPackage(*order, receipt._transaction(), sender, &end);
        co_await std::move(grant);
    } else {
        Routine grant = CreditProduct(*order, 0, receipt._transaction(), sender, &end);
        co_await std::move(grant);
    }
    // Failed saves and receipts found on record from an earlier run are not counted.
    if (end == PurchaseEnd::Granted) ++*made;
}

}  // namespace

Routine GrantOwedReceipts(Handle<engine::Component> sender, int* granted) {
    auto owed = std::make_shared<std::optional<std::vector<l_receipt>>>();
    GameDataManager& data = GameDataManager::Ins();
    Routine fetch =
        data.CoGetPendingReceipts([owed](std::vector<l_receipt> rows) { *owed = std::move(rows); });
    co_await std::move(fetch);
    // A named wait: this compiler destroys a co_await operand's captures twice.
    engine::Until until([owed] { return owed->has_value(); });
    co_await std::move(until);
    auto made = std::make_shared<int>(0);
    const auto receipts = std::make_shared<std::vector<l_receipt>>(std::move(**owed));
    // Receipts are handled strictly one after another, so each sees what the previous one added to
    // the in-memory set. If a transaction is listed twice, the first entry is granted, the second
    // is only consumed, and the count is 1.
    for (std::size_t i = 0; i < receipts->size(); ++i) {
        Routine one = GrantOwed((*receipts)[i], sender, made.get());
        co_await std::move(one);
    }
    if (granted != nullptr) *granted = *made;
}

}  // namespace volix
