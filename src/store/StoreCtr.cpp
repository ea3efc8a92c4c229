/*
 * Runs the store window with its carrier, gem, gold and package tabs, both as a main-scene screen
 * and as a popup in the play scene. OnCreate builds a grid of rows for each tab, and UpdateList
 * then shows one grid and hides the rest. Clicks pass through PlaySFX, which plays the press
 * feedback and then acts on the button's name; events from the bus reach the same UpdateList. The
 * flag isFirst marks a fresh opening, which skips the feedback and starts on the package tab
 * unless a top-bar button asked for another one.
 */
#include "store/StoreCtr.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "store/BuyStorePopup.h"
#include "store/StoreGrant.h"
#include "store/StoreHooks.h"
#include "store/StoreRow.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Layout.h"
#include "ui/Prefab.h"
#include "ui/ScrollView.h"
#include "ui/Tweens.h"
#include "ui/Widget.h"

namespace volix {

using engine::GameObject;
using engine::Handle;
using engine::Routine;
using E = EVENT_TYPE;

namespace {

constexpr float kCurrencyGridY = 505;
constexpr float kCurrencyCell = 250;
constexpr float kPackageGridY = 369;
constexpr float kPackageCell = 530;
// The play scene's gem mode draws above the continue offer.
constexpr int kPlaySceneGemLayer = 15;

// A list that is not loaded gives an empty vector. The result is a snapshot, so later changes to
// the data manager's list do not show in it.
template <class Row>
std::vector<Row> Copy(const RowList<Row>& list) {
    return list ? *list : std::vector<Row>();
}

void SetLayerDeep(GameObject& object, int layer) {
    object.SetLayer(layer);
    for (std::size_t i = 0; i < object.ChildCount(); ++i) SetLayerDeep(*object.Child(i), layer);
}

void Reposition(GameObject* gridObject) {
    if (gridObject == nullptr) return;
    if (ui::Grid* g = gridObject->Get<ui::Grid>()) g->Reposition();
}

void ClearChildren(GameObject* parent) {
    if (parent == nullptr) return;
    // Gathered first, because SetParent(nullptr) shrinks the parent's child list while it would be
    // walked.
    std::vector<GameObject*> children;
    for (std::size_t i = 0; i < parent->ChildCount(); ++i) children.push_back(parent->Child(i));
    for (GameObject* child : children) {
        // Out of the grid at once: the rebuilt rows lay out in this frame.
        child->SetActive(false);
        child->SetParent(nullptr);
        engine::Destroy(child);
    }
}

}  // namespace

void StoreCtr::Bind(GameObject* button, void (StoreCtr::*click)(GameObject&)) {
    if (button == nullptr) return;
    // The handler holds a handle instead of `this`, so a click that arrives after the store is
    // destroyed does nothing.
    const Handle<StoreCtr> self(this);
    BindClick(button, [self, click](GameObject& go) {
        if (StoreCtr* s = self.Get()) (s->*click)(go);
    });
}

void StoreCtr::OnCreate() {
    GameObject& root = GetGameObject();
    GameDataManager& data = GameDataManager::Ins();
    playerPackageShop = Copy(data.PlayerPackageShopList);
    logIapList = Copy(data.LogIAPList);
    // The star-store icon effect and the event badges are looked up only outside the play scene,
    // which is why their later uses test for null.
    mainScene = root.GetEngine().ActiveScene() != "PlayScene";
    goCloseButton = ui::FindObject(&root, "GameObject/Panel/CloseButton");
    scrollView = ui::Find<ui::ScrollView>(&root, "GameObject/Panel/CurrencyListPanel/ScrollView");
    grid = ui::FindObject(&root, "GameObject/Panel/CurrencyListPanel/ScrollView/Grid");
    goPanel = ui::FindObject(&root, "GameObject");
    windowPanel = root.Get<ui::Panel>();
    goGemButton = ui::FindObject(&root, "GameObject/Panel/GemButton");
    goCarrierButton = ui::FindObject(&root, "GameObject/Panel/CarrierButton");
    goGoldButton = ui::FindObject(&root, "GameObject/Panel/GoldButton");
    goPackageButton = ui::FindObject(&root, "GameObject/Panel/PackageButton");
    goStarStoreButton = ui::FindObject(&root, "GameObject/Panel/StarStoreButton");
    if (mainScene) {
        miniIconEffect = ui::FindObject(&root, "GameObject/Panel/StarStoreButton/Icon/Effect");
        goGemEvent = ui::FindObject(&root, "GameObject/Panel/GemButton/Event");
        goGoldEvent = ui::FindObject(&root, "GameObject/Panel/GoldButton/Event");
        goCarrierEvent = ui::FindObject(&root, "GameObject/Panel/CarrierButton/Event");
        goPackageEvent = ui::FindObject(&root, "GameObject/Panel/PackageButton/Event");
    }
    Bind(goCloseButton, &StoreCtr::ClickCloseButton);
    for (GameObject* tab : {goGemButton, goCarrierButton, goGoldButton, goPackageButton})
        Bind(tab, &StoreCtr::LoadCurrencyList);
    Bind(goStarStoreButton, &StoreCtr::ClickStarStore);
    ClearChildren(grid);
    BuildCurrencyTabs();
    BuildPackageTab();
    // The scene's own grid served NewGrid as the model for layer and layout, so it can go only
    // after all the tabs are built.
    if (grid != nullptr) {
        grid->SetActive(false);
        grid->SetParent(nullptr);
        engine::Destroy(grid);
        grid = nullptr;
    }
    // CheckStoreEvent only switches badges on, so they must all be off before it runs.
    for (GameObject* badge : {goGemEvent, goGoldEvent, goCarrierEvent, goPackageEvent})
        if (badge != nullptr) badge->SetActive(false);
    CheckStoreEvent();
}

void StoreCtr::OnStart() {
    RegisterEvent();
}

// Makes an empty grid under the scroll view with the scene grid's arrangement, cell width, line
// limit and pivot. Height and start position come from the caller, since package cells are 530
// high and currency cells 250. Returns null without a scroll view.
GameObject* StoreCtr::NewGrid(const char* name, float y, float cellHeight) {
    if (scrollView == nullptr) return nullptr;
    GameObject& copy = scrollView->GetGameObject().AddChild(name);
    copy.SetLayer(grid != nullptr ? grid->Layer() : copy.Layer());
    ui::Grid& layout = copy.Add<ui::Grid>();
    if (const ui::Grid* model = grid != nullptr ? grid->Get<ui::Grid>() : nullptr) {
        layout.arrangement = model->arrangement;
        layout.cellWidth = model->cellWidth;
        layout.maxPerLine = model->maxPerLine;
        layout.pivot = model->pivot;
    }
    layout.cellHeight = cellHeight;
    layout.hideInactive = true;
    copy.SetLocalPosition({0, y, 0});
    return &copy;
}

void StoreCtr::BuildCurrencyTabs() {
    GameDataManager& data = GameDataManager::Ins();
    const std::vector<r_item_currency> products = Copy(data.RefItemCurrency);
    const std::shared_ptr<const ui::Prefab> row = ui::Prefab::Load("PF_Currency");
    struct TabBuild {
        int storeId;
        const char* name;
        GameObject** gridObject;
        std::vector<GameObject*>* rows;
    };
    // The pointers let one loop fill three pairs of members: the tab's grid and its list of rows.
    const TabBuild tabs[] = {{store::kCarrierStore, "CarrierGrid", &carrierGrid, &goCarrierItemList},
                             {store::kGemStore, "GemGrid", &gemGrid, &goGemItemList},
                             {store::kGoldStore, "GoldGrid", &goldGrid, &goGoldItemList}};
    for (const TabBuild& tab : tabs) {
        *tab.gridObject = NewGrid(tab.name, kCurrencyGridY, kCurrencyCell);
        // Without the row prefab the grid still exists but stays empty, so the tab can be shown
        // with nothing in it.
        if (*tab.gridObject == nullptr || !row) continue;
        for (const r_item_currency& product : store::TabProducts(products, tab.storeId)) {
            GameObject& item = ui::Instantiate(*row, *tab.gridObject);
            // Named by product, so each row has a path of its own.
            item.SetName(std::to_string(product._currency_id()));
            StoreCurrencyCtr& ctr = item.Add<StoreCurrencyCtr>();
            ctr.Init(product);
            tab.rows->push_back(&item);
        }
        Reposition(*tab.gridObject);
    }
}

void StoreCtr::BuildPackageTab() {
    GameDataManager& data = GameDataManager::Ins();
    // A player record that is not loaded counts as 0 here.
    const int maxFromStore = data.PlayerInfo ? data.PlayerInfo->_max_carrier_from_store() : 0;
    refPackageItemList =
        store::ShownPackages(Copy(data.RefPackageItem), playerPackageShop, logIapList, maxFromStore);
    packageGrid = NewGrid("PackageGrid", kPackageGridY, kPackageCell);
    FillPackageGrid();
}

void StoreCtr::FillPackageGrid() {
    if (packageGrid == nullptr) return;
    const std::shared_ptr<const ui::Prefab> row = ui::Prefab::Load("PF_Package");
    // The list holds plain pointers. After ClearChildren they refer to rows about to be destroyed,
    // so they must be dropped before new ones are added.
    goPackageItemList.clear();
    if (row)
        for (const r_package_item& package : refPackageItemList) {
            GameObject& item = ui::Instantiate(*row, packageGrid);
            item.SetName(std::to_string(package._package_id()));
            item.Add<StorePackageCtr>().Init(package);
            goPackageItemList.push_back(&item);
        }
    packageGrid->SetLocalPosition({0, kPackageGridY, 0});
    Reposition(packageGrid);
}

// An unknown tab yields the package rows here, whereas TabButton yields null for it.
const std::vector<GameObject*>& StoreCtr::TabRows(int tab) const {
    switch (tab) {
        case store::kCarrierTab:
            return goCarrierItemList;
        case store::kGemTab:
            return goGemItemList;
        case store::kGoldTab:
            return goGoldItemList;
        default:
            return goPackageItemList;
    }
}

GameObject* StoreCtr::TabButton(int tab) const {
    switch (tab) {
        case store::kCarrierTab:
            return goCarrierButton;
        case store::kGemTab:
            return goGemButton;
        case store::kGoldTab:
            return goGoldButton;
        case store::kPackageTab:
            return goPackageButton;
        default:
            return nullptr;
    }
}

void StoreCtr::SwitchToggle(GameObject* button) {
    if (button == nullptr) return;
    if (ui::Toggle* toggle = button->Get<ui::Toggle>()) toggle->Set(true);
}

void StoreCtr::ScrollToStart() {
    if (scrollView == nullptr) return;
    scrollView->ResetPosition();
    // Rows made this frame have their sizes only after the frame's layout: once more then.
    StartRoutine(ScrollToStartLater());
}

Routine StoreCtr::ScrollToStartLater() {
    co_await engine::NextFrame();
    if (scrollView != nullptr) scrollView->ResetPosition();
}

// Shows one tab's grid. A caller that passes false for requireResetPosition, as the update events
// do, leaves the scroll position alone. For an unknown tab all four grids end up hidden and
// shownTab keeps its old value.
void StoreCtr::UpdateList(int tab, bool requireResetPosition) {
    for (GameObject* g : {carrierGrid, gemGrid, goldGrid, packageGrid})
        if (g != nullptr) g->SetActive(false);
    GameObject* shown = nullptr;
    switch (tab) {
        case store::kCarrierTab:
        case store::kGemTab: {
            shown = tab == store::kCarrierTab ? carrierGrid : gemGrid;
            if (shown != nullptr) shown->SetActive(true);
            const std::vector<GameObject*>& rows = TabRows(tab);
            if (!rows.empty())
                if (StoreCurrencyCtr* last = rows.back()->Get<StoreCurrencyCtr>()) {
                    // Only the last row is refreshed here. The carrier tab starts that row's
                    // countdown at once; the gem tab leaves it to RefreshGemFirst, after the
                    // purchase log has been fetched.
                    last->UpdateCurrencyInfo(last->GetitemCurrencyInfo());
                    if (tab == store::kCarrierTab) last->StartCountdown();
                }
            if (tab == store::kGemTab) {
                // Opening the gem tab again replaces a refresh still under way, so two of them do
                // not update the same rows.
                if (gemFirst.IsRunning()) StopRoutine(gemFirst);
                gemFirst = StartRoutine(RefreshGemFirst());
            }
            break;
        }
        case store::kGoldTab:
            shown = goldGrid;
            break;
        case store::kPackageTab:
            shown = packageGrid;
            break;
        default:
            return;
    }
    if (shown != nullptr) shown->SetActive(true);
    shownTab = tab;
    if (requireResetPosition) ScrollToStart();
}

// Opens a tab without press feedback, for openings that do not come from a click on the tab
// itself.
void StoreCtr::OpenTab(int tab) {
    GameObject* button = TabButton(tab);
    if (button == nullptr) return;
    SwitchToggle(button);
    LoadCurrencyListatTopinfo(button);
}

// Opens the store on the tab that matches where it was called from. The parent of the pressed
// button decides: "GemInfo", "CarrierInfo" and "GoldInfo" lead to their tabs; another parent, or
// no button at all, leads to packages.
void StoreCtr::Init(GameObject* pressed) {
    if (miniIconEffect != nullptr) miniIconEffect->SetActive(true);
    // Must come before the tab is opened, because opening it clears isFirst and the window would
    // then not scale in.
    if (isFirst && goPanel != nullptr) ui::ScaleFromTo(*goPanel, {0.7f, 0.7f, 0}, {1, 1, 1}, 0.3f);
    // Money purchases the server still holds as owed are granted before anything else, on the data
    // manager so that closing the store does not cut a grant off.
    GameDataManager::Ins().StartRoutine(GrantOwedReceipts(Handle<engine::Component>(this)));
    const std::string parent =
        pressed != nullptr && pressed->Parent() != nullptr ? pressed->Parent()->Name() : "";
    if (parent == "GemInfo")
        OpenTab(store::kGemTab);
    else if (parent == "CarrierInfo")
        OpenTab(store::kCarrierTab);
    else if (parent == "GoldInfo")
        OpenTab(store::kGoldTab);
    else if (goPackageButton != nullptr) {
        SwitchToggle(goPackageButton);
        // With isFirst set this shows the packages at once. Otherwise it goes through PlaySFX like
        // a click on the tab.
        LoadCurrencyList(*goPackageButton);
    }
}

void StoreCtr::LoadCurrencyListatTopinfo(GameObject* button) {
    // Cleared even when the button is null or unknown, so the next tab click is taken as a real
    // click.
    isFirst = false;
    if (button == nullptr) return;
    const std::string& name = button->Name();
    int tab = -1;
    if (name == "GemButton") tab = store::kGemTab;
    if (name == "CarrierButton") tab = store::kCarrierTab;
    if (name == "GoldButton") tab = store::kGoldTab;
    if (name == "PackageButton") tab = store::kPackageTab;
    if (tab < 0) return;
    SwitchToggle(button);
    UpdateList(tab, true);
}

// The first call after a reset opens the package tab whichever button was passed, and without
// feedback. Later calls start PlaySFX, which picks the tab by the button's name.
void StoreCtr::LoadCurrencyList(GameObject& button) {
    if (isFirst) {
        isFirst = false;
        UpdateList(store::kPackageTab, true);
        return;
    }
    StartRoutine(PlaySFX(Handle<GameObject>(&button)));
}

// Updates the first-purchase state of the gem rows from a freshly fetched purchase log, then
// starts the countdown on the last row.
Routine StoreCtr::RefreshGemFirst() {
    Handle<StoreCtr> self(this);
    Routine fetch = FetchPurchaseLog();
    co_await std::move(fetch);
    // The store may have been destroyed during the fetch, so no member may be touched before this
    // test.
    if (!self) co_return;
    for (GameObject* row : goGemItemList)
        if (StoreCurrencyCtr* ctr = row->Get<StoreCurrencyCtr>())
            ctr->CheckFirstBuyGem(ctr->GetitemCurrencyInfo());
    if (!goGemItemList.empty())
        if (StoreCurrencyCtr* last = goGemItemList.back()->Get<StoreCurrencyCtr>()) last->StartCountdown();
}

// Starts the package rebuild and returns at once; the rows change only after the purchase log has
// arrived.
void StoreCtr::RevoieFirstPackage() {
    StartRoutine(CoRemoveFirstPackage());
}

Routine StoreCtr::CoRemoveFirstPackage() {
    Handle<StoreCtr> self(this);
    Routine fetch = FetchPurchaseLog();
    co_await std::move(fetch);
    if (!self) co_return;
    GameDataManager& data = GameDataManager::Ins();
    // The snapshots taken in OnCreate are out of date after a purchase. Both are renewed before
    // ShownPackages decides again which packages to offer.
    logIapList = Copy(data.LogIAPList);
    playerPackageShop = Copy(data.PlayerPackageShopList);
    const int maxFromStore = data.PlayerInfo ? data.PlayerInfo->_max_carrier_from_store() : 0;
    refPackageItemList =
        store::ShownPackages(Copy(data.RefPackageItem), playerPackageShop, logIapList, maxFromStore);
    // The old rows must leave the grid before FillPackageGrid adds the new ones, or both sets
    // would be laid out together.
    ClearChildren(packageGrid);
    FillPackageGrid();
    ScrollToStart();
    // Switches to the package tab even if another one was showing. The scroll reset has just been
    // requested, hence false.
    UpdateList(store::kPackageTab, false);
}

void StoreCtr::CheckStoreEvent() {
    GameDataManager& data = GameDataManager::Ins();
    const store::StoreBadges badges =
        store::StoreEventBadges(Copy(data.RefItemCurrency), Copy(data.RefPackageItem));
    if (badges.gold && goGoldEvent) goGoldEvent->SetActive(true);
    if (badges.gem && goGemEvent) goGemEvent->SetActive(true);
    if (badges.carrier && goCarrierEvent) goCarrierEvent->SetActive(true);
    if (badges.package && goPackageEvent) goPackageEvent->SetActive(true);
}

void StoreCtr::ClickCloseButton(GameObject& button) {
    StartRoutine(PlaySFX(Handle<GameObject>(&button)));
}

void StoreCtr::ClickStarStore(GameObject& button) {
    StartRoutine(PlaySFX(Handle<GameObject>(&button)));
}

// Closes the failed-gem popup before asking for the mailbox. Unlike the other click handlers it
// posts its events directly, with no press feedback.
void StoreCtr::ClickMailboxButton(GameObject&) {
    EventManager::Ins().PostNotification(E::CLOSE_RESULT_FAILED_GEM, this);
    EventManager::Ins().PostNotification(E::OPEN_MAILBOX, this);
}

// Plays the press feedback, then does what the button's name stands for. The play-scene setups
// rely on this: renaming the close button is all they do to change how the window closes.
Routine StoreCtr::PlaySFX(Handle<GameObject> button) {
    Handle<StoreCtr> self(this);
    EventManager::Ins().PostNotification(E::PREVENT_TOUCH_ACTIVE, this);
    Routine press = EffectManager::Ins().ClickButton(button.Get(), true);
    co_await std::move(press);
    // The window or the button may be gone once the feedback has ended. The name is read only now,
    // so a rename made in the meantime counts.
    if (!self || !button) co_return;
    const std::string name = button->Name();
    if (name == "GemButton") {
        UpdateList(store::kGemTab, true);
    } else if (name == "CarrierButton") {
        UpdateList(store::kCarrierTab, true);
    } else if (name == "GoldButton") {
        UpdateList(store::kGoldTab, true);
    } else if (name == "PackageButton") {
        UpdateList(store::kPackageTab, true);
    } else if (name == "StarStoreButton") {
        if (miniIconEffect != nullptr) miniIconEffect->SetActive(false);
        // Coming back from the star store counts as a fresh opening, so Init scales the window in
        // again.
        isFirst = true;
        EventManager::Ins().PostNotification(E::OPEN_STAR_STORE, this);
        button->SetLocalScale({1.2f, 1.2f, 0});
    } else if (name == "CloseButton") {
        if (miniIconEffect != nullptr) miniIconEffect->SetActive(false);
        EventManager::Ins().PostNotification(E::CLOSE_STORE, this);
    } else if (name == "PopCloseButton") {
        Routine close = EffectManager::Ins().CloseWindow(&GetGameObject(), nullptr);
        // Run by EffectManager, so that stopping this component's routines does not cut the
        // closing animation short.
        EffectManager::Ins().StartRoutine(std::move(close));
        // PlaySceneSetting fades the panel back to 1 when the popup is opened again.
        if (windowPanel != nullptr) windowPanel->SetAlpha(0);
        // Lets the next PlaySceneSetting show the packages directly instead of playing a tab
        // press.
        FirstReset();
    } else if (name == "GemPopCloseButton") {
        Routine close = EffectManager::Ins().CloseWindow(&GetGameObject(), nullptr);
        EffectManager::Ins().StartRoutine(std::move(close));
        // In gem mode, closing leads back to the continue offer. Without a hook for it the window
        // still closes, and a log line is the only trace.
        if (const auto& show = StoreHooks::Installed().showContinue)
            show();
        else
            engine::LogInfo("store: no continue offer to return to");
    }
}

// Registers the refresh events that apply in both scenes. The popup events are added in
// PlaySceneCommon, so a main-scene store does not answer them.
void StoreCtr::RegisterEvent() {
    EventManager& bus = EventManager::Ins();
    for (E type : {E::UPDATE_GEM_INFO, E::UPDATE_GOLD_INFO, E::UPDATE_CARRIER_INFO, E::UPDATE_PACKAGE_INFO})
        bus.AddListener(type, OnEvent::Of(*this));
}

void StoreCtr::PlaySceneCommon() {
    GameObject& root = GetGameObject();
    // A second opening reuses the first one's popups and handlers: one confirm per buy click.
    if (!playSceneModes) {
        playSceneModes = true;
        EventManager::Ins().AddListener(E::OPEN_STORE_POPUP, OnEvent::Of(*this));
        EventManager::Ins().AddListener(E::RESULT_FAILED_GEM, OnEvent::Of(*this));
        if (GameObject* popup = ui::FindObject(&root, "BuyStorePopup")) {
            BuyStorePopupCtr* ctr = popup->Get<BuyStorePopupCtr>();
            // Uses the controller already on the popup if there is one, so that the popup does not
            // end up with two.
            buyPopup = ctr != nullptr ? ctr : &popup->Add<BuyStorePopupCtr>();
        }
        if (GameObject* popup = ui::FindObject(&root, "BuyFailedPopup")) {
            failPopup = popup;
            if (const auto& attach = StoreHooks::Installed().attachFailPopup) attach(*popup);
        }
    }
    if (goStarStoreButton != nullptr) goStarStoreButton->SetActive(false);
    GameDataManager::Ins().StartRoutine(GrantOwedReceipts(Handle<engine::Component>(this)));
}

void StoreCtr::PlaySceneSetting() {
    PlaySceneCommon();
    // Sends the close click to the "PopCloseButton" branch of PlaySFX, which fades this window out
    // instead of posting CLOSE_STORE.
    if (goCloseButton != nullptr) goCloseButton->SetName("PopCloseButton");
    if (goPackageButton != nullptr) {
        SwitchToggle(goPackageButton);
        LoadCurrencyList(*goPackageButton);
    }
    GetGameObject().SetActive(true);
    if (goPanel != nullptr) ui::ScaleFromTo(*goPanel, {0.7f, 0.7f, 0}, {1, 1, 1}, 0.4f);
    if (windowPanel != nullptr) ui::AlphaTo(*windowPanel, 1, 0.3f);
}

// Opens the play-scene store on the gem tab. The whole window moves to layer 15, and the renamed
// close button takes the branch that returns to the continue offer.
void StoreCtr::PlaySceneSettingGem() {
    PlaySceneCommon();
    SetLayerDeep(GetGameObject(), kPlaySceneGemLayer);
    if (goCloseButton != nullptr) goCloseButton->SetName("GemPopCloseButton");
    SwitchToggle(goGemButton);
    GetGameObject().SetActive(true);
    // This loader shows the gem tab whatever isFirst says; LoadCurrencyList would open the
    // packages on a first call.
    LoadCurrencyListatTopinfo(goGemButton);
    if (goPanel != nullptr) ui::ScaleFromTo(*goPanel, {0.7f, 0.7f, 0}, {1, 1, 1}, 0.4f);
    if (windowPanel != nullptr) ui::AlphaTo(*windowPanel, 1, 0.3f);
}

void StoreCtr::OnEvent(E type, engine::Component* sender, const EventParams&) {
    switch (type) {
        case E::OPEN_STORE_POPUP: {
            // Empty until PlaySceneCommon has found the popup, and then the request is dropped.
            BuyStorePopupCtr* popup = buyPopup.Get();
            if (popup == nullptr) return;
            // The sender's type tells which product was pressed: a currency row passes its
            // product, a package row its package and rewards. Other senders open nothing.
            if (const auto* row = dynamic_cast<StoreCurrencyCtr*>(sender)) {
                popup->GetGameObject().SetActive(true);
                popup->OpenBuyStorePopup(row->GetitemCurrencyInfo());
            } else if (const auto* package = dynamic_cast<StorePackageCtr*>(sender)) {
                popup->GetGameObject().SetActive(true);
                popup->OpenBuyStorePopup(package->GetItemPackageInfo(), package->RewardList());
            }
            return;
        }
        case E::RESULT_FAILED_GEM:
            if (GameObject* popup = failPopup.Get()) {
                popup->SetActive(true);
                if (const auto& show = StoreHooks::Installed().showFailPopup) show(*popup);
            }
            return;
        case E::UPDATE_GEM_INFO:
            // These refreshes also bring their tab to the front, whichever tab was showing.
            UpdateList(store::kGemTab, false);
            return;
        case E::UPDATE_GOLD_INFO:
            UpdateList(store::kGoldTab, false);
            return;
        case E::UPDATE_CARRIER_INFO:
            UpdateList(store::kCarrierTab, false);
            return;
        case E::UPDATE_PACKAGE_INFO:
            // Packages need more than a refresh: a purchase can change which ones are offered, so
            // the rows are built anew from fetched data.
            RevoieFirstPackage();
            return;
        default:
            return;
    }
}

}  // namespace volix
