/*
 * Offers a revival for gems and turns the answer into a paid revival or a failed stage.
 * ShowContinue fills and shows the panel; yes and no each start a routine that first awaits the
 * button's effect. Yes saves the lowered gem count and then hands over to TileManager, while no
 * hides the offer and asks for confirmation in a popup. answering_ blocks a second answer across
 * these waits, and the panel's alpha alone tells whether the offer is shown.
 */
#include "play/ContinueCtr.h"

#include <memory>

#include "board/TileManager.h"
#include "core/EventManager.h"
#include "core/LocalDatabaseAccess.h"
#include "core/Message.h"
#include "core/PopupTexts.h"
#include "core/SqlScript.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "play/PlayHooks.h"
#include "server/GameDataManager.h"
#include "services/Common.h"
#include "services/EffectManager.h"
#include "services/PopUpManager.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Tweens.h"
#include "ui/Widget.h"

namespace volix {

using engine::GameObject;
using engine::Handle;
using engine::Routine;

// Looks up the parts by their path under this object. Each handle is tested before it is used, so
// a layout lacking a part loses only that part's function.
void ContinueCtr::OnCreate() {
    GameObject& self = GetGameObject();
    goContinue = &self;
    continuePanel = self.Get<ui::Panel>();
    goContinuePopup = ui::FindObject(&self, "PanelBG");
    goNoButton = ui::FindObject(&self, "PanelBG/Buttons/NoButton");
    goYesButton = ui::FindObject(&self, "PanelBG/Buttons/YesButton");
    yesLabel = ui::Find<ui::Label>(self, "PanelBG/Buttons/YesButton/Label");
    gemAmountLabel = ui::Find<ui::Label>(self, "PanelBG/GemPanel/GemAmount");
    titleLabel = ui::Find<ui::Label>(self, "PanelBG/TitleLabel");
    explanationLabel = ui::Find<ui::Label>(self, "PanelBG/LabelPanel/Label");
    engine::Engine& engine = GetEngine();
    if (GameObject* board = engine.FindObject("@TileManager")) tileManager = board->Get<TileManager>();
    if (GameObject* revival = engine.FindObject("UI Root/AnchorCenter/GetRevival"))
        getRevivalPanel = revival->Get<ui::Panel>();

    if (const auto& items = GameDataManager::Ins().RefPlayitem) {
        for (const r_playitem& item : *items) {
            if (item._item_id() == kRevivalItemId) {
                // The row is copied, so the name, text and price used later are those found at
                // creation.
                revivalItemInfo = item;
                break;
            }
        }
    }
    if (!revivalItemInfo) engine::LogWarning("continue: no play-item row for the revival");
    if (revivalItemInfo) {
        if (titleLabel) titleLabel->SetText(revivalItemInfo->_item_name());
        if (explanationLabel) explanationLabel->SetText(revivalItemInfo->_item_explanation());
    }

    // The buttons' callbacks hold a handle and test it, so a press that comes after this component
    // is gone does nothing.
    Handle<ContinueCtr> me(this);
    if (goYesButton)
        if (auto* button = goYesButton->Get<ui::Button>())
            button->onClick.Add([me](GameObject& go) {
                if (me) me->ClickYesButton(go);
            });
    if (goNoButton)
        if (auto* button = goNoButton->Get<ui::Button>())
            button->onClick.Add([me](GameObject& go) {
                if (me) me->ClickNoButton(go);
            });
}

int ContinueCtr::Price() const {
    return revivalItemInfo ? revivalItemInfo->_item_price() : 0;
}

bool ContinueCtr::IsShown() const {
    return continuePanel && continuePanel->Alpha() != 0.0f;
}

void ContinueCtr::ShowContinue() {
    const auto& player = GameDataManager::Ins().PlayerInfo;
    playerGem = player ? player->_gem() : 0;
    if (gemAmountLabel) gemAmountLabel->SetText(FormatThousands(playerGem));
    if (yesLabel) {
        yesLabel->SetText(std::to_string(Price()));
        // Having exactly the price is enough: at a price of 30, 30 gems keep the normal colour and
        // 29 get the lacking one.
        yesLabel->SetColor(playerGem < Price() ? lackGemColor : originGemColor);
    }
    // Each showing takes a fresh answer, whatever state the last one ended in.
    answering_ = false;
    if (continuePanel) continuePanel->SetAlpha(1.0f);
    if (goContinuePopup) {
        const engine::Vector3 own = goContinuePopup->LocalScale();
        ui::ScaleFromTo(*goContinuePopup, {0.7f, 0.7f, 0.0f}, own, 0.3f);
    }
}

void ContinueCtr::ClickYesButton(GameObject& goButton) {
    if (answering_ || !IsShown()) return;
    // Set before the routine starts, so a second press during the button's effect is already
    // turned away.
    answering_ = true;
    StartRoutine(CoClickYesButton(Handle<GameObject>(goButton)));
}

void ContinueCtr::ClickNoButton(GameObject& goButton) {
    if (answering_ || !IsShown()) return;
    answering_ = true;
    StartRoutine(CoClickNoButton(Handle<GameObject>(goButton)));
}

Routine ContinueCtr::CoClickYesButton(Handle<GameObject> goButton) {
    Routine press = EffectManager::Ins().ClickButton(goButton.Get(), false);
    co_await std::move(press);
    const int price = Price();
    // This shared pointer keeps the player's data alive across the wait for the save, even if the
    // manager replaces its own.
    std::shared_ptr<p_info> player = GameDataManager::Ins().PlayerInfo;
    // Without the row Price() is 0, which would pass the gem check and give the revival for
    // nothing.
    if (!player || !revivalItemInfo) {
        answering_ = false;
        co_return;
    }
    if (playerGem < price) {
        // The store's gem page shows the offer again when it closes.
        answering_ = false;
        if (openGemStore)
            openGemStore();
        else if (const auto& hook = PlayHooks::Ins().openGemStore)
            hook();
        else
            engine::LogWarning("continue: no store in this scene for gems");
        co_return;
    }
    EventManager::Ins().PostNotification(EVENT_TYPE::LIGHT_LOADING_ACTIVE, this);
    // With 50 gems and a price of 30 the script stores 20. The count in memory stays at 50 until
    // the save has succeeded.
    const int gemAfter = player->_gem() - price;
    const std::string script = UpdateLine("p_info").Int("gem", gemAfter).Line();
    // Shared with the error callback, so the flag stays valid for as long as either side holds it.
    auto failed = std::make_shared<bool>(false);
    std::string wrapped = Common::EncryptString_AES(script).text;
    Routine save = LocalDatabaseAccess::Ins().ChangeDataPDB(std::move(wrapped), nullptr,
                                                            [failed](const DbResult&) { *failed = true; });
    co_await std::move(save);
    // Posted before the result is looked at, so the loading display is ended after a failed save
    // too.
    EventManager::Ins().PostNotification(EVENT_TYPE::LIGHT_LOADING_INACTIVE, this);
    if (*failed) {
        // Nothing was paid: the offer stays as it was, to pay again or give up.
        engine::LogError("continue: the revival payment was not saved; no gems taken");
        answering_ = false;
        co_return;
    }
    player->_gem(gemAfter);
    EventManager::Ins().PostNotification(EVENT_TYPE::UPDATE_GEM_INFO, this);
    if (continuePanel) continuePanel->SetAlpha(0.0f);
    if (getRevivalPanel) getRevivalPanel->SetAlpha(1.0f);
    // Releasing the lock here lets no press through, because the panel is hidden and the click
    // handlers also require IsShown().
    answering_ = false;
    if (TileManager* board = tileManager.Get()) {
        board->isRevival = true;
        board->ShowGetRevivalPopup();
    }
}

Routine ContinueCtr::CoClickNoButton(Handle<GameObject> goButton) {
    Routine press = EffectManager::Ins().ClickButton(goButton.Get(), false);
    co_await std::move(press);
    // answering_ stays true while the popup is up; it is cleared by either of the popup's answers,
    // or below when the popup could not open.
    if (continuePanel) continuePanel->SetAlpha(0.0f);
    Handle<ContinueCtr> me(this);
    const bool asked = PopUpManager::Instance().PopUp_YesORNo(
        Message::Ins().REVIVAL_CANCEL,
        [me](GameObject& go) {
            if (me) me->ShowFailResult(&go);
        },
        [me](GameObject&) {
            if (!me) return;
            me->answering_ = false;
            if (me->continuePanel) me->continuePanel->SetAlpha(1.0f);
        },
        0);
    if (!asked) {
        // Another popup is up: the offer comes back rather than leaving the player with nothing.
        answering_ = false;
        if (continuePanel) continuePanel->SetAlpha(1.0f);
    }
}

// While an answer is running, the key counts as handled only if the offer is still visible, as
// during the button's effect; once the confirmation popup has replaced it, this returns false and
// the key is left to others.
bool ContinueCtr::GetPanelOn() {
    if (answering_) return IsShown();
    if (!IsShown()) return false;
    if (GameObject* no = goNoButton.Get())
        ClickNoButton(*no);
    else {
        // This path skips ClickNoButton, so it has to take the lock itself.
        answering_ = true;
        StartRoutine(CoClickNoButton(nullptr));
    }
    return true;
}

// Reached from the confirmation popup, when CoClickNoButton has already hidden the panel; only the
// lock is left to release before the result loads.
void ContinueCtr::ShowFailResult(GameObject*) {
    engine::LogInfo("여기");
    answering_ = false;
    if (TileManager* board = tileManager.Get()) board->LoadFailResult();
}

// Leaves answering_ alone, so a routine already under way runs on.
void ContinueCtr::CloseContinue() {
    if (continuePanel) continuePanel->SetAlpha(0.0f);
}

}  // namespace volix
