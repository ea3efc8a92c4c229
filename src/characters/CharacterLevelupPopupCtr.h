#pragma once

#include "core/PlayerRows.h"
#include "engine/Component.h"
#include "engine/Routine.h"

namespace volix {

// The make and level-up popup: the character before and after the step, its pieces, the price on
// the confirm button, and the options at both levels; at the cap the exchange's reward.
class CharacterLevelupPopupCtr : public engine::Component {
public:
    void OnCreate() override;
    // Shows and fills the popup, then posts OPEN_LEVELUP_POPUP.
    void CharacterSet(const p_character_info& info);
    void ClosePopup();
    void ClickLevelupConfirmButton(engine::GameObject& go);

private:
    engine::Routine CoClickLevelupConfirmButton(engine::GameObject* go);
};

}  // namespace volix
