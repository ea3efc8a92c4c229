// Areas "Store", "SpecialStore" and "Item": purchases with the in-game currencies. The save is
// the record of what a reply hands to the client (wallet, characters); the server's own file
// keeps the star-store and item-store counters and its package sales. A grant that no reply
// carries arrives as a mail. Products paid with money or ads are not sold here.

#include <algorithm>

#include "BillingPages.h"
#include "GrantPages.h"
#include "Grants.h"
#include "PageRegistry.h"
#include "PlayerSaves.h"
#include "Reference.h"
#include "SavePages.h"
#include "SaveReplies.h"
#include "core/JsonRows.h"
#include "core/ProfileRows.h"
#include "core/RefStoreRows.h"
#include "core/ReplyColumns.h"

namespace volix::localserver {

namespace {

// The first three are the currencies a product may cost here; kStarStore is a store id and is
// compared with a product's store, not with an item.
constexpr int kGem = 4110102;
constexpr int kGold = 4110103;
constexpr int kStar = 4110104;
constexpr int kStarStore = 4210009;
// A character's level bought in the star store; its cap pays the cap reward instead.
constexpr int kStarLevelCap = 10;

bool InGameCurrency(int id) {
    return id == kGem || id == kGold || id == kStar;
}

// The pages keep the returned pointer for as long as they use iterators into the rows, and test it
// for null before searching.
template <class Row>
std::shared_ptr<const std::vector<Row>> Rows(const Reference& reference, std::string_view table) {
    return ReferenceRows<Row>(reference, table);
}

nlohmann::json PlayerTable(const p_info& player) {
    return nlohmann::json::array({RowToJson(player)});
}

// The four purchase-counter tables of a store reply.
bool CounterTables(sqlite3* save, int uid, nlohmann::json& body) {
    // The state table stores no limit, so the query supplies 0 for that column. FillStarLimits
    // later replaces it for the star store; the item store's rows keep the 0.
    auto star = SaveTable<p_starshop>(save,
                                      "SELECT player_uid, currency_id, buy_count, 0 AS max_buyCount FROM"
                                      " state.star_shop WHERE player_uid = ?1 ORDER BY currency_id",
                                      uid);
    auto vpoint = SaveTable<p_vpoint_shop>(save, "SELECT * FROM p_vpoint_shop WHERE player_uid = ?1", uid);
    auto package = SaveTable<p_package_shop>(save, "SELECT * FROM p_package_shop WHERE player_uid = ?1", uid);
    auto item = SaveTable<p_item_shop>(save,
                                       "SELECT player_uid, currency_id, buy_count, 0 AS max_buyCount FROM"
                                       " state.item_shop WHERE player_uid = ?1 ORDER BY currency_id",
                                       uid);
    // The body is touched only once all four tables are read, so a failure does not leave it with
    // some of them.
    if (!star || !vpoint || !package || !item) return false;
    body["p_starshop"] = std::move(*star);
    body["p_vpoint_shop"] = std::move(*vpoint);
    body["p_package_shop"] = std::move(*package);
    body["p_item_shop"] = std::move(*item);
    return true;
}

// The star-store counters carry their limits from the reference rows.
void FillStarLimits(nlohmann::json& table, const std::vector<r_item_currency>& products) {
    // Matches on the currency id alone. If several products share it, the last one's limit stays;
    // a counter without a product keeps its 0.
    for (auto& row : table)
        for (const auto& product : products)
            if (product._currency_id() == row.value("currency_id", 0))
                row["max_buyCount"] = product._max_buyCount();
}

// -1 short of the price, 0 the purchase limit reached, 1 bought, 2 bought and a character of
// the save levelled (its row in the reply).
PageReply BuyCurrency(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    const auto currencyId = IdField(request, "currency_id");
    const auto storeId = IdField(request, "store_id");
    if (!uid || !currencyId || !storeId) return PageReply::Error(400, "a purchase field is missing or bad");
    // Everything that depends on reference data is checked before the save is opened, so a bad
    // product id or unreadable data never starts a write.
    const auto document = ReferenceDocument(request.options);
    const auto products = document ? Rows<r_item_currency>(*document, "r_item_currency") : nullptr;
    const auto currencies = document ? Rows<r_currency>(*document, "r_currency") : nullptr;
    const auto buffs = document ? Rows<r_buff>(*document, "r_buff") : nullptr;
    const auto grants = document ? GrantRefs::From(*document) : std::nullopt;
    if (!products || !currencies || !buffs || !grants)
        return PageReply::Error(500, "the reference data cannot be read");
    // Both ids must match: a product is told apart by its store as well as by what it sells, and
    // price and limit are taken from this row.
    const auto product = std::find_if(products->begin(), products->end(), [&](const r_item_currency& row) {
        return row._currency_id() == *currencyId && row._store_id() == *storeId;
    });
    if (product == products->end()) return PageReply::Error(400, "no such product");
    if (!InGameCurrency(product->_buy_currency()))
        return PageReply::Error(400, "the product is not sold here");
    const bool starStore = product->_store_id() == kStarStore;
    // When the product's own id is a character id, the purchase is a level for that character and
    // not an amount of something.
    const bool level = ClassifyRewardId(*currencyId) == RewardIdKind::Character;
    const auto currency = std::find_if(currencies->begin(), currencies->end(), [&](const r_currency& row) {
        return row._currency_id() == *currencyId;
    });
    // A product with a currency row is a pack: it gives `_amount` of another id. Without a row it
    // gives one of itself.
    const int target = currency == currencies->end() ? *currencyId : currency->_target_currency_id();
    const int amount = currency == currencies->end() ? 1 : currency->_amount();
    // The holding cap is on the row of the target, not on the pack's row; when the target has no
    // row, no cap is checked.
    const auto cap = std::find_if(currencies->begin(), currencies->end(),
                                  [&](const r_currency& row) { return row._currency_id() == target; });
    // The lambda fills this object and WriteStorePlayer returns it by the same reference, so the
    // lambda must write to `reply` itself and not to a copy.
    PageReply reply;
    return WriteStorePlayer(request, *uid, reply, [&](sqlite3* save, p_info& player) {
        // Purchases are counted for the star store alone. Elsewhere this stays 0, so the limit
        // check below never refuses.
        long long bought = 0;
        if (starStore &&
            !SaveScalar(save,
                        "SELECT buy_count FROM state.star_shop WHERE player_uid = ? AND currency_id = ?",
                        {static_cast<long long>(*uid), static_cast<long long>(*currencyId)}, bought))
            return false;
        const auto price = static_cast<int>(product->_buy_price());
        int rt = 1;
        // An item that would pass its holding cap is not sold (pieces over theirs are mailed).
        const auto holding = level ? std::nullopt : PlayerInfoAmount(player, target);
        // The order decides the answer: a player at the limit who is also short of money gets 0,
        // not -1. A limit of 0 means none; with a limit of 3, counts 0 to 2 pass and 3 is refused.
        // For the cap, holding 95 of 100 refuses a pack of 10 but allows one of 5. The sum is made
        // in long long so that it cannot overflow.
        if (product->_max_buyCount() > 0 && bought >= product->_max_buyCount())
            rt = 0;
        else if (holding && cap != currencies->end() &&
                 static_cast<long long>(*holding) + amount > cap->_target_currency_max())
            rt = 0;
        else if (PlayerInfoAmount(player, product->_buy_currency()).value_or(0) < price)
            rt = -1;
        // A refusal is a normal answer, so it returns true with nothing changed; false would send
        // the save's error reply in place of the result code.
        if (rt < 1) {
            reply.body["RT"] = ResultTable(rt);
            return true;
        }
        // Changes the row in memory only. WriteSavePlayer below stores it, so a grant that fails
        // before then leaves no debit in the save.
        AddToPlayerInfo(player, product->_buy_currency(), -price);
        SaveGrant grant(save, player, *grants, request.now);
        std::optional<p_character_info> levelled;
        if (level) {
            // A row at level 0 is a character not made yet and does not count as held; the
            // purchase then mails the character.
            auto held = SaveRow<p_character_info>(
                save, "SELECT * FROM p_character_info WHERE character_id = ? AND character_level > 0",
                {static_cast<long long>(*currencyId)});
            // Three cases: a held character at level 9 goes to 10, one at 10 gets its cap reward
            // instead, and one not held is mailed as a single item.
            if (held && held->_character_level() < kStarLevelCap) {
                held->_character_level(held->_character_level() + 1);
                if (!SaveExec(save, "UPDATE p_character_info SET character_level = ? WHERE character_uid = ?",
                              {held->_character_level(), held->_character_uid()}))
                    return false;
                // Set in this case alone; it later turns the result into 2 and adds the
                // character's tables to the reply.
                levelled = held;
            } else if (held) {
                if (!grant.Give(held->_max_level_reward(), held->_reward_amount(), OverCap::Mail,
                                product->_currency_name()))
                    return false;
            } else if (!grant.Mail(*currencyId, 1, product->_currency_name())) {
                return false;
            }
        } else {
            // The reply carries no characters, so pieces arrive as a mail.
            const bool wallet = ClassifyRewardId(target) == RewardIdKind::Currency;
            const auto granted = wallet ? grant.Give(target, amount, OverCap::Mail, product->_currency_name())
                                        : grant.Mail(target, amount, product->_currency_name());
            if (!granted) return false;
            // Give can succeed as a call and still answer Unknown for the id. The goods are mailed
            // then, so the price is not taken for nothing.
            if (*granted == Granted::Unknown && !grant.Mail(target, amount, product->_currency_name()))
                return false;
        }
        // Written after the grant, so that the debit and the grant go into the save together. A
        // wallet column this page changes has to be in the list.
        if (!WriteSavePlayer(save, player, kBuyCurrencyColumns)) return false;
        // The first purchase inserts 1 and later ones add 1. This comes before CounterTables so
        // that the count in the reply includes this purchase.
        if (starStore &&
            !SaveExec(save,
                      "INSERT INTO state.star_shop(player_uid, currency_id, buy_count) VALUES(?, ?, 1)"
                      " ON CONFLICT(player_uid, currency_id) DO UPDATE SET buy_count = buy_count + 1",
                      {*uid, *currencyId}))
            return false;
        rt = levelled ? 2 : 1;
        reply.body["RT"] = ResultTable(rt);
        reply.body["p_info"] = PlayerTable(player);
        if (!CounterTables(save, *uid, reply.body)) return false;
        // Needs the p_starshop table that CounterTables has just put into the body.
        FillStarLimits(reply.body["p_starshop"], *products);
        // These tables are read after the level was stored. If one cannot be read the lambda
        // returns false, and the purchase fails rather than answering with part of its tables.
        if (levelled) {
            reply.body["p_character_info"] = nlohmann::json::array({RowToJson(*levelled)});
            auto slots = ProductionSlots(save, *uid, *buffs, request.now);
            auto missions = SaveRows<p_event_mission>(save, "SELECT * FROM p_event_mission ORDER BY rowid");
            if (!slots || !missions) return false;
            reply.body["p_buff_item"] = std::move(*slots);
            reply.body["p_event_mission"] = RowsToJson(std::span<const p_event_mission>(*missions));
        }
        return true;
    });
}

// -1 short of gems, 0 the package's limit reached, 1 sold: the gems debited, the goods mailed.
PageReply BuyPackage(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    const auto packageId = IdField(request, "package_id");
    if (!uid || !packageId) return PageReply::Error(400, "a purchase field is missing or bad");
    const auto document = ReferenceDocument(request.options);
    const auto packages = document ? Rows<r_package_item>(*document, "r_package_item") : nullptr;
    if (!packages) return PageReply::Error(500, "the reference data cannot be read");
    const auto package = std::find_if(packages->begin(), packages->end(), [&](const r_package_item& row) {
        return row._package_id() == *packageId;
    });
    if (package == packages->end()) return PageReply::Error(400, "no such package");
    // Gems are the one currency accepted here, which is why the debit below can work on the gem
    // field directly.
    if (package->_buy_currency() != kGem) return PageReply::Error(400, "the package is not sold for gems");
    PageReply reply;
    return WriteStorePlayer(request, *uid, reply, [&](sqlite3* save, p_info& player) {
        // `kept` is the count the save itself holds and `sold` the sales this page recorded. A
        // sale here does not touch p_package_shop, so nothing is counted twice: with a limit of 3,
        // kept 1 and sold 2 refuse the next one.
        long long kept = 0;
        long long sold = 0;
        // A named initializer_list keeps its values alive as long as the variable, so both queries
        // can bind the same key.
        const std::initializer_list<SaveParam> key = {static_cast<long long>(*uid),
                                                      static_cast<long long>(*packageId)};
        if (!SaveScalar(save, "SELECT buy_count FROM p_package_shop WHERE player_uid = ? AND currency_id = ?",
                        key, kept) ||
            !SaveScalar(save,
                        "SELECT COUNT(*) FROM state.package_sale WHERE player_uid = ? AND package_id = ?",
                        key, sold))
            return false;
        int rt = 1;
        if (package->_max_buycount() > 0 && kept + sold >= package->_max_buycount())
            rt = 0;
        else if (player._gem() < package->_buy_price())
            rt = -1;
        // Set before the early return, so a refusal carries its code and nothing else. The return
        // is true because a refusal is not a failed save.
        reply.body["RT"] = ResultTable(rt);
        if (rt != 1) return true;
        player._gem(player._gem() - package->_buy_price());
        // The goods go out by mail, so gems are the one wallet column to write.
        constexpr std::string_view kGemColumn[] = {"gem"};
        if (!WriteSavePlayer(save, player, kGemColumn)) return false;
        const std::pair<int, int> goods[] = {{package->_item1_id(), package->_item1_value()},
                                             {package->_item2_id(), package->_item2_value()},
                                             {package->_item3_id(), package->_item3_value()},
                                             {package->_item4_id(), package->_item4_value()},
                                             {package->_item5_id(), package->_item5_value()}};
        // The slots are passed on as the reference row has them, without a check on id or amount
        // here. One mail that fails makes the whole sale fail, so the gems are not spent on part
        // of the goods.
        for (const auto& [id, amount] : goods)
            if (!MailReward(request.options, save, *uid, id, amount, package->_package_name(), request.now))
                return false;
        sqlite3_stmt* statement = nullptr;
        // The insert names no columns, so the three values must follow the order in which
        // EnsureStoreTables declares package_sale: player, package, time. Each sale adds a row,
        // and the COUNT(*) above is the number sold.
        bool ok = sqlite3_prepare_v2(save, "INSERT INTO state.package_sale VALUES(?, ?, ?)", -1, &statement,
                                     nullptr) == SQLITE_OK &&
                  BindSaveParams(statement, {static_cast<long long>(*uid), static_cast<long long>(*packageId),
                                             request.now.ToString()}) &&
                  sqlite3_step(statement) == SQLITE_DONE;
        sqlite3_finalize(statement);
        if (!ok) return false;
        reply.body["p_info"] = PlayerTable(player);
        return true;
    });
}

// -1 short, 0 nothing bought (no units, or past the item's cap), 1 bought; every reply carries
// the wallet and the play-item counts.
PageReply ItemBuy(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    const auto itemId = IdField(request, "item_id");
    const auto count = IdField(request, "item_cnt", true);
    // isPlay has to be there and be a number from 0 up, but its value changes nothing below.
    if (!uid || !itemId || !count || !IdField(request, "isPlay", true))
        return PageReply::Error(400, "a purchase field is missing or bad");
    const auto document = ReferenceDocument(request.options);
    const auto items = document ? Rows<r_playitem>(*document, "r_playitem") : nullptr;
    if (!items) return PageReply::Error(500, "the reference data cannot be read");
    const auto item = std::find_if(items->begin(), items->end(),
                                   [&](const r_playitem& row) { return row._item_id() == *itemId; });
    // An item without a column in the player's row has nowhere to be counted, so it is refused
    // before the save is opened.
    if (item == items->end() || PlayerInfoColumnForReward(*itemId).empty())
        return PageReply::Error(400, "no such play item");
    if (!InGameCurrency(item->_buy_currency())) return PageReply::Error(400, "the item is not sold here");
    PageReply reply;
    return WriteStorePlayer(request, *uid, reply, [&](sqlite3* save, p_info& player) {
        // Multiplied in long long: 100 each for 30,000,000 units is 3,000,000,000, more than an
        // int holds.
        const long long price = static_cast<long long>(item->_item_price()) * *count;
        const int held = PlayerInfoAmount(player, *itemId).value_or(0);
        int rt = 1;
        // The cap is checked before the price, so a purchase that breaks both answers 0. Holding 8
        // with a cap of 10, 2 units pass and 3 do not.
        if (*count == 0 || held + static_cast<long long>(*count) > item->_max_itemCount())
            rt = 0;
        else if (PlayerInfoAmount(player, item->_buy_currency()).value_or(0) < price)
            rt = -1;
        if (rt == 1) {
            // The cast fits because the check above found the balance, itself an int, to be at
            // least the price.
            AddToPlayerInfo(player, item->_buy_currency(), static_cast<int>(-price));
            AddToPlayerInfo(player, *itemId, *count);
            // The two columns this purchase changes: the currency paid and the item received.
            const std::string_view columns[] = {PlayerInfoColumnForReward(item->_buy_currency()),
                                                PlayerInfoColumnForReward(*itemId)};
            if (!WriteSavePlayer(save, player, columns)) return false;
            // Unlike the star store's counter this one adds units: buying 2 and then 3 leaves 5.
            // ?3 names the third bound value again, so no fourth is needed.
            if (!SaveExec(save,
                          "INSERT INTO state.item_shop(player_uid, currency_id, buy_count) "
                          "VALUES(?, ?, ?)"
                          " ON CONFLICT(player_uid, currency_id) DO UPDATE SET buy_count = "
                          "buy_count + ?3",
                          {*uid, *itemId, *count}))
                return false;
        }
        // Placed after the branch so that refusals carry the wallet too; after a purchase it shows
        // the new balance.
        reply.body["p_info"] = PlayerTable(player);
        reply.body["RT"] = ResultTable(rt);
        return true;
    });
}

// The save's package counters, then the packages this server sold for gems, then the money
// receipts: a product of the log counts as bought before.
PageReply GetLogIAP(const PageRequest& request) {
    const auto uid = IdField(request, "player_uid");
    if (!uid) return PageReply::Error(400, "no player_uid");
    PageReply reply;
    // The page changes no purchase, yet it uses the write path because that makes the state tables
    // first. On a new file the query on package_sale would otherwise fail.
    return WriteStoreSave(request, *uid, reply, [&](sqlite3* save) {
        // The save calls the package currency_id, so the query renames it to the column an l_iap
        // row reads. This list has one row per counter whatever its count, while the next has one
        // for each sale.
        auto kept = SaveTable<l_iap>(save,
                                     "SELECT player_uid, currency_id AS package_id FROM p_package_shop"
                                     " WHERE player_uid = ?1 AND buy_count > 0 ORDER BY rowid",
                                     *uid);
        auto sold = SaveTable<l_iap>(save,
                                     "SELECT player_uid, package_id FROM state.package_sale"
                                     " WHERE player_uid = ?1 ORDER BY rowid",
                                     *uid);
        auto paid = ReceiptLog(save, *uid);
        if (!kept || !sold || !paid) return false;
        // The lists are joined without removing repeats, so a package found in more than one of
        // them appears more than once.
        for (auto& row : *sold) kept->push_back(std::move(row));
        for (auto& row : *paid) kept->push_back(std::move(row));
        reply.body["l_iap"] = std::move(*kept);
        return true;
    });
}

}  // namespace

// The handlers are local to this file; these names are how a request reaches them.
void RegisterStorePages(PageRegistry& pages) {
    pages.Add("Store/BuyCurrency", BuyCurrency);
    pages.Add("SpecialStore/BuyPackage", BuyPackage);
    pages.Add("Item/ItemBuy", ItemBuy);
    pages.Add("Store/GetLogIAP", GetLogIAP);
}

}  // namespace volix::localserver
