#pragma once

#include <vector>

#include "core/EventManager.h"
#include "core/PlayerRows.h"
#include "core/ProfileRows.h"
#include "core/RefStoreRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "store/StoreRules.h"

namespace volix {

namespace ui {
class Grid;
class Panel;
class ScrollView;
}  // namespace ui

class BuyStorePopupCtr;
class StoreCurrencyCtr;

// The store window: four tabs of product rows (carriers, gems, gold, packages) and the way to
// the star store. Built once per scene object; the play scene opens it in two reduced modes.
class StoreCtr : public engine::Component {
public:
    void OnCreate() override;
    void OnStart() override;

    void Init(engine::GameObject* pressed);
    void LoadCurrencyListatTopinfo(engine::GameObject* button);
    void LoadCurrencyList(engine::GameObject& button);
    void UpdateList(int tab, bool requireResetPosition);
    // Shows one tab (a `store::Tab`) as a tab button of the top bar would: its toggle on, its list
    // at the start. The shortage popup's gem button uses it.
    void OpenTab(int tab);
    engine::Routine RefreshGemFirst();
    void RevoieFirstPackage();
    engine::Routine CoRemoveFirstPackage();
    void CheckStoreEvent();
    void ClickCloseButton(engine::GameObject& button);
    void ClickStarStore(engine::GameObject& button);
    void ClickMailboxButton(engine::GameObject& button);
    void FirstReset() { isFirst = true; }
    void PlaySceneSetting();
    void PlaySceneSettingGem();
    void RegisterEvent();
    void OnEvent(EVENT_TYPE type, engine::Component* sender, const EventParams& params);
    engine::Routine PlaySFX(engine::Handle<engine::GameObject> button);

    // The tab on show, or -1.
    int ShownTab() const { return shownTab; }
    bool IsFirst() const { return isFirst; }
    const std::vector<engine::GameObject*>& TabRows(int tab) const;
    BuyStorePopupCtr* BuyPopup() const { return buyPopup.Get(); }

    std::vector<p_package_shop> playerPackageShop;
    std::vector<l_iap> logIapList;
    engine::GameObject* goCloseButton = nullptr;
    ui::ScrollView* scrollView = nullptr;
    engine::GameObject* grid = nullptr;
    engine::GameObject* goPanel = nullptr;
    ui::Panel* windowPanel = nullptr;
    engine::Handle<BuyStorePopupCtr> buyPopup;
    engine::Handle<engine::GameObject> failPopup;
    engine::GameObject* goGemButton = nullptr;
    engine::GameObject* goCarrierButton = nullptr;
    engine::GameObject* goGoldButton = nullptr;
    engine::GameObject* goPackageButton = nullptr;
    engine::GameObject* goStarStoreButton = nullptr;
    engine::GameObject* goGemEvent = nullptr;
    engine::GameObject* goGoldEvent = nullptr;
    engine::GameObject* goCarrierEvent = nullptr;
    engine::GameObject* goPackageEvent = nullptr;
    engine::GameObject* carrierGrid = nullptr;
    engine::GameObject* gemGrid = nullptr;
    engine::GameObject* goldGrid = nullptr;
    engine::GameObject* packageGrid = nullptr;
    std::vector<engine::GameObject*> goCarrierItemList, goGemItemList, goGoldItemList, goPackageItemList;
    std::vector<r_package_item> refPackageItemList;
    engine::GameObject* miniIconEffect = nullptr;

private:
    void BuildCurrencyTabs();
    void BuildPackageTab();
    engine::GameObject* NewGrid(const char* name, float y, float cellHeight);
    void FillPackageGrid();
    void SwitchToggle(engine::GameObject* button);
    engine::GameObject* TabButton(int tab) const;
    void Bind(engine::GameObject* button, void (StoreCtr::*click)(engine::GameObject&));
    void PlaySceneCommon();
    void ScrollToStart();

    bool isFirst = true;
    bool playSceneModes = false;
    bool mainScene = false;
    int shownTab = -1;
    engine::RoutineHandle gemFirst;
};

}  // namespace volix
