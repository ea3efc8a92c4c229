/*
 * Shows why a purchase failed in one of three looks and leads the player to a place to get more.
 * SetPopupImage switches icon, shortcut button, frame and text style together; OnCreate applies
 * look 1 as the default. All four buttons end in PlaySFX, which waits for the press feedback and
 * then decides by the button object's name what to post. The popup closes through its own
 * CLOSE_RESULT_FAILED_GEM event, which OnEvent turns into the window's closing animation.
 */
#include "store/BuyFailedPopupCtr.h"

#include "engine/GameObject.h"
#include "services/EffectManager.h"
#include "store/StarStoreLinks.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Sprite.h"

namespace volix {

using engine::GameObject;
using engine::Handle;
namespace W = StarStoreWidgets;

namespace {
// Used as a sprite name in the currency atlas, not as an amount.
constexpr int kGemCurrency = 4110102;
}

void BuyFailedPopupCtr::OnCreate() {
    GameObject& self = GetGameObject();
    gemSprite = ui::Find<ui::Sprite>(self, "Sprite");
    goStar = ui::FindObject(&self, "StarSprite");
    goVpoint = ui::FindObject(&self, "VpointSprite");
    background = ui::Find<ui::Sprite>(self, "Background");
    innerBackground = ui::Find<ui::Sprite>(self, "Background/InnerBackground");
    failedInfoLabel = ui::Find<ui::Label>(self, "Label");
    titleLabel = ui::Find<ui::Label>(self, "Title");
    // The layout's colour has to be saved before the first SetPopupImage call, which writes
    // titleColor back to the title for looks 1 and 2. Read later, it could be the white of look 3.
    if (ui::Label* title = titleLabel.Get()) titleColor = title->GetColor();
    goBuyFailedConfirmButton = ui::FindObject(&self, "ConfirmButton");
    goBuyFailedGemButton = ui::FindObject(&self, "GemButton");
    goMailBoxButton = ui::FindObject(&self, "MailboxButton");
    goCharacterButton = ui::FindObject(&self, "CharacterButton");

    W::SetSpriteSized(&self, "Sprite", StarStoreHooks().CurrencyAtlas(), std::to_string(kGemCurrency));
    if (auto* star = goStar ? goStar->Get<ui::Sprite>() : nullptr) star->MakePixelPerfect();

    Handle<BuyFailedPopupCtr> me(this);
    // Both callbacks lead to the same routine, so renaming a button object in the layout changes
    // what it does, whichever callback it is bound to.
    auto close = [me](GameObject& button) {
        if (me) me->ClickPopupCloseButton(button);
    };
    auto shortcut = [me](GameObject& button) {
        if (me) me->ClickMailboxButton(button);
    };
    W::BindClick(goBuyFailedConfirmButton.Get(), close);
    W::BindClick(goBuyFailedGemButton.Get(), close);
    W::BindClick(goMailBoxButton.Get(), shortcut);
    W::BindClick(goCharacterButton.Get(), shortcut);
    EventManager::Ins().AddListener(EVENT_TYPE::CLOSE_RESULT_FAILED_GEM, OnEvent::Of(*this));
    // A popup no one gives a look (the play scene's) shows the gem shortage.
    SetPopupImage(1);
}

// A value outside 1 to 3 returns before any widget is touched, which also keeps the kFrames index
// within 0 to 2. Type 2, for example, shows the star icon and the mailbox button and takes the
// frames "star_shop_popup" and "star_shop_popup2".
void BuyFailedPopupCtr::SetPopupImage(int aType) {
    if (aType < 1 || aType > 3) return;
    auto show = [](const Handle<GameObject>& go, bool on) {
        if (GameObject* g = go.Get()) g->SetActive(on);
    };
    // Each icon and shortcut is set on or off explicitly, so a popup reused for another currency
    // doesn't keep the earlier one's. The confirm button is left alone and belongs to every look.
    show(goStar, aType == 2);
    show(goVpoint, aType == 3);
    if (ui::Sprite* gem = gemSprite.Get()) gem->GetGameObject().SetActive(aType == 1);
    show(goBuyFailedGemButton, aType == 1);
    show(goMailBoxButton, aType == 2);
    show(goCharacterButton, aType == 3);
    static constexpr const char* kFrames[3][2] = {{"result_popup", "get_panel"},
                                                  {"star_shop_popup", "star_shop_popup2"},
                                                  {"vpoint_shop_popup", "vpoint_shop_popup2"}};
    if (ui::Sprite* frame = background.Get()) frame->SetSpriteName(kFrames[aType - 1][0]);
    if (ui::Sprite* inner = innerBackground.Get()) inner->SetSpriteName(kFrames[aType - 1][1]);
    // The dark brown title reads on the light frames only; the point shop's frame is dark teal.
    if (ui::Label* title = titleLabel.Get()) title->SetColor(aType == 3 ? ui::Color::White() : titleColor);
    // The info text is styled last, so a layout without this label still gets its icon, buttons
    // and frames.
    ui::Label* label = failedInfoLabel.Get();
    if (label == nullptr) return;
    if (aType == 1) {
        label->SetEffect(ui::LabelEffect::Outline);
        label->SetEffectColor(infoEffect);
    } else if (aType == 2) {
        label->SetEffect(ui::LabelEffect::None);
        label->SetEffectColor(info);
    } else {
        label->SetEffect(ui::LabelEffect::None);
        label->SetColor(ui::Color::Bytes(175, 215, 222, 255));
    }
}

void BuyFailedPopupCtr::ClickPopupCloseButton(GameObject& goButton) {
    StartRoutine(PlaySFX(Handle<GameObject>(&goButton)));
}

void BuyFailedPopupCtr::ClickMailboxButton(GameObject& goButton) {
    StartRoutine(PlaySFX(Handle<GameObject>(&goButton)));
}

// Runs for every button. The handle is read again after the wait because the button may have been
// destroyed during the feedback; then nothing is posted.
engine::Routine BuyFailedPopupCtr::PlaySFX(Handle<GameObject> goButton) {
    engine::Routine feedback = EffectManager::Ins().ClickButton(goButton.Get(), false);
    co_await std::move(feedback);
    GameObject* button = goButton.Get();
    if (button == nullptr) co_return;
    EventManager& events = EventManager::Ins();
    // This refers to the name inside the button object. It is compared before a branch posts
    // anything and not read afterwards, so a listener that removes the button does no harm.
    const std::string& name = button->Name();
    // Calling an empty std::function throws, hence the test.
    auto emptyStack = [this] {
        if (stackAllPop) stackAllPop();
    };
    if (name == "ConfirmButton") {
        events.PostNotification(EVENT_TYPE::CLOSE_RESULT_FAILED_GEM, this);
    } else if (name == "GemButton") {
        // The shortcuts share one order: close this popup, empty the back-key stack, then open the
        // destination. The gem store is opened either by the callback or by the event, never by
        // both.
        events.PostNotification(EVENT_TYPE::CLOSE_RESULT_FAILED_GEM, this);
        emptyStack();
        if (openGemStore)
            openGemStore();
        else
            events.PostNotification(EVENT_TYPE::OPEN_GEM_STORE, this);
    } else if (name == "MailboxButton") {
        events.PostNotification(EVENT_TYPE::CLOSE_RESULT_FAILED_GEM, this);
        emptyStack();
        events.PostNotification(EVENT_TYPE::OPEN_MAILBOX, this);
    } else if (name == "CharacterButton") {
        // The point shop's own popup and store are closed as well, before the character window is
        // opened.
        events.PostNotification(EVENT_TYPE::CLOSE_RESULT_FAILED_GEM, this);
        events.PostNotification(EVENT_TYPE::CLOSE_VPOINT_POPUP, this);
        events.PostNotification(EVENT_TYPE::CLOSE_VPOINT_STORE, this);
        emptyStack();
        events.PostNotification(EVENT_TYPE::OPEN_CHARACTER_INFO, this);
    }
}

// PlaySFX reaches this through its own post, and any other sender of the event closes the popup
// the same way.
void BuyFailedPopupCtr::OnEvent(EVENT_TYPE aEventType, engine::Component*, const EventParams&) {
    if (aEventType != EVENT_TYPE::CLOSE_RESULT_FAILED_GEM) return;
    StartRoutine(EffectManager::Ins().CloseWindow(&GetGameObject(), nullptr));
}

}  // namespace volix
