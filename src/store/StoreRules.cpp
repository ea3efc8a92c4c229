/*
 * Works out what the store shows, charges and grants from the records passed in, and returns it as
 * values, texts or script lines. CreditOf decides which balance a product raises and, through
 * Offered, which money products reach a tab. WithBonus and BodyBonus round alike, so the body text
 * and the reward popup agree. The script functions only build text for the caller to run; balances
 * in it are new totals, not differences, so the player record passed in must be current.
 * CreditScript alone changes an argument, its mission list.
 */
#include "store/StoreRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/PopupTexts.h"
#include "core/SqlScript.h"

namespace volix::store {

namespace {

constexpr const char* kWon = "￦ ";

}  // namespace

// An id that is not listed gets None: CreditScript then returns an empty script, and Offered hides
// the product if it is sold for money. A new money product therefore needs a case here before it
// can appear.
Credit CreditOf(int purchaseId) {
    switch (purchaseId) {
        case 4110108:
        case 4110110:
        case 4110112:
            return Credit::Carrier;
        case 4110114:
        case 4110115:
        case 4110116:
        case 4110117:
        case 4110130:
        case 4110131:
            return Credit::Gem;
        case 4110124:
        case 4110125:
        case 4110126:
        case 4110127:
        case 4110128:
            return Credit::Gold;
        default:
            return Credit::None;
    }
}

bool Offered(const r_item_currency& product) {
    return product._buy_currency() != kPayMoney || CreditOf(product._currency_id()) != Credit::None;
}

// The bonus is rounded half up to a whole amount before it is added: 5 at a rate of 0.5 gives 2.5,
// which becomes 3, so the result is 8. Written as !(r > 0), the test also sends a NaN rate back
// with the amount unchanged.
int WithBonus(int a, float r) {
    if (!(r > 0)) return a;
    const float bonus = r * static_cast<float>(a) + 0.5f;
    return static_cast<int>(static_cast<float>(a) + std::floor(bonus));
}

long long BodyBonus(int a, float r) {
    // The body shows the bonus the grant gives: ⌊r·a + 0.5⌋, not r·a rounded to even.
    return static_cast<long long>(std::floor(r * static_cast<float>(a) + 0.5f));
}

// Seven significant digits hide the float error, and the g format drops trailing zeros: 0.15 gives
// +15% and 0.125 gives +12.5%.
std::string RateText(float r) {
    const float percent = r * 100.0f;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(percent));
    return "+" + std::string(buffer) + "%";
}

std::string N0(long long value) {
    return FormatThousands(value);
}

std::string RowPriceText(int buyCurrency, float price) {
    const long long whole = std::llround(price);
    if (buyCurrency == kPayMoney) return kWon + N0(whole);
    return N0(whole);
}

// Differs from RowPriceText only for prices not in money, which stay ungrouped here: 1500 is
// written as 1500.
std::string PopupPriceText(int buyCurrency, float price) {
    const long long whole = std::llround(price);
    if (buyCurrency == kPayMoney) return kWon + N0(whole);
    return std::to_string(whole);
}

std::string NormalText(int a, const std::string& storeCount) {
    return N0(a) + storeCount;
}

std::string BonusText(int a, float r, const std::string& storeCount) {
    return "[s]" + N0(a) + "[/s] ▶ " + N0(WithBonus(a, r)) + storeCount;
}

std::string FirstBuyText(int a, const std::string& storeCount) {
    return N0(a) + "+" + N0(a) + storeCount;
}

// The log's package id is compared with currency products and packages alike; ShownPackages passes
// a package id.
bool BoughtBefore(const std::vector<l_iap>& log, int currencyId) {
    return std::any_of(log.begin(), log.end(),
                       [currencyId](const l_iap& row) { return row._package_id() == currencyId; });
}

// For gems, the first-purchase double replaces the rate's bonus instead of adding to it: 100 at a
// rate of 0.5 gives 200 the first time and 150 afterwards.
int PopupRewardAmount(const r_item_currency& product, int a, bool boughtBefore) {
    if (product._store_id() == kGemStore && !boughtBefore) return 2 * a;
    return WithBonus(a, product._bonus_rate());
}

std::string ProductBodyHead(const r_item_currency& product, int a, bool boughtBefore,
                            const std::string& storeCount) {
    std::string body = product._currency_name();
    // The bracket shows only what comes on top. For 100 at a rate of 0.5 it reads +50 if the
    // product was bought before or belongs to another store, and +100 for the first purchase of a
    // gem product. A gem advert not bought before gets its name alone.
    if (boughtBefore || product._store_id() != kGemStore) {
        if (product._bonus_rate() > 0)
            body += " (+" + std::to_string(BodyBonus(a, product._bonus_rate())) + storeCount + ")";
    } else if (product._buy_currency() != kPayAdvert) {
        body += " (+" + std::to_string(a) + storeCount + ")";
    }
    return body + "\n";
}

std::string PackageLimitText(const r_package_item& package, const p_info& player, const std::string& limitOne,
                             const std::string& limitNone, const std::string& noCount,
                             const std::string& storeDay) {
    // The order matters: the carrier package is judged by the player's capacity before its
    // cooldown is looked at, and a cooldown takes precedence over the first package's own limit.
    if (package._package_id() == kCarrierPackage)
        return player._max_carrier_from_store() != 0 ? limitNone : limitOne;
    if (package._buy_cooltime() > 0) return std::to_string(package._buy_cooltime()) + storeDay;
    return package._package_id() == kFirstPackage ? limitOne : noCount;
}

std::vector<r_item_currency> TabProducts(const std::vector<r_item_currency>& products, int storeId) {
    std::vector<r_item_currency> tab;
    for (const r_item_currency& row : products)
        if (row._store_id() == storeId && Offered(row)) tab.push_back(row);
    // Dearest first. The stable sort keeps products of equal price in table order, so their rows
    // do not change places from one call to the next.
    std::stable_sort(tab.begin(), tab.end(), [](const r_item_currency& x, const r_item_currency& y) {
        return x._buy_price() > y._buy_price();
    });
    return tab;
}

std::vector<r_package_item> ShownPackages(const std::vector<r_package_item>& packages,
                                          const std::vector<p_package_shop>& bought,
                                          const std::vector<l_iap>& log, int maxCarrierFromStore) {
    const auto holds = [&bought](int id) {
        return std::any_of(bought.begin(), bought.end(),
                           [id](const p_package_shop& row) { return row._currency_id() == id; });
    };
    // Either record is enough to hide a package. The carrier package needs the capacity test
    // because CarrierPackageScript raises the capacity without adding a p_package_shop row.
    const bool dropFirst = holds(kFirstPackage) || BoughtBefore(log, kFirstPackage);
    const bool dropCarrier = holds(kCarrierPackage) || maxCarrierFromStore > 0;
    std::vector<r_package_item> shown;
    for (const r_package_item& row : packages) {
        if (dropFirst && row._package_id() == kFirstPackage) continue;
        if (dropCarrier && row._package_id() == kCarrierPackage) continue;
        shown.push_back(row);
    }
    std::stable_sort(shown.begin(), shown.end(), [](const r_package_item& x, const r_package_item& y) {
        return x._buy_price() > y._buy_price();
    });
    return shown;
}

std::vector<popup_reward> PackageItems(const r_package_item& package) {
    const std::pair<int, int> slots[] = {{package._item1_id(), package._item1_value()},
                                         {package._item2_id(), package._item2_value()},
                                         {package._item3_id(), package._item3_value()},
                                         {package._item4_id(), package._item4_value()},
                                         {package._item5_id(), package._item5_value()}};
    // An id of 0 marks an empty slot, whatever its value. The rest close up in slot order: with
    // only slots 1 and 3 filled, they become items 0 and 1.
    std::vector<popup_reward> items;
    for (const auto& [id, value] : slots)
        if (id != 0) items.emplace_back(id, value);
    return items;
}

// Whole hours are taken out of the minutes: 3725 gives 1 hour, 62 - 60 = 2 minutes and 5 seconds,
// so 01:02:05 when none is left. With adverts left, 125 gives 02:05.
std::string CountdownText(long long t, bool noneLeft) {
    char buffer[32];
    const long long hours = t / 3600;
    const long long minutes = t / 60 - hours * 60;
    const long long seconds = t % 60;
    if (noneLeft)
        std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", hours, minutes, seconds);
    else
        std::snprintf(buffer, sizeof buffer, "%02lld:%02lld", minutes, seconds);
    return buffer;
}

// With adverts left, the stored time comes back even if it has passed, which the row's countdown
// takes as ready. With none left, the target is the server's date at 00:00 plus one day: at 23:30
// that is 30 minutes away.
DateTime NextAdvertTime(const DateTime& serverTime, const DateTime& adsTime, int countLeft) {
    if (countLeft != 0) return adsTime;
    DateTime midnight{serverTime.year, serverTime.month, serverTime.day, 0, 0, 0};
    return midnight.AddDays(1);
}

StoreBadges StoreEventBadges(const std::vector<r_item_currency>& products,
                             const std::vector<r_package_item>& packages) {
    const auto qualifies = [&products](int storeId) {
        return std::any_of(products.begin(), products.end(), [storeId](const r_item_currency& row) {
            return row._store_id() == storeId && (row._event_bonus_amount() > 0 || row._discount_rate() > 0);
        });
    };
    StoreBadges badges;
    // At most one of these three badges lights, the first to qualify in the order gold, gem,
    // carrier, so a gold event hides a gem one. The package badge is judged apart and can light
    // beside it.
    if (qualifies(kGoldStore))
        badges.gold = true;
    else if (qualifies(kGemStore))
        badges.gem = true;
    else if (qualifies(kCarrierStore))
        badges.carrier = true;
    badges.package = std::any_of(packages.begin(), packages.end(),
                                 [](const r_package_item& row) { return row._discount_rate() > 0; });
    return badges;
}

std::string CreditScript(int purchaseId, int n, const p_info& player,
                         std::vector<p_mission_progress>& missions) {
    const Credit credit = CreditOf(purchaseId);
    std::string script;
    int mission = 0;
    switch (credit) {
        case Credit::None:
            return {};
        case Credit::Gold:
            // The balance is widened to long long before the addition, so a large sum does not
            // overflow int.
            script = UpdateLine("p_info").Int("gold", static_cast<long long>(player._gold()) + n).Line();
            mission = kGoldMission;
            break;
        case Credit::Gem:
            script = UpdateLine("p_info").Int("gem", static_cast<long long>(player._gem()) + n).Line();
            mission = kGemMission;
            break;
        case Credit::Carrier:
            // Carriers have no mission to raise, so this case returns before the loop.
            return UpdateLine("p_info").Int("carrier", static_cast<long long>(player._carrier()) + n).Line();
    }
    for (p_mission_progress& row : missions) {
        // A mission already rewarded is passed over, and the break below stops at the first open
        // one.
        if (row._mission_id() != mission || row._isRewarded() != 0) continue;
        // Progress stops at the condition: 8 of 10 plus 5 writes 10, not 13.
        const long long raised =
            std::min<long long>(static_cast<long long>(row._current_amount()) + n, row._condition_amount());
        // The caller's list changes now, before the script has run. A caller that must keep the
        // old progress when a save fails has to pass a copy.
        row._current_amount(static_cast<int>(raised));
        script += UpdateLine("p_mission_progress")
                      .Int("current_amount", raised)
                      .Where("mission_id", mission)
                      .Line();
        break;
    }
    return script;
}

// The balance is not checked here, so the caller must first know that the player can pay, or the
// total drops below zero: 500 less 120 writes 380. A gem credit writes the same column as a total
// from the same record, so of two such lines in one script the later would win.
std::string GemPriceLine(const p_info& player, int price) {
    return UpdateLine("p_info").Int("gem", static_cast<long long>(player._gem()) - price).Line();
}

// The charge, the two carriers and the capacity go into one script. The capacity of 2 later makes
// ShownPackages drop the package and PackageLimitText return limitNone.
std::string CarrierPackageScript(const p_info& player, int price) {
    std::string script = UpdateLine("p_info")
                             .Int("gem", static_cast<long long>(player._gem()) - price)
                             .Int("carrier", static_cast<long long>(player._carrier()) + 2)
                             .Line();
    std::string capacity = UpdateLine("p_info").Int("max_carrier_from_store", 2).Line();
    capacity.pop_back();  // the last statement ends the script without a line break
    return script + capacity;
}

// Items are mailed, not credited: each becomes a p_mailbox_info row that expires after 365 days,
// and no balance changes here.
std::string MoneyPackageScript(const r_package_item& package, int playerUid,
                               const std::vector<r_currency>& currencies, const std::string& mailTitle,
                               const DateTime& now) {
    const DateTime expiry = now.AddDays(365);
    std::string script;
    for (const popup_reward& item : PackageItems(package)) {
        // An item without an r_currency row is still mailed, with an empty name.
        const auto currency =
            std::find_if(currencies.begin(), currencies.end(),
                         [&item](const r_currency& row) { return row._currency_id() == item._reward_id(); });
        script +=
            InsertLine("p_mailbox_info")
                .Int("player_uid", playerUid)
                .Int("send_player_uid", 0)
                .Int("contents_id", 0)
                .Int("item_id", item._reward_id())
                .Text("item_name", currency != currencies.end() ? currency->_currency_name() : std::string())
                .Int("amount", item._reward_amount())
                .Date("send_date", now)
                .Date("item_get_date", now)
                .Date("expiration_date", expiry)
                .Int("is_receive", 0)
                .Text("item_title", mailTitle)
                .Int("new_get", 1)
                .Line();
    }
    // The package id is stored under currency_id, the field by which ShownPackages later finds it.
    script += InsertLine("p_package_shop")
                  .Int("player_uid", playerUid)
                  .Int("currency_id", package._package_id())
                  .Int("buy_count", 1)
                  .Int("max_buyCount", package._max_buycount())
                  .Line();
    return script;
}

// The table is created on first need, so a save without it gets one and a save that has it keeps
// its rows. With the transaction id as primary key, the table holds at most one row for each
// receipt.
std::string GrantedReceiptLines(const std::string& transaction, int playerUid, const DateTime& now) {
    return "CREATE TABLE IF NOT EXISTS p_receipt_granted(transaction_id TEXT PRIMARY KEY, player_uid INTEGER,"
           " granted_time TEXT);\n" +
           InsertLine("p_receipt_granted")
               .Text("transaction_id", transaction)
               .Int("player_uid", playerUid)
               .Date("granted_time", now)
               .Line();
}

}  // namespace volix::store
