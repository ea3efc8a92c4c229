/*
 * Fills one mail row and reports a press on its claim button. OnCreate looks up the child widgets,
 * so it has to run before Init, which stores the mail and starts CoFill. That routine writes the
 * texts, may wait for the server time, then picks a coupon, item or character icon from the item
 * id and wires the button. A press runs CoClick, which plays the press effect and posts
 * MAILBOX_ITEM_GET with the row as sender; the claim itself is not made here.
 */
#include "rewards/MailBoxItemCtr.h"

#include <algorithm>

#include "core/EventManager.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "rewards/MailRules.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "services/PopUpManager.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Sprite.h"

namespace volix {

using engine::GameObject;
using engine::Handle;

void MailBoxItemCtr::OnCreate() {
    GameObject& self = GetGameObject();
    itemSprite = ui::Find<ui::Sprite>(&self, "LeftItemImage/ItemSprite");
    characterSprite = ui::Find<ui::Sprite>(&self, "LeftItemImage/CharacterSprite");
    couponSprite = ui::Find<ui::Sprite>(&self, "LeftItemImage/CouponSprite");
    couponLabelMin = ui::Find<ui::Label>(&self, "LeftItemImage/CouponSprite/LabelMin");
    couponLabelMax = ui::Find<ui::Label>(&self, "LeftItemImage/CouponSprite/LabelMax");
    pieceSprite = ui::Find<ui::Sprite>(&self, "LeftItemImage/PieceBG");
    ItemLabel = ui::Find<ui::Label>(&self, "RightItemInfo/ItemLabel");
    expirationDateTimeLabel = ui::Find<ui::Label>(&self, "RightItemInfo/ExpirationDate/TimeLabel");
    mailboxItemTitle = ui::Find<ui::Label>(&self, "RightItemInfo/MailboxItemTitle");
    goItemGetButton = ui::Find<GameObject>(&self, "RightItemInfo/ItemGetButton");
}

// Can be called again to show another mail in the same row. A fill still waiting for the server
// time is stopped first, or it could later write the old mail over the new one.
void MailBoxItemCtr::Init(const p_mailbox_info& aItemInfo, const std::string& aItemAtlas) {
    itemInfo = aItemInfo;
    isReady = true;
    if (fill_.IsRunning()) StopRoutine(fill_);
    fill_ = StartRoutine(CoFill(aItemInfo, aItemAtlas));
}

// Takes the mail and atlas by value because the routine can suspend and outlive the references
// given to Init.
engine::Routine MailBoxItemCtr::CoFill(p_mailbox_info mail, std::string atlas) {
    const Message& text = Message::Ins();
    if (ui::Label* l = mailboxItemTitle.Get()) l->SetText(mail._item_title());
    if (ui::Label* l = ItemLabel.Get())
        l->SetText(MailAmountLabel(mail._item_name(), "[FF8C9D]", text.COUNT, mail._amount()));
    // Cleared before the wait so that a reused row does not show the previous mail's remaining
    // time.
    if (ui::Label* l = expirationDateTimeLabel.Get()) l->SetText("");
    if (fetchServerTime) {
        engine::Routine time = GameDataManager::Ins().CoGetServerTime();
        co_await std::move(time);
    }
    // Read after the wait, so a time updated meanwhile is the one used. Without a fetch, the
    // stored time serves as it is.
    const DateTime server = GameDataManager::Ins().serverTime;
    if (ui::Label* l = expirationDateTimeLabel.Get())
        l->SetText(TimeLeftText(mail._expiration_date().ToSeconds() - server.ToSeconds(),
                                {text.MAIL_DAY, text.MAIL_HOUR, text.MAIL_MINUTE, text.MAIL_EXPIRE}));

    const int id = mail._item_id();
    // Hides every icon left by an earlier fill, the piece frame through its alpha and the others
    // by deactivation. The branches below then show only what their kind needs.
    if (ui::Sprite* s = pieceSprite.Get()) s->SetAlpha(0);
    for (auto* w : {itemSprite.Get(), characterSprite.Get(), couponSprite.Get()})
        if (w) w->GetGameObject().SetActive(false);
    // Coupons are tested first, so their ids never reach the numeric ranges below.
    if (IsCoupon(id)) {
        const CouponLook look = CouponLookFor(id);
        if (ui::Sprite* s = couponSprite.Get()) {
            if (look.sprite) s->SetSpriteName(*look.sprite);
            s->MakePixelPerfect();
            s->GetGameObject().SetActive(true);
        }
        if (look.labels && !look.min.empty()) {
            if (ui::Label* l = couponLabelMin.Get()) l->SetText(look.min);
            if (ui::Label* l = couponLabelMax.Get()) l->SetText(look.max);
        }
        for (auto* l : {couponLabelMin.Get(), couponLabelMax.Get()})
            if (l) l->GetGameObject().SetActive(look.labels);
    } else if (id > 4000000) {
        // The id doubles as the sprite name: 4000001 shows sprite "4000001" from the given atlas,
        // while 4000000 itself falls to the character branch.
        if (ui::Sprite* s = itemSprite.Get()) {
            s->SetAtlas(atlas);
            s->SetSpriteName(std::to_string(id));
            s->MakePixelPerfect();
            s->GetGameObject().SetActive(true);
        }
    } else {
        // Ids below 1200000 are used directly as character ids. From 1200000 on, the id is a
        // piece, and its character and grade come from the row with that piece id; with no match,
        // the id stays and the grade is 0.
        int characterId = id;
        int grade = 0;
        if (id >= 1200000) {
            const auto& norms = GameDataManager::Ins().RefCharacterNorm;
            if (norms) {
                const auto it = std::find_if(norms->begin(), norms->end(),
                                             [id](const r_character_norm& n) { return n._piece_id() == id; });
                if (it != norms->end()) {
                    characterId = it->_character_id();
                    grade = it->_character_grade();
                }
            }
        }
        if (ui::Sprite* s = characterSprite.Get()) {
            const auto& hook = PopUpManager::Instance().hooks.characterAtlas;
            s->SetAtlas(hook ? hook(characterId) : std::string("Character"));
            s->SetSpriteName(std::to_string(characterId));
            s->MakePixelPerfect();
            const bool piece = id >= 1200000;
            // Scale and position are both set on each character fill, since the row may have shown
            // the other kind before.
            s->GetGameObject().SetLocalScale(piece ? engine::Vector3{0.45f, 0.45f, 1}
                                                   : engine::Vector3{0.6f, 0.6f, 1});
            s->GetGameObject().SetLocalPosition(piece ? engine::Vector3{0, -55, 0}
                                                      : engine::Vector3{0, -90, 0});
            s->GetGameObject().SetActive(true);
        }
        if (id >= 1200000)
            if (ui::Sprite* p = pieceSprite.Get()) {
                // Clamping keeps the name within piece_1 to piece_5, so the grade 0 of a failed
                // lookup gives piece_1.
                p->SetSpriteName("piece_" + std::to_string(std::clamp(grade, 1, 5)));
                p->SetAlpha(1);
            }
    }
    // The click callback holds a handle instead of a raw pointer, so a click does nothing once the
    // row is gone.
    Handle<MailBoxItemCtr> handle(this);
    if (GameObject* button = goItemGetButton.Get()) {
        auto click = [handle](GameObject& b) {
            if (handle) handle->ClickItemGetButton(&b);
        };
        if (ui::Button* b = button->Get<ui::Button>())
            b->onClick = click;
        else
            ui::EventListener::Get(*button).onClick = click;
    }
    if (ui::Sprite* own = GetGameObject().Get<ui::Sprite>()) own->SetAlpha(1);
}

void MailBoxItemCtr::ClickItemGetButton(GameObject* goButton) {
    StartRoutine(CoClick(Handle<GameObject>(goButton)));
}

// Waits for the press effect to finish before posting, and rechecks the button afterwards because
// it may have gone in the meantime.
engine::Routine MailBoxItemCtr::CoClick(Handle<GameObject> button) {
    engine::Routine press = EffectManager::Ins().ClickButton(button.Get(), true);
    co_await std::move(press);
    ui::BoxCollider* collider = button ? button->Get<ui::BoxCollider>() : nullptr;
    if (collider) collider->SetEnabled(false);
    // No mail is passed along, only this row, whose itemInfo was set by Init.
    EventManager::Ins().PostNotification(EVENT_TYPE::MAILBOX_ITEM_GET, this);
    // The collider is looked up again instead of reusing the pointer from above, because a
    // listener may have destroyed the button during the post.
    if (button)
        if (ui::BoxCollider* c = button->Get<ui::BoxCollider>()) c->SetEnabled(true);
}

}  // namespace volix
