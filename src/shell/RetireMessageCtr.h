#pragma once

#include <string_view>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace volix {

namespace ui {
class Label;
class Sprite;
class InputField;
}  // namespace ui

// The account deletion popup "RetireMessage": the player types the confirmation word, then the
// confirm button deletes the account on the server and returns to the title.
class RetireMessageCtr : public engine::Component {
public:
    static constexpr const char* kConfirmWord = "VOLIX";
    static bool IsConfirmWord(std::string_view typed) { return typed == kConfirmWord; }

    void InputOnChange();
    void ClickConfirmButton(engine::GameObject* button);
    void ClickBlackBG(engine::GameObject* button);

    void OnCreate() override;
    // The typed word never outlives one showing of the popup: a reopened popup starts empty.
    void OnActivate() override { ClearTyped(); }
    void OnDeactivate() override { ClearTyped(); }

private:
    void ClearTyped();
    engine::Routine CoClickConfirmButton(engine::Handle<engine::GameObject> button);
    void OnRetired(int rt);
    std::string_view Typed() const;

    engine::Handle<ui::Label> title_, info_, inputLabel_, confirmLabel_;
    engine::Handle<ui::InputField> input_;
    engine::Handle<ui::Sprite> confirmSprite_;
    engine::Handle<engine::GameObject> confirmButton_, blackBG_;
};

}  // namespace volix
