#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/PlayerRecord.h"
#include "core/PlayerRows.h"
#include "core/ProfileRows.h"
#include "core/RefStoreRows.h"
#include "core/ValueClasses.h"

namespace volix {

// The store's numbers and texts, apart from any screen so that tables of cases can check them.
namespace store {

constexpr int kCarrierStore = 4210007;
constexpr int kGemStore = 4210006;
constexpr int kGoldStore = 4210005;

constexpr int kPayMoney = 4120101;
constexpr int kPayNotForSale = 4120102;
constexpr int kPayAdvert = 4120103;
constexpr int kPayGem = 4110102;

constexpr int kGemAdvert = 4110113;
constexpr int kCarrierAdvert = 4110105;

constexpr int kFirstPackage = 4320503;
constexpr int kCarrierPackage = 4320401;

constexpr int kGoldMission = 6401012;
constexpr int kGemMission = 6401013;

// The tabs, in `UpdateList`'s numbers.
enum Tab : int { kCarrierTab = 0, kGemTab = 1, kGoldTab = 2, kPackageTab = 3 };

// Where a purchase's amount goes.
enum class Credit { None, Carrier, Gem, Gold };
// The credit of a currency product by its id. The two dearest gem products are credited as gems
// too: they are sold for money, and a sale that credits nothing would take the money for nothing.
Credit CreditOf(int purchaseId);

// Whether a product of a currency tab can be offered: a money product only when it credits
// something.
bool Offered(const r_item_currency& product);

// The amounts of a product: a its `r_currency.amount`, r its `bonus_rate`.
// a + ⌊r·a + 0.5⌋ in single precision, truncated toward zero; a when r is not above 0.
int WithBonus(int a, float r);
// The confirm body's bonus, the one the grant gives: ⌊r·a + 0.5⌋ (12.5 shows +13, as granted).
long long BodyBonus(int a, float r);
// "+15%" for 0.15: r·100 in single precision, up to seven significant digits.
std::string RateText(float r);

// A whole number in "N0": group separators, no decimals.
std::string N0(long long value);

// The price label of a row: "￦ 1,200" for money, else the price in N0.
std::string RowPriceText(int buyCurrency, float price);
// The confirm popup's price label: "￦ 1,200" for money, else the price as a plain number.
std::string PopupPriceText(int buyCurrency, float price);

// The amount texts of a currency row.
std::string NormalText(int a, const std::string& storeCount);
std::string BonusText(int a, float r, const std::string& storeCount);
std::string FirstBuyText(int a, const std::string& storeCount);

// Whether the purchase log holds the product.
bool BoughtBefore(const std::vector<l_iap>& log, int currencyId);

// The amount a confirmed purchase of the product credits: twice a for a gem-tab product never
// bought, else a with its bonus.
int PopupRewardAmount(const r_item_currency& product, int a, bool boughtBefore);

// The confirm body for a product: the name, any bonus or first-purchase mark, a line break.
std::string ProductBodyHead(const r_item_currency& product, int a, bool boughtBefore,
                            const std::string& storeCount);

// The limit line of a package's confirm popup.
std::string PackageLimitText(const r_package_item& package, const p_info& player, const std::string& limitOne,
                             const std::string& limitNone, const std::string& noCount,
                             const std::string& storeDay);

// The products of one currency tab, dearest first (equal prices keep their order).
std::vector<r_item_currency> TabProducts(const std::vector<r_item_currency>& products, int storeId);

// The packages on show: the first-purchase package until bought (log or package-shop row), the
// carrier-capacity package until bought (package-shop row or the capacity already raised);
// dearest first.
std::vector<r_package_item> ShownPackages(const std::vector<r_package_item>& packages,
                                          const std::vector<p_package_shop>& bought,
                                          const std::vector<l_iap>& log, int maxCarrierFromStore);

// The items of a package in slot order, empty slots skipped.
std::vector<popup_reward> PackageItems(const r_package_item& package);

// The advert countdown: "mm:ss", or "hh:mm:ss" once the day's adverts are used up.
std::string CountdownText(long long seconds, bool noneLeft);
// When the next advert may be watched: the given time, or the next midnight once none are left.
DateTime NextAdvertTime(const DateTime& serverTime, const DateTime& adsTime, int countLeft);

// Which badges the tabs light: at most one of gold, gem, carrier (in that order), and the
// package badge on its own.
struct StoreBadges {
    bool gold = false, gem = false, carrier = false, package = false;
};
StoreBadges StoreEventBadges(const std::vector<r_item_currency>& products,
                             const std::vector<r_package_item>& packages);

// The credit script of a currency purchase of n: the wallet line and, for gems and gold, the
// purchase-mission line (capped at its target, skipped when rewarded or missing). The mission
// row in `missions` takes its new amount. Empty for a product that credits nothing.
std::string CreditScript(int purchaseId, int n, const p_info& player,
                         std::vector<p_mission_progress>& missions);

// The gem-price line of a currency product.
std::string GemPriceLine(const p_info& player, int price);

// The carrier-capacity package's script: its gems, two carriers and the raised capacity.
std::string CarrierPackageScript(const p_info& player, int price);

// A money package's mails (one per filled slot, all expiring a year on) and its package-shop row.
std::string MoneyPackageScript(const r_package_item& package, int playerUid,
                               const std::vector<r_currency>& currencies, const std::string& mailTitle,
                               const DateTime& now);

// The head of a money purchase's grant script: the receipt's transaction recorded in the save in
// the grant's own commit. A grant already saved by an earlier run then fails its second run on
// that record, statement `kGrantedReceiptStatement`, and grants nothing twice.
std::string GrantedReceiptLines(const std::string& transaction, int playerUid, const DateTime& now);
constexpr int kGrantedReceiptStatement = 2;

}  // namespace store

}  // namespace volix
