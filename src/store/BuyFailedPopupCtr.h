#pragma once

#include <functional>

#include "core/EventManager.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"
#include "ui/Color.h"

namespace volix::ui {
class Label;
class Sprite;
}  // namespace volix::ui

namespace volix {

// The shortage popup on "BuyFailedPopup": a purchase lacked gems, stars or brand points, with a
// shortcut to where more of them come from.
class BuyFailedPopupCtr : public engine::Component {
public:
    engine::Handle<ui::Sprite> gemSprite;
    engine::Handle<engine::GameObject> goStar, goVpoint;
    engine::Handle<ui::Sprite> background, innerBackground;
    engine::Handle<ui::Label> failedInfoLabel;
    engine::Handle<ui::Label> titleLabel;
    ui::Color titleColor;  // the layout's, for the light frames
    engine::Handle<engine::GameObject> goBuyFailedConfirmButton, goBuyFailedGemButton, goMailBoxButton,
        goCharacterButton;
    const ui::Color infoEffect = ui::Color::Bytes(199, 79, 0, 255);
    const ui::Color info = ui::Color::Bytes(255, 255, 255, 255);

    // The main scene's back-key stack, emptied before a shortcut opens its window. The play scene
    // has no main scene and leaves it empty.
    std::function<void()> stackAllPop;
    // The play scene's gem tab; when empty "GemButton" posts OPEN_GEM_STORE for the main scene.
    std::function<void()> openGemStore;

    // 1 gems, 2 stars, 3 brand points; other values change nothing.
    void SetPopupImage(int aType);
    void ClickPopupCloseButton(engine::GameObject& goButton);
    void ClickMailboxButton(engine::GameObject& goButton);
    engine::Routine PlaySFX(engine::Handle<engine::GameObject> goButton);
    void OnEvent(EVENT_TYPE aEventType, engine::Component* Sender, const EventParams& aParam);

    void OnCreate() override;
};

}  // namespace volix
