/*
 * Shows one production slot in one of three set-ups: a held production, a locked buff, or an empty
 * place. Init starts CountProduceTimer, which asks for the server's time and then either shows the
 * Get button at once or counts down to it. Whether playerBuff holds a value decides if the
 * countdown and a claim go ahead, so the two locked set-ups clear it. Finished slots and claims
 * are passed on to the owning ProduceTimerCtr.
 */
#include "characters/ProductionItemCtr.h"

#include "characters/CharacterLinks.h"
#include "characters/CharacterRules.h"
#include "characters/CharacterWidgets.h"
#include "characters/ProduceTimerCtr.h"
#include "characters/ProductionRules.h"
#include "core/PopupTexts.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "ui/Controls.h"
#include "ui/Find.h"

namespace volix {

using engine::GameObject;
namespace W = CharacterWidgets;

void ProductionItemCtr::OnCreate() {
    engine::Handle<ProductionItemCtr> handle(this);
    W::BindClick(ui::FindObject(&GetGameObject(), "GetButton"), [handle](GameObject& go) {
        if (handle) handle->StartRoutine(handle->CoClickGet(&go));
    });
}

// Expects the owner to be set already, because the countdown started at the end reports to it. The
// Get button and the progress part are left for that countdown to set once the server's time is
// known.
void ProductionItemCtr::Init(const p_buff_item& row) {
    GameObject& self = GetGameObject();
    playerBuff = row;
    refBuff.reset();
    if (auto buffs = GameDataManager::Ins().RefBuff) {
        for (const r_buff& buff : *buffs) {
            if (buff._buff_id() != row._buff_id()) continue;
            refBuff = buff;
            break;
        }
    }
    W::SetActive(&self, "Lock", false);
    W::SetActive(&self, "Count", true);
    if (!refBuff) {
        // Shown without icon and name, and still collectable once finished.
        engine::LogWarning("characters: production " + std::to_string(row._buff_id()) + " has no buff row");
    }
    // Empty both for a missing buff row and for a kind that IconName does not know.
    const std::string icon = refBuff ? ProductionRules::IconName(refBuff->_buff_kind()) : "";
    W::SetSprite(&self, "Item", "", icon, !icon.empty());
    if (GameObject* item = ui::FindObject(&self, "Item")) {
        // Only x and y are scaled to 0.8; the depth scale is kept as it was.
        const engine::Vector3 s = item->LocalScale();
        item->SetLocalScale({0.8f, 0.8f, s.z});
    }
    W::SetText(&self, "Count", FormatThousands(row._item_amount()));
    W::SetText(&self, "Name", refBuff ? refBuff->_buff_name() : "");
    StartRoutine(CountProduceTimer());
}

// Also makes the popup's shared Get button clickable, as Build turned its collider off.
void ProductionItemCtr::ShowFinished() {
    GameObject& self = GetGameObject();
    W::SetActive(&self, "GetButton", true);
    W::SetActive(&self, "Producing", false);
    if (ProduceTimerCtr* button = owner.Get()) button->SetColliderEnable();
}

// Measures against the server's time, not the device clock, and then counts real seconds locally
// without asking again.
engine::Routine ProductionItemCtr::CountProduceTimer() {
    GameDataManager& data = GameDataManager::Ins();
    engine::Routine time = data.CoGetServerTime();
    co_await std::move(time);
    // The slot may have been reset to locked or empty while the reply was on its way.
    if (!playerBuff) co_return;
    GameObject& self = GetGameObject();
    const std::int64_t span =
        ProductionRules::SecondsLeft(playerBuff->_finish_time(), playerBuff->_start_time());
    std::int64_t remaining = ProductionRules::SecondsLeft(playerBuff->_finish_time(), data.serverTime);
    auto* bar = ui::Find<ui::ProgressBar>(&self, "ProgressBar");
    // Already finished when the slot was built: the bar is full and Get appears without a
    // countdown. The "new" mark is left alone on this path.
    if (remaining <= 0) {
        if (bar != nullptr) bar->SetValue(1);
        ShowFinished();
        co_await engine::NextFrame{};
        co_return;
    }
    W::SetActive(&self, "GetButton", false);
    W::SetActive(&self, "Producing", true);
    while (remaining > 0) {
        // Lowered before it is shown, so 10 seconds left starts at 00:00:09 and the last second
        // reads 00:00:00. With a span of 3600 and 900 left after the step, the bar stands at 1 -
        // 900 / 3600 = 0.75.
        --remaining;
        if (bar != nullptr) bar->SetValue(ProductionRules::Progress(remaining, span));
        W::SetText(&self, "Remain", ProductionRules::CountdownText(remaining));
        co_await engine::RealSeconds(1.0);
    }
    co_await engine::NextFrame{};
    ShowFinished();
    if (ProduceTimerCtr* button = owner.Get()) button->ShowNew(true);
}

// Shows a buff still out of reach. Clearing playerBuff makes a late countdown start or a pending
// Get click end without effect.
void ProductionItemCtr::NonInit(const r_buff& buff) {
    GameObject& self = GetGameObject();
    refBuff = buff;
    playerBuff.reset();
    W::SetActive(&self, "Lock", true);
    // The lock covers the whole slot; no count lies under it.
    W::SetActive(&self, "Count", false);
    W::SetActive(&self, "GetButton", false);
    W::SetActive(&self, "Producing", false);
    auto owned = GameDataManager::Ins().PlayerCharacterInfoList;
    // The label counts made characters, as the lock itself does.
    const int made = owned ? CharacterRules::MadeCount(*owned) : 0;
    W::SetText(&self, "Lock/Label", ProductionRules::LockText(made, buff._buff_condition()));
}

// Reuses the lock cover for an empty place: the icon is made fully transparent, and the label,
// whose text is left as the prefab has it, is recoloured and moved.
void ProductionItemCtr::UpdateInit() {
    GameObject& self = GetGameObject();
    playerBuff.reset();
    refBuff.reset();
    W::SetActive(&self, "Lock", true);
    // The lock covers the whole slot; no count lies under it.
    W::SetActive(&self, "Count", false);
    W::SetActive(&self, "GetButton", false);
    W::SetActive(&self, "Producing", false);
    W::SetAlpha(&self, "Lock/Icon", 0);
    W::SetColor(&self, "Lock/Label", ui::Color::Bytes(255, 224, 130, 255));
    if (GameObject* label = ui::FindObject(&self, "Lock/Label")) label->SetLocalPosition({115, 0, 0});
}

engine::Routine ProductionItemCtr::CoClickGet(GameObject* go) {
    engine::Routine press = EffectManager::Ins().ClickButton(go, false);
    co_await std::move(press);
    // Checked after the press effect, since the slot may have lost its production during that
    // wait.
    if (!playerBuff) co_return;
    if (ProduceTimerCtr* button = owner.Get()) button->ClaimSlot(playerBuff->_buff_id());
}

}  // namespace volix
