/*
 * Joins the star store, the vpoint store and their popups to the main scene, and the shortage
 * popup to the play scene's store as well. InstallStarStoreWiring fills three places: the store's
 * links to atlases, templates and the level popup, the panel table's factories and sender readers,
 * and the store hooks of the play scene. A factory lays the window's template, adds the controller
 * and wraps it in an adapter, through which the shell's calls then pass. The showcase function
 * goes the other way and opens these panels through the main scene manager.
 */
#include "StarStoreWiring.h"

#include <memory>
#include <optional>

#include "characters/StarLevelupPopupCtr.h"
#include "core/EventManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "shell/MainSceneManager.h"
#include "shell/MainScenePanels.h"
#include "store/BuyFailedPopupCtr.h"
#include "store/ItemBuyPopupCtr.h"
#include "store/StarStoreCtr.h"
#include "store/StarStoreLinks.h"
#include "store/StoreCtr.h"
#include "store/StoreHooks.h"
#include "store/VpointStoreCtr.h"
#include "title/AtlasManager.h"
#include "title/PrefabManager.h"
#include "ui/Atlas.h"
#include "ui/Prefab.h"

namespace volix {

namespace {

using engine::GameObject;
using engine::Handle;

// Lays the template before adding the controller, so the controller lands on a finished window.
// When the template is missing nothing is added and the null goes into the adapter. The window
// owns the component; the returned pointer is only for wiring it up.
template <class Ctr>
Ctr* Attach(GameObject& window, const char* prefab, bool popup) {
    if (!LayStarStoreWindow(window, prefab, popup)) {
        engine::LogError(std::string("star store: no template ") + prefab);
        return nullptr;
    }
    return &window.Add<Ctr>();
}

// The adapters below hold their controller by Handle and test it before each call. A window whose
// template was missing therefore still has a panel in the table, one that ignores its calls.
class SpecialStoreAdapter final : public SpecialStorePanel {
public:
    explicit SpecialStoreAdapter(SpecialStoreCtr* c) : ctr(c) {}
    void Init() override {
        if (ctr) ctr->Init();
    }
    void FirstReset() override {
        if (ctr) ctr->FirstReset();
    }
    Handle<SpecialStoreCtr> ctr;
};

class BuyStarStorePopupAdapter final : public BuyStarStorePopupPanel {
public:
    explicit BuyStarStorePopupAdapter(BuyStarStorePopupCtr* c) : ctr(c) {}
    void OpenBuyStarStorePopup(const r_item_currency& item) override {
        if (ctr) ctr->OpenBuyStarStorePopup(item);
    }
    Handle<BuyStarStorePopupCtr> ctr;
};

class VpointStoreAdapter final : public VpointStorePanel {
public:
    explicit VpointStoreAdapter(VpointStoreCtr* c) : ctr(c) {}
    void Init() override {
        if (ctr) ctr->Init();
    }
    Handle<VpointStoreCtr> ctr;
};

class BuyVpointStorePopupAdapter final : public BuyVpointStorePopupPanel {
public:
    explicit BuyVpointStorePopupAdapter(BuyVpointStorePopupCtr* c) : ctr(c) {}
    void OpenVpointStorePopup(const r_vpoint_shop& item) override {
        if (ctr) ctr->OpenVpointStorePopup(item);
    }
    Handle<BuyVpointStorePopupCtr> ctr;
};

class BuyFailedPopupAdapter final : public BuyFailedPopupPanel {
public:
    explicit BuyFailedPopupAdapter(BuyFailedPopupCtr* c) : ctr(c) {}
    void SetPopupImage(int kind) override {
        if (ctr) ctr->SetPopupImage(kind);
    }
    Handle<BuyFailedPopupCtr> ctr;
};

class ItemBuyPopupAdapter final : public ItemBuyPopupPanel {
public:
    explicit ItemBuyPopupAdapter(ItemBuyPopupCtr* c) : ctr(c) {}
    void OpenItemBuyPopup(const r_playitem& item) override {
        if (ctr) ctr->OpenItemBuyPopup(item);
    }
    Handle<ItemBuyPopupCtr> ctr;
};

void InstallLinks() {
    StarStoreLinks& links = StarStoreHooks();
    links.currencyAtlas = []() -> std::string {
        const ui::Atlas* atlas = AtlasManager::Ins().GetCurrencyAtlas();
        // Falls back to a fixed atlas name when the title's manager has none to give; the
        // character atlas below does the same.
        return atlas != nullptr ? atlas->Name() : "Currency";
    };
    links.characterAtlas = [](int characterId) -> std::string {
        const ui::Atlas* atlas = AtlasManager::Ins().GetCharacterAtlas(characterId);
        return atlas != nullptr ? atlas->Name() : "Character";
    };
    links.rowTemplate = [](std::string_view name) -> std::shared_ptr<const ui::Prefab> {
        const PrefabManager& prefabs = PrefabManager::Ins();
        // Points at the manager's slot and copies its content only on return, so the caller gets
        // the template held at that moment. Any name other than these three gives null.
        const PrefabManager::Template* slot = name == "PF_StarCharacter" ? &prefabs.PF_StarCharacter
                                              : name == "PF_StarItem"    ? &prefabs.PF_StarItem
                                              : name == "PF_VpointItem"  ? &prefabs.PF_VpointItem
                                                                         : nullptr;
        return slot != nullptr ? *slot : nullptr;
    };
    // The character screen's popup for one star-store character level; a piece row's character
    // picture opens it for that character, once the player holds it.
    links.attachLevelupPopup = [](GameObject& popup) -> engine::Component* {
        // Laid as a window of its own and not as a popup. Null tells the store that the level
        // popup cannot be used.
        if (!LayStarStoreWindow(popup, "PF_StarLevelUpPopup", false)) return nullptr;
        return &popup.Add<StarLevelupPopupCtr>();
    };
    links.openLevelupPopup = [](engine::Component& popup, int characterId) {
        // The store knows the popup just as a component, so its type is checked here. False covers
        // three cases: another kind of component, no character list yet, and a character the
        // player does not hold.
        auto* ctr = dynamic_cast<StarLevelupPopupCtr*>(&popup);
        const auto& owned = GameDataManager::Ins().PlayerCharacterInfoList;
        if (ctr == nullptr || !owned) return false;
        for (const p_character_info& row : *owned)
            if (row._character_id() == characterId) {
                // The player's own row is passed and not the reference one, so the popup starts
                // from the character as the player has it.
                ctr->CharacterSet(row, true);
                return true;
            }
        return false;
    };
}

void WirePanels() {
    MainScenePanelTable& table = MainScenePanelTable::Installed();
    table.Wire<SpecialStorePanel>([](GameObject& window) {
        return std::make_unique<SpecialStoreAdapter>(
            Attach<SpecialStoreCtr>(window, "PF_SpecialStore", false));
    });
    table.Wire<BuyStarStorePopupPanel>([](GameObject& window) {
        return std::make_unique<BuyStarStorePopupAdapter>(
            Attach<BuyStarStorePopupCtr>(window, "PF_BuyStarStorePopup", true));
    });
    table.Wire<VpointStorePanel>([](GameObject& window) {
        return std::make_unique<VpointStoreAdapter>(Attach<VpointStoreCtr>(window, "PF_VpointStore", false));
    });
    table.Wire<BuyVpointStorePopupPanel>([](GameObject& window) {
        return std::make_unique<BuyVpointStorePopupAdapter>(
            Attach<BuyVpointStorePopupCtr>(window, "PF_BuyVpointStorePopup", true));
    });
    table.Wire<BuyFailedPopupPanel>([](GameObject& window) {
        BuyFailedPopupCtr* ctr = Attach<BuyFailedPopupCtr>(window, "PF_BuyFailedPopup", true);
        // The hook is set only on a controller that was really attached, while the adapter is
        // returned either way. The main scene is looked up when the hook runs, so nothing stale is
        // kept from the time of wiring.
        if (ctr != nullptr)
            ctr->stackAllPop = [] {
                if (MainSceneManager* main = MainSceneManager::mainSceneManager()) main->StackAllPop();
            };
        return std::make_unique<BuyFailedPopupAdapter>(ctr);
    });
    table.Wire<ItemBuyPopupPanel>([](GameObject& window) {
        return std::make_unique<ItemBuyPopupAdapter>(
            Attach<ItemBuyPopupCtr>(window, "PF_ItemBuyPopup", true));
    });

    MainSceneSenders& senders = table.senders;
    // The store panel's rows read through the same reader: a star-store row answers here, any other
    // goes on to the reader installed before.
    senders.storeRow = [previous =
                            senders.storeRow](engine::Component* sender) -> std::optional<StoreRowSender> {
        // The sender's type decides: a star-store row is answered with its kind and item, and the
        // old reader is not asked.
        if (auto* row = dynamic_cast<SpecialStoreItemCtr*>(sender)) {
            StoreRowSender read;
            read.kind = StoreRowSender::Kind::StarStore;
            read.item = row->GetitemCurrencyInfo();
            return read;
        }
        // The old reader was copied into the lambda before the assignment replaced it, so this
        // call does not come back here. If none was installed, the sender counts as unknown.
        return previous ? previous(sender) : std::nullopt;
    };
    // Unlike the reader above this one keeps no predecessor: it replaces whatever was set, and
    // senders of another type give no value.
    senders.vpointRow = [](engine::Component* sender) -> std::optional<r_vpoint_shop> {
        if (auto* row = dynamic_cast<VpointStoreItemCtr*>(sender)) return row->GetVpointItemInfo();
        return std::nullopt;
    };
    // The result has three states: no value when the sender is not the item popup, otherwise the
    // popup's own true or false.
    senders.takeItemBought = [](engine::Component* sender) -> std::optional<bool> {
        if (auto* popup = dynamic_cast<ItemBuyPopupCtr*>(sender)) return popup->TakeIsBuy();
        return std::nullopt;
    };
}

// The play scene's store modes show the same shortage popup over their own store: no main scene,
// so no back-key stack to empty, and "GemButton" turns that store to its gem tab.
void WirePlaySceneShortage() {
    StoreHooks& hooks = StoreHooks::Installed();
    hooks.attachFailPopup = [](GameObject& popup) {
        // A popup that already has its controller is left alone, so asking again does not lay the
        // template twice.
        if (popup.Get<BuyFailedPopupCtr>() != nullptr) return;
        BuyFailedPopupCtr* ctr = Attach<BuyFailedPopupCtr>(popup, "PF_BuyFailedPopup", true);
        if (ctr == nullptr) return;
        // The store is taken to be on the popup's parent and is looked up when the button is used.
        // The handle is tested first, so a parent that is gone ends in the warning and not in a
        // call on nothing.
        ctr->openGemStore = [store = Handle<GameObject>(popup.Parent())] {
            StoreCtr* owner = store ? store->Get<StoreCtr>() : nullptr;
            if (owner != nullptr)
                owner->OpenTab(store::kGemTab);
            else
                engine::LogWarning("shortage popup: no store to turn to its gem tab");
        };
    };
    hooks.showFailPopup = [](GameObject& popup) {
        // Does nothing when the popup has no controller, as after a failed attach.
        if (BuyFailedPopupCtr* ctr = popup.Get<BuyFailedPopupCtr>()) ctr->SetPopupImage(1);
    };
}

}  // namespace

// The three steps fill separate tables and do not depend on each other's order. WirePanels keeps
// the store-row reader it finds, so a reader meant to stay in use has to be installed before this
// call.
void InstallStarStoreWiring(engine::Engine&) {
    InstallLinks();
    WirePanels();
    WirePlaySceneShortage();
}

// The result says whether the name belongs here, not whether something opened: with its data
// missing, a known name still returns true. The main showcase relies on false to try its other
// names.
bool OpenStarStoreShowcasePanel(const std::string& panel, MainSceneManager& main) {
    GameDataManager& data = GameDataManager::Ins();
    EventManager& events = EventManager::Ins();
    // Finds the first row of the given category in store 4210009, in list order. Null stands both
    // for a list not loaded and for no match.
    auto firstStarRow = [&](int category) -> const r_item_currency* {
        if (data.RefItemCurrency)
            for (const r_item_currency& row : *data.RefItemCurrency)
                if (row._store_id() == 4210009 && row._item_category() == category) return &row;
        return nullptr;
    };
    if (panel == "star_store") {
        main.ClickStarStoreButton();
    } else if (panel == "star_confirm") {
        main.ClickStarStoreButton();
        if (const r_item_currency* row = firstStarRow(3)) {
            // The popup is opened directly and its event is then put on the main scene's stack by
            // hand; this is the only branch here that does so. Without a row of category 3 the
            // store stays open alone.
            main.OpenBuyStorePopup(*row);
            main.StackPush(EVENT_TYPE::OPEN_STAR_STORE_POPUP);
        }
    } else if (panel == "shortage") {
        main.ClickStarStoreButton();
        // Posted after the store has been opened, so that the shortage is reported over it as
        // after a failed purchase.
        events.PostNotification(EVENT_TYPE::RESULT_FAILED_STAR, &main);
    } else if (panel == "vpoint_shortage") {
        // The button itself is passed as the click's sender. If it is gone the store is not
        // opened, but the shortage is still posted.
        if (GameObject* button = main.goVpointStoreButton.Get()) main.ClickVpointStore(button);
        events.PostNotification(EVENT_TYPE::RESULT_FAILED_VPOINT, &main);
    } else if (panel == "vpoint") {
        if (GameObject* button = main.goVpointStoreButton.Get()) main.ClickVpointStore(button);
        if (data.RefVpointShopList && !data.RefVpointShopList->empty())
            main.OpenVpointStorePopup(data.RefVpointShopList->front());
    } else if (panel == "item_buy") {
        if (data.RefPlayitem)
            for (const r_playitem& item : *data.RefPlayitem)
                if (ReadyItemColumnOf(item._item_id()) != nullptr) {
                    // Stops at the first item that has a ready-item column; items without one are
                    // passed over, and with none at all no popup opens.
                    main.OpenItemBuyPopup(item);
                    break;
                }
    } else {
        return false;
    }
    return true;
}

}  // namespace volix
