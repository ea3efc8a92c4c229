/*
 * Fills the store's rows from product and package records and turns a press on a buy button into a
 * popup request. OnCreate looks the widgets up once, so Init needs it first and may then run again
 * for another product. A currency row shows its plain or bonus amount straight away; the purchase
 * log and the server clock arrive later, through routines that replace that amount with the
 * first-purchase or advert look. An advert row then runs a countdown, and the alpha of its buy
 * button decides whether a click counts. Wording and arithmetic come from StoreRules.
 */
#include "store/StoreRow.h"

#include <algorithm>
#include <memory>

#include "core/EventManager.h"
#include "core/Message.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "store/StoreRules.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Sprite.h"
#include "ui/WidgetSteps.h"

namespace volix {

using engine::GameObject;
using engine::Handle;
using engine::Routine;

namespace {

using ui::WidgetSteps::SetActive;

constexpr const char* kCurrencyAtlas = "Currency";

// Hides a button without deactivating its object and switches its clicks along with it, so an
// invisible button takes no press. AdvertAvailable later reads this alpha back from the sprite.
void SetAlpha(GameObject* object, float alpha) {
    if (object == nullptr) return;
    if (ui::Sprite* sprite = object->Get<ui::Sprite>()) sprite->SetAlpha(alpha);
    if (ui::Button* button = object->Get<ui::Button>()) button->SetIsEnabled(alpha > 0);
}

// The price icon and label of a row; money shows no icon and the won sign, centred.
void ShowRowPrice(ui::Sprite* icon, ui::Label* label, int buyCurrency, float price) {
    if (icon != nullptr) {
        icon->SetAtlas(kCurrencyAtlas);
        icon->SetSpriteName(std::to_string(buyCurrency));
        icon->MakePixelPerfect();
        icon->GetGameObject().SetLocalScale({0.8f, 0.8f, 0});
        // The icon is hidden by alpha, not switched off, so a later Init with another kind of
        // price brings it back through this same line.
        icon->SetAlpha(buyCurrency == store::kPayMoney ? 0 : 1);
    }
    if (label != nullptr) {
        label->SetText(store::RowPriceText(buyCurrency, price));
        if (buyCurrency == store::kPayMoney) label->GetGameObject().SetLocalPosition({0, 0, 0});
    }
}

}  // namespace

Routine FetchPurchaseLog() {
    struct Fetch {
        bool done = false;
    };
    // The waiting routines and the data manager's callback own the fetch; this static merely
    // watches it. Once they are gone, lock() gives null and the next caller starts afresh.
    static std::weak_ptr<Fetch> current;
    std::shared_ptr<Fetch> fetch = current.lock();
    // A finished fetch is not joined even while a slower waiter still holds it, so a caller that
    // comes after the answer sends a new request.
    if (!fetch || fetch->done) {
        fetch = std::make_shared<Fetch>();
        current = fetch;
        GameDataManager& data = GameDataManager::Ins();
        // Hosted by the data manager, so a row that goes away leaves the others their answer.
        data.StartRoutine(data.CoGetLogIAP([fetch] { fetch->done = true; }));
    }
    // A named wait: this compiler destroys a co_await operand's captures twice.
    engine::Until until([fetch] { return fetch->done; });
    co_await std::move(until);
}

// Button and row may both be destroyed while the press feedback plays, hence handles instead of
// references. If the row has gone by then, nothing is posted, since the event would have no
// sender.
Routine PressAndOpenPopup(Handle<GameObject> button, Handle<engine::Component> row) {
    Routine press = EffectManager::Ins().ClickButton(button.Get(), false);
    co_await std::move(press);
    if (row) EventManager::Ins().PostNotification(EVENT_TYPE::OPEN_STORE_POPUP, row.Get());
}

// --- StoreCurrencyCtr ---

void StoreCurrencyCtr::OnCreate() {
    GameObject& root = GetGameObject();
    prefabBG = root.Get<ui::Sprite>();
    bonusInfoBG = ui::Find<ui::Sprite>(&root, "CurrencyInfo/BonusInfo/BonusBG");
    adsInfoBG = ui::Find<ui::Sprite>(&root, "CurrencyInfo/AdsInfo/AdsBG");
    currencySprite = ui::Find<ui::Sprite>(&root, "Currency");
    goNormalInfo = ui::FindObject(&root, "CurrencyInfo/NormalInfo");
    normalCurrencyLabel = ui::Find<ui::Label>(&root, "CurrencyInfo/NormalInfo/Label");
    goBonusInfo = ui::FindObject(&root, "CurrencyInfo/BonusInfo");
    bonusCurrencyLabel = ui::Find<ui::Label>(&root, "CurrencyInfo/BonusInfo/Label");
    firstCurrencyLabel = ui::Find<ui::Label>(&root, "CurrencyInfo/FirstInfo/Label");
    bonusRateLabel = ui::Find<ui::Label>(&root, "CurrencyInfo/BonusInfo/BonusBG/RateLabel");
    buyCurrencySprite = ui::Find<ui::Sprite>(&root, "BuyButton/Sprite");
    buyCurrencyLabel = ui::Find<ui::Label>(&root, "BuyButton/Label");
    goCurrencyBuyButton = ui::FindObject(&root, "BuyButton");
    goRemainButton = ui::FindObject(&root, "RemainButton");
    remainLabel = ui::Find<ui::Label>(&root, "RemainButton/Label");
    goAdsInfo = ui::FindObject(&root, "CurrencyInfo/AdsInfo");
    goFirstInfo = ui::FindObject(&root, "CurrencyInfo/FirstInfo");
    adsCountLabel = ui::Find<ui::Label>(&root, "CurrencyInfo/AdsInfo/Label");
    countLabel = ui::Find<ui::Label>(&root, "CurrencyInfo/AdsInfo/AdsBG/CountLabel");
    // The countdown is written on the wait button's own label, so both pointers name one widget.
    nextAdsLabel = remainLabel;
    goFirstBuy = ui::FindObject(&root, "FirstBuy");
    // The click closure holds a handle, so a press that arrives after the row is destroyed does
    // nothing.
    const Handle<StoreCurrencyCtr> self(this);
    BindClick(goCurrencyBuyButton, [self](GameObject& button) {
        if (self) self->ClickBuyCurrencyButton(button);
    });
}

// Gives 0 when Init found no r_currency row for the product.
int StoreCurrencyCtr::Amount() const {
    return refCurrency ? refCurrency->_amount() : 0;
}

// Puts the background, the first-purchase part and the advert part back to their plain state
// before choosing the product's look, because UpdateCurrencyInfo sends another product through
// here on the same row.
void StoreCurrencyCtr::Init(const r_item_currency& product) {
    itemCurrencyInfo = product;
    hasProduct = true;
    // The matching row is copied into an object of its own, so it does not depend on the table
    // staying in place. If an id occurs twice, the last match wins.
    refCurrency.reset();
    GameDataManager& data = GameDataManager::Ins();
    if (data.RefCurrency)
        for (const r_currency& row : *data.RefCurrency)
            if (row._currency_id() == product._currency_id())
                refCurrency = std::make_shared<const r_currency>(row);
    if (currencySprite != nullptr) {
        currencySprite->SetAtlas(kCurrencyAtlas);
        currencySprite->SetSpriteName(std::to_string(product._currency_id()));
        currencySprite->MakePixelPerfect();
    }
    if (prefabBG != nullptr) prefabBG->SetSpriteName("shop_item_list");
    if (bonusInfoBG != nullptr) bonusInfoBG->SetSpriteName("star_panel");
    ShowRowPrice(buyCurrencySprite, buyCurrencyLabel, product._buy_currency(), product._buy_price());
    SetActive(goFirstBuy, false);
    SetActive(goFirstInfo, false);
    SetActive(goAdsInfo, false);
    if (product._store_id() == store::kGemStore) CheckFirstBuyGem(product);
    ShowAmount();
    isAdvert = product._buy_currency() == store::kPayAdvert;
    if (!isAdvert) {
        SetAlpha(goCurrencyBuyButton, 1);
        SetActive(goRemainButton, false);
        return;
    }
    SetActive(goRemainButton, true);
    if (prefabBG != nullptr) prefabBG->SetSpriteName("shop_item_list2");
    if (adsInfoBG != nullptr) adsInfoBG->SetSpriteName("star_panel2");
    // A store other than the carrier one counts as the gem advert. The flag picks which count and
    // time the row reads; StartCountdown needs it and isAdvert set before the routine below
    // reaches it.
    gemAdvert = product._store_id() != store::kCarrierStore;
    StartRoutine(gemAdvert ? SetAdsCurrency() : SetCarrierAdsCurrency());
}

// Shows either the plain or the bonus block, or neither when the amount is unknown. For 100 at a
// rate of 0.5, the bonus block sets 100 against 150 and the rate label reads +50%.
void StoreCurrencyCtr::ShowAmount() {
    if (!refCurrency) {
        SetActive(goNormalInfo, false);
        SetActive(goBonusInfo, false);
        return;
    }
    const std::string& count = Message::Ins().STORE_COUNT;
    const int a = Amount();
    const float r = itemCurrencyInfo._bonus_rate();
    if (r > 0) {
        SetText(bonusCurrencyLabel, store::BonusText(a, r, count));
        SetText(bonusRateLabel, store::RateText(r));
        SetActive(goNormalInfo, false);
        SetActive(goBonusInfo, true);
    } else {
        SetText(normalCurrencyLabel, store::NormalText(a, count));
        SetActive(goNormalInfo, true);
        SetActive(goBonusInfo, false);
    }
}

// The gem advert gets no first-purchase look, so it is kept from asking for the log.
void StoreCurrencyCtr::CheckFirstBuyGem(const r_item_currency& product) {
    if (product._currency_id() != store::kGemAdvert) CoCheckFirstBuyGem(product);
}

void StoreCurrencyCtr::CoCheckFirstBuyGem(const r_item_currency& product) {
    StartRoutine(RequestIAP(product));
}

// The product is taken by value because the caller's reference may no longer be valid when the log
// arrives.
Routine StoreCurrencyCtr::RequestIAP(r_item_currency product) {
    Handle<StoreCurrencyCtr> self(this);
    Routine fetch = FetchPurchaseLog();
    co_await std::move(fetch);
    // The row may have been destroyed during the wait, so the handle is tested before a member is
    // touched. Without an amount there is nothing to double.
    if (!self || !refCurrency) co_return;
    GameDataManager& data = GameDataManager::Ins();
    // A log that is null counts as no purchase, so the first-purchase look appears. For an amount
    // of 100 it reads 100+100, in place of the plain or bonus block.
    const bool bought = data.LogIAPList && store::BoughtBefore(*data.LogIAPList, product._currency_id());
    if (bought) {
        SetActive(goFirstBuy, false);
        SetActive(goFirstInfo, false);
        ShowAmount();
        co_return;
    }
    SetActive(goFirstBuy, true);
    SetText(firstCurrencyLabel, store::FirstBuyText(Amount(), Message::Ins().STORE_COUNT));
    SetActive(goNormalInfo, false);
    SetActive(goBonusInfo, false);
    SetActive(goFirstInfo, true);
}

// Returns the shared routine instead of awaiting it; the two advert kinds differ only in the flag.
Routine StoreCurrencyCtr::SetAdsCurrency() {
    return AdvertState(true);
}

Routine StoreCurrencyCtr::SetCarrierAdsCurrency() {
    return AdvertState(false);
}

// The adverts of a kind the player may still watch today.
static int AdvertsLeft(bool gem) {
    // Without a player record the answer is 0, which AdvertState reads as nothing to watch.
    const p_info* player = GameDataManager::Ins().PlayerInfo.get();
    return player == nullptr ? 0 : (gem ? player->_ads() : player->_carrier_ads());
}

Routine StoreCurrencyCtr::ReadServerTime() {
    Routine fetch = GameDataManager::Ins().CoGetServerTime();
    co_await std::move(fetch);
    serverTime = GameDataManager::Ins().serverTime;
}

Routine StoreCurrencyCtr::AdvertState(bool gem) {
    Routine time = ReadServerTime();
    co_await std::move(time);
    const p_info* player = GameDataManager::Ins().PlayerInfo.get();
    if (player != nullptr) adsNextTime = gem ? player->_ads_time() : player->_carrier_ads_time();
    const int left = AdvertsLeft(gem);
    // Both must hold: the wait has strictly passed and the day's count is not used up. When the
    // two times are equal the buy button stays hidden here; if adverts are left, Countdown then
    // finds a span of 0 and shows it.
    SetAdvertShown(serverTime > adsNextTime && left != 0);
    SetText(adsCountLabel, std::to_string(Amount()) + Message::Ins().STORE_COUNT);
    SetText(countLabel, std::to_string(left) + Message::Ins().ADS_COUNT);
    StartCountdown();
    SetActive(goNormalInfo, false);
    SetActive(goBonusInfo, false);
    SetActive(goAdsInfo, true);
}

// The two buttons trade places by alpha, so one can be pressed exactly when the other cannot.
void StoreCurrencyCtr::SetAdvertShown(bool available) {
    SetAlpha(goCurrencyBuyButton, available ? 1 : 0);
    SetAlpha(goRemainButton, available ? 0 : 1);
}

// The state is not stored separately: it is the alpha that SetAdvertShown wrote. A button without
// a sprite counts as available.
bool StoreCurrencyCtr::AdvertAvailable() const {
    if (!isAdvert) return true;
    const ui::Sprite* sprite = goCurrencyBuyButton ? goCurrencyBuyButton->Get<ui::Sprite>() : nullptr;
    return sprite == nullptr || sprite->Alpha() > 0;
}

void StoreCurrencyCtr::StartCountdown() {
    if (!isAdvert) return;
    // Two countdowns would take turns writing their own seconds to the same label.
    if (countdown.IsRunning()) StopRoutine(countdown);
    countdown = StartRoutine(gemAdvert ? UpdateAdsInfo() : UpdateCarrierAdsInfo());
}

Routine StoreCurrencyCtr::UpdateAdsInfo() {
    return Countdown(true);
}

Routine StoreCurrencyCtr::UpdateCarrierAdsInfo() {
    return Countdown(false);
}

// Reads the server clock once and from then on counts by one-second waits, without asking again.
Routine StoreCurrencyCtr::Countdown(bool gem) {
    Handle<StoreCurrencyCtr> self(this);
    Routine time = ReadServerTime();
    co_await std::move(time);
    const auto left = [gem] { return AdvertsLeft(gem); };
    // With adverts left the stored time stands. With none left the target becomes the next
    // midnight, so the span is above 0 and the label counts down to the new day.
    adsNextTime = store::NextAdvertTime(serverTime, adsNextTime, left());
    const long long span = adsNextTime.ToSeconds() - serverTime.ToSeconds();
    long long t = span;
    const auto write = [&] { SetText(nextAdsLabel, store::CountdownText(t, left() == 0)); };
    write();
    // The wait is already over, so the buy button appears and the routine ends instead of looping.
    if (span <= 0) {
        SetAdvertShown(true);
        co_return;
    }
    // The first second is taken off at once: with adverts left, a span of 2 writes 00:02, then
    // 00:01 without a wait, 00:00 a second later, and the buy button appears a second and a frame
    // after that. The loop keeps running each frame until the row goes or StartCountdown stops it,
    // so CountdownRunning stays true after zero.
    while (self) {
        if (t > 0) {
            --t;
            write();
            co_await engine::Seconds(1);
        } else {
            co_await engine::NextFrame();
            if (t == 0) SetAdvertShown(true);
        }
    }
}

void StoreCurrencyCtr::ClickBuyCurrencyButton(GameObject& button) {
    // The wait button covers an advert that cannot be watched: as in the top bar, its buy is
    // refused here, else the day's count would run below zero.
    if (!AdvertAvailable()) return;
    StartRoutine(PressAndOpenPopup(Handle<GameObject>(&button), Handle<engine::Component>(this)));
}

// --- StorePackageCtr ---

void StorePackageCtr::OnCreate() {
    GameObject& root = GetGameObject();
    grid = ui::FindObject(&root, "ItemList");
    // The grid's nine children alternate: items at 0, 2, 4, 6 and 8, lines at 1, 3, 5 and 7. A
    // missing child still adds a null, so an item and its label share an index and line i stays
    // between items i and i + 1.
    for (int i = 0; i < 9 && grid != nullptr; ++i) {
        GameObject* child = static_cast<std::size_t>(i) < grid->ChildCount() ? grid->Child(i) : nullptr;
        ui::Sprite* sprite = child ? child->Get<ui::Sprite>() : nullptr;
        if (i % 2 == 0) {
            itemSprite.push_back(sprite);
            itemCount.push_back(child ? ui::Find<ui::Label>(child, "Label") : nullptr);
        } else {
            lineSprite.push_back(sprite);
        }
    }
    buyCurrency = ui::Find<ui::Sprite>(&root, "BuyButton/Sprite");
    packageName = ui::Find<ui::Label>(&root, "Title/Label");
    itemInfo = ui::Find<ui::Label>(&root, "ItemInfo");
    itemPrice = ui::Find<ui::Label>(&root, "BuyButton/Label");
    goBuyButton = ui::FindObject(&root, "BuyButton");
    const Handle<StorePackageCtr> self(this);
    BindClick(goBuyButton, [self](GameObject& button) {
        if (self) self->ClickBuyCurrencyButton(button);
    });
}

void StorePackageCtr::Init(const r_package_item& package) {
    itemPackageInfo = package;
    SetText(itemInfo, package._package_explanation());
    ShowRowPrice(buyCurrency, itemPrice, package._buy_currency(), static_cast<float>(package._buy_price()));
    SetText(packageName, package._package_name());
    // Kept as a flag besides disabling the button, because ClickBuyCurrencyButton is public and
    // can be called without a press.
    forSale = package._buy_currency() != store::kPayNotForSale;
    if (goBuyButton != nullptr)
        if (ui::Button* button = goBuyButton->Get<ui::Button>()) button->SetIsEnabled(forSale);
    // Pictures and lines are all switched off first, so a package with fewer items shows nothing
    // left over from the one before.
    if (grid != nullptr)
        for (std::size_t i = 0; i < grid->ChildCount(); ++i) grid->Child(i)->SetActive(false);
    packageItemIDList.clear();
    rewardList = store::PackageItems(package);
    // Items beyond the pictures found by OnCreate are not drawn, but they stay in rewardList.
    for (std::size_t i = 0; i < rewardList.size() && i < itemSprite.size(); ++i) {
        const popup_reward& item = rewardList[i];
        packageItemIDList.push_back(item._reward_id());
        ui::Sprite* picture = itemSprite[i];
        if (picture == nullptr) continue;
        // The plain gem and gold icons give way to their store pictures.
        std::string name = std::to_string(item._reward_id());
        // Only the sprite name changes; packageItemIDList and rewardList keep the item's own id.
        if (name == "4110102") name = "4110114";
        if (name == "4110103") name = "4110122";
        picture->SetAtlas(kCurrencyAtlas);
        picture->SetSpriteName(name);
        picture->MakePixelPerfect();
        SetText(itemCount[i], store::N0(item._reward_amount()));
        // This item's picture is halved, and its label, a child of the picture, is doubled to
        // cancel that: 0.5 × 2 = 1. The label's offset of 150 likewise counts as 75 in the grid's
        // units.
        if (i == 0 && item._reward_id() == 4310301) {
            picture->GetGameObject().SetLocalScale({0.5f, 0.5f, 0});
            if (itemCount[0] != nullptr) {
                itemCount[0]->GetGameObject().SetLocalScale({2, 2, 0});
                itemCount[0]->GetGameObject().SetLocalPosition({150, -150, 0});
            }
        }
        picture->GetGameObject().SetActive(true);
        if (i > 0 && rewardList.size() > 1 && lineSprite[i - 1] != nullptr)
            lineSprite[i - 1]->GetGameObject().SetActive(true);
    }
}

void StorePackageCtr::ClickBuyCurrencyButton(GameObject& button) {
    if (!forSale) return;
    StartRoutine(PressAndOpenPopup(Handle<GameObject>(&button), Handle<engine::Component>(this)));
}

}  // namespace volix
