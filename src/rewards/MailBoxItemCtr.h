#pragma once

#include <string>

#include "core/PlayerRows.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace volix::ui {
class Sprite;
class Label;
}  // namespace volix::ui

namespace volix {

// One row of the mailbox list, made from "PF_MailBoxItem": the mail's picture, title, amount,
// time left and its claim button.
class MailBoxItemCtr : public engine::Component {
public:
    p_mailbox_info itemInfo;
    bool isReady = false;
    engine::Handle<ui::Sprite> itemSprite, characterSprite, pieceSprite, couponSprite;
    engine::Handle<ui::Label> couponLabelMin, couponLabelMax, mailboxItemTitle, ItemLabel,
        expirationDateTimeLabel;
    engine::Handle<engine::GameObject> goItemGetButton;
    // False in the showcase: the row then reads the time it has instead of asking the server.
    bool fetchServerTime = true;

    void OnCreate() override;
    void Init(const p_mailbox_info& aItemInfo, const std::string& aItemAtlas);
    void ClickItemGetButton(engine::GameObject* goButton);

private:
    engine::Routine CoFill(p_mailbox_info mail, std::string atlas);
    engine::Routine CoClick(engine::Handle<engine::GameObject> button);
    engine::RoutineHandle fill_;
};

}  // namespace volix
