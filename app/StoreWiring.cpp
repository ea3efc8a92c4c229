/*
 * Puts the store window and its purchase popup into the main scene's panel table, building each
 * from its prefab and handing it over behind an adapter that holds the controller by handle. The
 * play scene takes another path: PlaySceneStore turns that scene's own store object into the
 * window on first use and gives back the same controller afterwards. The install step also fills
 * the hooks the store calls out through. It puts its row reader in front of the one already in the
 * table, so it must run after that one is installed.
 */
#include "StoreWiring.h"

#include <memory>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "play/ContinueCtr.h"
#include "play/GameManager.h"
#include "play/PlayHooks.h"
#include "rewards/RewardWindows.h"
#include "shell/MainScenePanels.h"
#include "store/BuyStorePopup.h"
#include "store/StoreCtr.h"
#include "store/StoreHooks.h"
#include "store/StoreRow.h"
#include "title/AdjustCtr.h"
#include "title/AdsScript.h"
#include "ui/Find.h"
#include "ui/Prefab.h"
#include "ui/Widget.h"

namespace volix {

namespace {

using engine::GameObject;
using engine::Handle;

// Tests the handle before each call, so a window that could not be built gives a panel whose calls
// do nothing instead of a null panel.
class StoreAdapter final : public StorePanel {
public:
    explicit StoreAdapter(StoreCtr* c) : ctr(c) {}
    void Init(GameObject* button) override {
        if (ctr) ctr->Init(button);
    }
    void FirstReset() override {
        if (ctr) ctr->FirstReset();
    }
    Handle<StoreCtr> ctr;
};

class BuyStorePopupAdapter final : public BuyStorePopupPanel {
public:
    explicit BuyStorePopupAdapter(BuyStorePopupCtr* c) : ctr(c) {}
    void OpenBuyStorePopup(const r_item_currency& item) override {
        if (ctr) ctr->OpenBuyStorePopup(item);
    }
    void OpenBuyStorePopup(const r_package_item& package, const std::vector<popup_reward>& rewards) override {
        if (ctr) ctr->OpenBuyStorePopup(package, rewards);
    }
    Handle<BuyStorePopupCtr> ctr;
};

// Null when the prefab cannot be built into the window; the controller is added only to a finished
// window, and StoreAdapter accepts the null.
StoreCtr* AttachStore(GameObject& window) {
    if (!BuildRewardWindow(window, "PF_Store")) return nullptr;
    return &window.Add<StoreCtr>();
}

BuyStorePopupCtr* AttachBuyStorePopup(GameObject& window) {
    if (!BuildRewardWindow(window, "PF_BuyStorePopup")) return nullptr;
    return &window.Add<BuyStorePopupCtr>();
}

void InstallHooks() {
    StoreHooks& hooks = StoreHooks::Installed();
    hooks.showRewardAd = [](int kind) { AdsScript::Ins().ShowReward(kind); };
    hooks.trackPurchase = [](int purchaseId) { AdjustCtr::TrackStorePurchase(purchaseId); };
    hooks.showContinue = [] {
        // Outside the play scene there may be no manager, and a manager may have no offer
        // controller; in both cases nothing is shown.
        if (GameManager* manager = GameManager::Existing())
            if (ContinueCtr* offer = manager->GetContinueCtr()) offer->ShowContinue();
    };
}

}  // namespace

StoreCtr* PlaySceneStore() {
    GameManager* manager = GameManager::Existing();
    engine::Engine* engine = engine::Engine::Current();
    if (manager == nullptr || engine == nullptr) return nullptr;
    GameObject* root = engine->FindObject("UI Root");
    GameObject* window = root != nullptr ? root->Find("AnchorCenter/Store") : nullptr;
    if (window == nullptr) {
        engine::LogWarning("play scene: no store object");
        return nullptr;
    }
    // A controller on the object marks it as built. Without this early return a second call would
    // add the popups and the controller again.
    if (StoreCtr* store = window->Get<StoreCtr>()) return store;
    if (!BuildRewardWindow(*window, "PF_Store")) return nullptr;
    // Over the board and its item buttons, under the touch blocker.
    constexpr int kStoreDepth = 56;
    if (GameObject* popup = ui::Instantiate("PF_BuyStorePopup", window)) {
        popup->SetName("BuyStorePopup");
        popup->SetActive(false);
    }
    // The shortage popup's own controller comes with the hook that attaches it.
    window->AddChild("BuyFailedPopup").SetActive(false);
    ui::Panel* panel = window->Get<ui::Panel>();
    if (panel != nullptr) {
        panel->SetDepth(kStoreDepth);
        panel->SetAlpha(0);
    }
    // The scrolling list is a panel with its own depth, so raising the window's panel alone is not
    // enough here; both get 56.
    if (ui::Panel* list = ui::Find<ui::Panel>(window, "GameObject/Panel/CurrencyListPanel/ScrollView"))
        list->SetDepth(kStoreDepth);
    // Built active (and unseen), so the rows start their own routines.
    window->SetActive(true);
    // Added last, when the popups, depths and active state are in place. A build that fails
    // earlier leaves no controller behind, so the next call tries again.
    return &window->Add<StoreCtr>();
}

void InstallStoreWiring(engine::Engine&) {
    InstallHooks();
    MainScenePanelTable& table = MainScenePanelTable::Installed();
    table.Wire<StorePanel>(
        [](GameObject& window) { return std::make_unique<StoreAdapter>(AttachStore(window)); });
    table.Wire<BuyStorePopupPanel>([](GameObject& window) {
        return std::make_unique<BuyStorePopupAdapter>(AttachBuyStorePopup(window));
    });
    // The star store's rows read through the reader installed before this one.
    auto earlier = table.senders.storeRow;
    // The earlier reader is copied into the lambda before the slot is overwritten; calling through
    // the slot itself would recurse. A StorePackageCtr sender, for example, fails the first cast,
    // passes the second and comes back as Kind::Package with its rewards. A sender of neither type
    // goes to the earlier reader, or gives an empty result if there was none.
    table.senders.storeRow = [earlier](engine::Component* sender) -> std::optional<StoreRowSender> {
        if (const auto* row = dynamic_cast<StoreCurrencyCtr*>(sender)) {
            StoreRowSender read;
            read.kind = StoreRowSender::Kind::Currency;
            read.item = row->GetitemCurrencyInfo();
            return read;
        }
        if (const auto* row = dynamic_cast<StorePackageCtr*>(sender)) {
            StoreRowSender read;
            read.kind = StoreRowSender::Kind::Package;
            read.package = row->GetItemPackageInfo();
            read.rewards = row->RewardList();
            return read;
        }
        return earlier ? earlier(sender) : std::nullopt;
    };
    PlayHooks& play = PlayHooks::Ins();
    // Both openers share one window and differ only in the setting they apply, so the second one
    // used finds the store already built.
    play.openPackageStore = [] {
        if (StoreCtr* store = PlaySceneStore()) store->PlaySceneSetting();
    };
    play.openGemStore = [] {
        if (StoreCtr* store = PlaySceneStore()) store->PlaySceneSettingGem();
    };
}

}  // namespace volix
