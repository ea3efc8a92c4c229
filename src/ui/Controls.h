#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "ui/Event.h"
#include "ui/Tween.h"
#include "ui/UISystem.h"
#include "ui/Widget.h"

namespace volix::ui {

class Label;
class Sprite;

using ClickEvent = Event<engine::GameObject&>;

// The tap area of an object; without a size it takes the rectangle of the object's widget.
class BoxCollider : public UiComponent {
public:
    std::string_view Kind() const override { return "collider"; }
    void Read(PropReader& r) override;
    void Write(nlohmann::json& j) const override;

    engine::Vector2 Size() const { return size_; }
    void SetSize(engine::Vector2 s) { size_ = s; }
    engine::Vector2 Center() const { return center_; }
    void SetCenter(engine::Vector2 c) { center_ = c; }
    LocalRect Rect() const;

private:
    engine::Vector2 size_{0, 0};
    engine::Vector2 center_{0, 0};
};

// A tappable object's listeners, for objects that carry no button (`EventListener::Get(go)`).
class EventListener : public UiComponent, public engine::Clickable {
public:
    static EventListener& Get(engine::GameObject& go);
    std::string_view Kind() const override { return "listener"; }
    void Read(PropReader&) override {}
    void Write(nlohmann::json&) const override {}

    ClickEvent onClick;
    Event<engine::GameObject&, bool> onPress;
    Event<engine::GameObject&, engine::Vector2> onDrag;

    void OnClick() override { onClick.Invoke(GetGameObject()); }
    void OnPress(bool pressed) override { onPress.Invoke(GetGameObject(), pressed); }
    void OnDrag(engine::Vector2 d) override { onDrag.Invoke(GetGameObject(), d); }
};

// A clickable widget. When not enabled it shows greyed and takes no taps.
class Button : public UiComponent, public engine::Clickable {
public:
    std::string_view Kind() const override { return "button"; }
    void Read(PropReader& r) override;
    void Write(nlohmann::json& j) const override;

    ClickEvent onClick;

    bool isEnabled() const { return interactable_; }
    void SetIsEnabled(bool enabled);
    const Color& DisabledColor() const { return disabledColor_; }
    void SetDisabledColor(const Color& c) { disabledColor_ = c; }

    void OnPress(bool pressed) override;
    void OnClick() override;
    void OnActivate() override;

private:
    Widget* Target() const;
    bool interactable_ = true;
    Color disabledColor_ = Color::Bytes(128, 128, 128);
    Color pressedColor_ = Color::Bytes(200, 200, 200);
    Color normalColor_ = Color::White();
    bool haveNormal_ = false;
    bool pressed_ = false;
};

// Press feedback by size: the target grows to `pressed` times its resting scale while held and
// goes back on release. Switching the component off leaves the target at rest.
class ButtonScale : public UiComponent, public engine::Clickable {
public:
    std::string_view Kind() const override { return "buttonScale"; }
    void Read(PropReader& r) override;
    void Write(nlohmann::json& j) const override;

    engine::Vector3 Pressed() const { return pressed_; }
    float Duration() const { return duration_; }

    void OnPress(bool pressed) override;
    void OnDeactivate() override;

private:
    engine::GameObject* Target() const;
    std::string target_;  // child path; empty is the object itself
    engine::Vector3 pressed_{1.1f, 1.1f, 1.1f};
    float duration_ = 0.2f;
    engine::Vector3 rest_{1, 1, 1};
    bool held_ = false;
    TweenHandle tween_;
};

// A two-state switch; toggles in the same non-zero group act as radio buttons.
class Toggle : public UiComponent, public engine::Clickable {
public:
    std::string_view Kind() const override { return "toggle"; }
    void Read(PropReader& r) override;
    void Write(nlohmann::json& j) const override;

    bool Value() const { return value_; }
    // Changes the value; listeners hear of it when it changes and `notify` is set.
    void Set(bool value, bool notify = true);
    int Group() const { return group_; }
    void SetGroup(int g) { group_ = g; }
    Event<bool> onChange;

    void OnClick() override;
    void OnStart() override;

private:
    void ShowMark();
    bool value_ = false;
    int group_ = 0;
    std::string checkmark_ = "Checkmark";
};

// A bar that shows a value from 0 to 1 on its foreground sprite.
class ProgressBar : public UiComponent {
public:
    std::string_view Kind() const override { return "progressBar"; }
    void Read(PropReader& r) override;
    void Write(nlohmann::json& j) const override;

    float Value() const { return value_; }
    void SetValue(float v);
    Event<float> onChange;
    Widget* Foreground() const;
    void OnStart() override { Apply(); }

private:
    void Apply();
    float value_ = 1;
    std::string foreground_ = "Foreground";
    bool byWidth_ = false;  // otherwise the sprite's fill amount
    float fullWidth_ = -1;
};

// A one-line text entry: shows the prompt while empty, takes typed UTF-8 text once tapped.
class InputField : public UiComponent, public engine::Clickable {
public:
    std::string_view Kind() const override { return "input"; }
    void Read(PropReader& r) override;
    void Write(nlohmann::json& j) const override;

    const std::string& Value() const { return value_; }
    // Sets the text (cut to the character limit); listeners hear of a change.
    void SetValue(std::string value);
    const std::string& DefaultText() const { return prompt_; }
    void SetDefaultText(std::string prompt);
    int CharacterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int limit) { characterLimit_ = limit; }
    bool IsSelected() const;

    Event<const std::string&> onChange;
    Event<const std::string&> onSubmit;

    void Insert(std::string_view utf8);
    void RemoveLast();
    void OnClick() override;
    void OnStart() override { ShowText(); }
    void OnDeactivate() override;
    void ShowText();

private:
    Label* TextLabel() const;
    std::string value_;
    std::string prompt_;
    std::string label_ = "Label";
    int characterLimit_ = 0;
    Color textColor_ = Color::White();
    Color promptColor_ = Color::Bytes(150, 150, 150);
};

// A button that opens a list of texts to choose one from.
class PopupList : public UiComponent, public engine::Clickable {
public:
    std::string_view Kind() const override { return "popupList"; }
    void Read(PropReader& r) override;
    void Write(nlohmann::json& j) const override;

    const std::vector<std::string>& Items() const { return items_; }
    void SetItems(std::vector<std::string> items) { items_ = std::move(items); }
    void AddItem(std::string item) { items_.push_back(std::move(item)); }
    const std::string& Value() const { return value_; }
    void SetValue(const std::string& value, bool notify = true);
    Event<const std::string&> onChange;

    bool IsOpen() const;
    void Open();
    void Close();
    void OnClick() override;
    void OnStart() override;

private:
    std::vector<std::string> items_;
    std::string value_;
    std::string label_ = "Label";
    std::string atlas_;
    std::string sprite_;
    float itemHeight_ = 80;
    float fontSize_ = 36;
    engine::Handle<engine::GameObject> list_;
};

}  // namespace volix::ui
