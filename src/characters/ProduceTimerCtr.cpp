/*
 * Drives a button with a "new" mark and the popup of production slots behind it. Clicks pass
 * through CoClick, which sorts them by object name into event posts, a claim or a countdown. Build
 * turns the rows held by GameDataManager into slot objects, and Init runs it once at once and
 * again on the server's reply. While the popup's slots count, they light the mark through ShowNew;
 * after the close button, the countdown here takes over.
 */
#include "characters/ProduceTimerCtr.h"

#include <algorithm>
#include <vector>

#include "characters/CharacterRules.h"
#include "characters/CharacterWidgets.h"
#include "characters/ProductionItemCtr.h"
#include "characters/ProductionRules.h"
#include "engine/Engine.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Layout.h"
#include "ui/Prefab.h"
#include "ui/Tweens.h"

namespace volix {

using engine::GameObject;
namespace W = CharacterWidgets;

namespace {
// Lists the productions and claims nothing.
constexpr int kListOnly = -1;
// Passed to ClaimSlot in place of a buff id by the popup's own Get button.
constexpr int kClaimAll = 0;

// An item that finishes exactly at `now` counts as finished, which matches NextToFinish, where
// that item is no longer pending.
bool AnyFinished(const std::vector<p_buff_item>& items, const DateTime& now) {
    return std::any_of(items.begin(), items.end(),
                       [&now](const p_buff_item& item) { return item._finish_time() <= now; });
}
}  // namespace

// Looks the popup up two levels above the button, then under the UI root. The popup's parts are
// bound only if it was found; without them the handles stay empty and Build returns early.
void ProduceTimerCtr::OnCreate() {
    GameObject& self = GetGameObject();
    GameObject* bar = self.Parent();
    GameObject* root = bar != nullptr ? bar->Parent() : nullptr;
    GameObject* popup = root != nullptr ? root->Find("ProduceTimer") : nullptr;
    // The top bar may sit under an anchor; the popup is then the UI root's (hidden until opened).
    if (GameObject* uiRoot = popup == nullptr ? GetEngine().FindObject("UI Root") : nullptr)
        popup = uiRoot->Find("ProduceTimer");
    goProduceTimerPopup = engine::Handle<GameObject>(popup);
    goNew = engine::Handle<GameObject>(self.Find("New"));
    engine::Handle<ProduceTimerCtr> handle(this);
    // The callback holds a handle rather than a bare pointer, so a click that arrives after this
    // component is gone does nothing.
    auto click = [handle](GameObject& go) {
        if (handle) handle->Click(go);
    };
    W::BindClick(&self, click);
    if (popup != nullptr) {
        panel = engine::Handle<GameObject>(popup->Find("Panel"));
        goGetButton = engine::Handle<GameObject>(popup->Find("Panel/GetButton"));
        goGrid = engine::Handle<GameObject>(popup->Find("Panel/ContentBG/ScrollView/Grid"));
        W::BindClick(popup->Find("Panel/CloseButton"), click);
        W::BindClick(goGetButton.Get(), click);
    }
}

void ProduceTimerCtr::OnStart() {
    // A second start must not add a second listener, or one close event would rebuild the popup
    // twice.
    if (registered_) return;
    registered_ = true;
    EventManager::Ins().AddListener(EVENT_TYPE::CLOSE_PRODUCE_POPUP, OnEvent::Of(*this));
}

void ProduceTimerCtr::ShowNew(bool shown) {
    if (GameObject* mark = goNew.Get()) mark->SetActive(shown);
}

// The first Build shows the held rows without waiting for the network; the one in the reply
// replaces them.
void ProduceTimerCtr::Init() {
    Build();
    if (GameObject* p = panel.Get()) ui::ScaleFromTo(*p, {0.7f, 0.7f, 1}, p->LocalScale(), 0.3f);
    // Productions reach the client only in replies, so the popup asks for the current rows.
    engine::Handle<ProduceTimerCtr> handle(this);
    GameDataManager::Ins().ProduceOptionItem(kListOnly, [handle]() {
        if (handle) handle->Build();
    });
}

// Resets the mark and the Get button before anything else, because slots turn them on again once
// they find their production finished. Slots are made in the order running, locked, empty, which
// is also the order the grid receives them.
void ProduceTimerCtr::Build() {
    ShowNew(false);
    W::SetCollider(goGetButton.Get(), false);
    GameObject* grid = goGrid.Get();
    if (grid == nullptr) return;
    // Goes from the last child to the first, so the index stays valid even if a destroyed child
    // leaves the list at once.
    for (std::size_t i = grid->ChildCount(); i-- > 0;) {
        GameObject* child = grid->Child(i);
        child->SetActive(false);
        engine::Destroy(child);
    }
    GameDataManager& data = GameDataManager::Ins();
    // PlanSlots takes the list by reference, so a missing one is replaced with an empty list
    // before it is dereferenced.
    if (!data.PlayerBuffItemInfoList) data.PlayerBuffItemInfoList = NewRowList<p_buff_item>();
    static const std::vector<r_buff> kNoBuffs;
    const int made =
        data.PlayerCharacterInfoList ? CharacterRules::MadeCount(*data.PlayerCharacterInfoList) : 0;
    const ProductionRules::SlotPlan plan = ProductionRules::PlanSlots(
        *data.PlayerBuffItemInfoList, data.RefBuff ? *data.RefBuff : kNoBuffs, made);
    buffList = plan.running;
    const int gui = GetEngine().NameToLayer("GUI");
    // Sets the owner before the caller fills the slot, since the slot reports back through it. A
    // prefab that cannot be made gives null and that slot is skipped.
    auto slot = [&]() -> ProductionItemCtr* {
        GameObject* go = ui::Instantiate("PF_ProduceTimerItem", grid);
        if (go == nullptr) return nullptr;
        if (gui >= 0) go->SetLayer(gui);
        auto& made = go->Add<ProductionItemCtr>();
        made.owner = this;
        return &made;
    };
    for (const p_buff_item& row : plan.running)
        if (ProductionItemCtr* s = slot()) s->Init(row);
    for (const r_buff& buff : plan.locked)
        if (ProductionItemCtr* s = slot()) s->NonInit(buff);
    for (int i = 0; i < plan.empty; ++i)
        if (ProductionItemCtr* s = slot()) s->UpdateInit();
    if (auto* layout = grid->Get<ui::Grid>()) layout->Reposition();
}

// Called by a slot whose production is finished; one such slot is enough to make the popup's Get
// button clickable.
void ProduceTimerCtr::SetColliderEnable() {
    W::SetCollider(goGetButton.Get(), true);
}

void ProduceTimerCtr::OnEvent(EVENT_TYPE type, engine::Component*, const EventParams&) {
    if (type != EVENT_TYPE::CLOSE_PRODUCE_POPUP) return;
    // Stops this component's routines first, so a wait left from before the event cannot go on
    // beside the rebuilt popup.
    StopAllRoutines();
    Init();
}

void ProduceTimerCtr::Click(GameObject& go) {
    StartRoutine(CoClick(&go));
}

engine::Routine ProduceTimerCtr::CoClick(GameObject* go) {
    // Copied before the wait, so the choice below no longer needs the clicked object. An object
    // with a name other than the three tested gets the press effect and nothing more.
    const std::string name = go->Name();
    engine::Routine press = EffectManager::Ins().ClickButton(go, name == "ProduceTimer");
    co_await std::move(press);
    EventManager& bus = EventManager::Ins();
    if (name == "ProduceTimer") {
        bus.PostNotification(EVENT_TYPE::OPEN_PRODUCE_TIMER, this);
    } else if (name == "CloseButton") {
        // This routine is among the ones stopped, so the rest runs before the stop.
        bus.PostNotification(EVENT_TYPE::CLOSE_PRODUCE_TIMER, this);
        CountProduceTimer();
    } else if (name == "GetButton") {
        ClaimSlot(kClaimAll);
    }
}

// The reply may come after the button is destroyed, hence the handle. It posts a mailbox event and
// does not rebuild the slots itself.
void ProduceTimerCtr::ClaimSlot(int buff_id) {
    engine::Handle<ProduceTimerCtr> handle(this);
    GameDataManager::Ins().ProduceOptionItem(buff_id, [handle]() {
        if (handle) EventManager::Ins().PostNotification(EVENT_TYPE::LOADING_MAILBOX_NEW, handle.Get());
    });
}

void ProduceTimerCtr::CountProduceTimer() {
    // One countdown at a time: a new one replaces the old.
    StopRoutine(countdown_);
    countdown_ = StartRoutine(CoCountProduceTimer());
}

// Asks for the server's time, then waits for the earliest pending production and lights the mark.
// With no rows held it ends without touching the mark.
engine::Routine ProduceTimerCtr::CoCountProduceTimer() {
    GameDataManager& data = GameDataManager::Ins();
    engine::Routine time = data.CoGetServerTime();
    co_await std::move(time);
    if (!data.PlayerBuffItemInfoList) co_return;
    const p_buff_item* next = ProductionRules::NextToFinish(*data.PlayerBuffItemInfoList, data.serverTime);
    if (next == nullptr) {
        // It ended while the time was asked (a slow reply): the mark lights at once.
        if (AnyFinished(*data.PlayerBuffItemInfoList, data.serverTime)) ShowNew(true);
        co_return;
    }
    // Reduced to a plain number before the loop suspends, so the row pointer is not used again
    // after the list may have changed. With 3 seconds left the loop waits three times, then one
    // more frame.
    std::int64_t remaining = ProductionRules::SecondsLeft(next->_finish_time(), data.serverTime);
    while (remaining > 0) {
        --remaining;
        co_await engine::RealSeconds(1.0);
    }
    co_await engine::NextFrame{};
    ShowNew(true);
}

// Settles the mark for the present moment: on if a held production has finished, otherwise off
// with a countdown started to light it later.
engine::Routine ProduceTimerCtr::CheckNewMark() {
    GameDataManager& data = GameDataManager::Ins();
    engine::Routine time = data.CoGetServerTime();
    co_await std::move(time);
    const bool finished =
        data.PlayerBuffItemInfoList && AnyFinished(*data.PlayerBuffItemInfoList, data.serverTime);
    ShowNew(finished);
    if (!finished) CountProduceTimer();
}

}  // namespace volix
