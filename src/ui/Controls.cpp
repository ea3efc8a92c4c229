/*
 * Implements the interactive UI components: tap areas, buttons, toggles, progress bars, text
 * fields and drop-down lists. Taps arrive through the Clickable overrides, change the component's
 * own state, are shown on a widget, label or child object, and reach listeners through events.
 * Write stores the settings as JSON and Read takes them back; Read sets fields without raising
 * events, so several components bring their visuals in line in OnStart. Text fields and open lists
 * also depend on UISystem, which holds the focused field and the tap-away callback.
 */
#include "ui/Controls.h"

#include <algorithm>

#include "engine/Engine.h"
#include "ui/Label.h"
#include "ui/Sprite.h"
#include "ui/Tweens.h"

namespace volix::ui {

namespace {
size_t Utf8Count(std::string_view s) {
    size_t n = 0;
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "é", stored as C3 A9,
    // counts once.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// Cuts after `limit` characters, never inside one.
std::string Utf8Cut(std::string s, size_t limit) {
    size_t count = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // The cut falls at the first byte of the character after the limit, so the one before it
        // keeps its continuation bytes.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (count == limit) return s.substr(0, i);
            ++count;
        }
    }
    return s;
}
}  // namespace

LocalRect BoxCollider::Rect() const {
    engine::Vector2 size = size_;
    engine::Vector2 center = center_;
    // One missing dimension is enough to take the widget's rectangle, shifted by the center.
    // Without a widget the size is used as it is, giving an area with no extent when it is zero.
    if (size.x <= 0 || size.y <= 0) {
        if (const Widget* w = Get<Widget>()) {
            LocalRect r = w->Rect();
            return {r.x0 + center.x, r.y0 + center.y, r.x1 + center.x, r.y1 + center.y};
        }
    }
    return {center.x - size.x / 2, center.y - size.y / 2, center.x + size.x / 2, center.y + size.y / 2};
}

void BoxCollider::Read(PropReader& r) {
    r.Vec2("size", size_);
    r.Vec2("center", center_);
}

void BoxCollider::Write(nlohmann::json& j) const {
    j["size"] = ToJson(size_);
    j["center"] = ToJson(center_);
}

EventListener& EventListener::Get(engine::GameObject& go) {
    if (EventListener* l = go.Get<EventListener>()) return *l;
    return go.Add<EventListener>();
}

Widget* Button::Target() const {
    return Get<Widget>();
}

void Button::SetIsEnabled(bool enabled) {
    interactable_ = enabled;
    Widget* w = Target();
    if (!w) return;
    if (!enabled) {
        // Saved once: disabling twice, or while pressed, must not store the grey or the press tint
        // as the normal color.
        if (!haveNormal_) normalColor_ = w->GetColor();
        haveNormal_ = true;
        w->SetColor({disabledColor_.r, disabledColor_.g, disabledColor_.b, w->GetColor().a});
    } else if (haveNormal_) {
        w->SetColor({normalColor_.r, normalColor_.g, normalColor_.b, w->GetColor().a});
        haveNormal_ = false;
    }
}

void Button::OnActivate() {
    // A press left from before would make the next one look like a repeat, and OnPress would
    // ignore it.
    pressed_ = false;
}

void Button::OnPress(bool pressed) {
    if (!interactable_ || pressed == pressed_) return;
    pressed_ = pressed;
    Widget* w = Target();
    if (!w) return;
    if (pressed) {
        normalColor_ = w->GetColor();
        haveNormal_ = true;
        // The tint multiplies: a red of 0.5 with the default 200 becomes about 0.39. The alpha
        // factor of 1 leaves the transparency alone.
        w->SetColor(normalColor_ * Color{pressedColor_.r, pressedColor_.g, pressedColor_.b, 1});
    } else if (haveNormal_) {
        w->SetColor({normalColor_.r, normalColor_.g, normalColor_.b, w->GetColor().a});
        haveNormal_ = false;
    }
}

void Button::OnClick() {
    if (interactable_) onClick.Invoke(GetGameObject());
}

void Button::Read(PropReader& r) {
    r.Bool("enabled", interactable_);
    r.Rgba("disabledColor", disabledColor_);
    r.Rgba("pressedColor", pressedColor_);
}

void Button::Write(nlohmann::json& j) const {
    j["enabled"] = interactable_;
    j["disabledColor"] = ToJson(disabledColor_);
    j["pressedColor"] = ToJson(pressedColor_);
}

engine::GameObject* ButtonScale::Target() const {
    return target_.empty() ? &GetGameObject() : GetGameObject().Find(target_);
}

void ButtonScale::OnPress(bool pressed) {
    if (pressed == held_) return;
    engine::GameObject* target = Target();
    if (target == nullptr) return;
    // Stops a press or release tween still running, which would otherwise go on writing the same
    // scale.
    tween_.Kill();
    if (pressed) {
        rest_ = target->LocalScale();
        // Multiplied axis by axis: a resting scale of 2 with the default 1.1 grows to 2.2.
        tween_ =
            ScaleTo(*target, {rest_.x * pressed_.x, rest_.y * pressed_.y, rest_.z * pressed_.z}, duration_);
    } else {
        tween_ = ScaleTo(*target, rest_, duration_);
    }
    held_ = pressed;
}

void ButtonScale::OnDeactivate() {
    if (!held_) return;
    tween_.Kill();
    if (engine::GameObject* target = Target()) target->SetLocalScale(rest_);
    held_ = false;
}

void ButtonScale::Read(PropReader& r) {
    r.String("target", target_);
    r.Vec3("pressed", pressed_);
    r.Float("duration", duration_);
}

void ButtonScale::Write(nlohmann::json& j) const {
    j["target"] = target_;
    j["pressed"] = ToJson(pressed_);
    j["duration"] = duration_;
}

// Switching on in a group turns the other members off through this same method with false, which
// skips the group branch and so goes no deeper. Their listeners therefore hear of the change
// before this toggle's do.
void Toggle::Set(bool value, bool notify) {
    if (value && group_ != 0) {
        // Radio group: switch the others off first, among the siblings' subtrees of the parent.
        if (engine::GameObject* parent = GetGameObject().Parent()) {
            for (Toggle* t : parent->FindAllInChildren<Toggle>(true)) {
                if (t != this && t->group_ == group_ && t->value_) t->Set(false, notify);
            }
        }
    }
    bool changed = value != value_;
    value_ = value;
    ShowMark();
    if (changed && notify) onChange.Invoke(value_);
}

void Toggle::ShowMark() {
    if (engine::GameObject* mark = GetGameObject().Find(checkmark_)) mark->SetActive(value_);
}

void Toggle::OnStart() {
    ShowMark();
}

void Toggle::OnClick() {
    if (group_ != 0 && value_) return;  // a radio button is switched off by another one
    Set(!value_);
}

void Toggle::Read(PropReader& r) {
    r.Bool("value", value_);
    r.Int("group", group_);
    r.String("checkmark", checkmark_);
}

void Toggle::Write(nlohmann::json& j) const {
    j["value"] = value_;
    j["group"] = group_;
    j["checkmark"] = checkmark_;
}

Widget* ProgressBar::Foreground() const {
    engine::GameObject* fg = GetGameObject().Find(foreground_);
    return fg ? fg->Get<Widget>() : nullptr;
}

void ProgressBar::SetValue(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    // Compared after clamping, so 1.5 on a full bar raises no event. Apply runs either way, and
    // before the listeners.
    bool changed = v != value_;
    value_ = v;
    Apply();
    if (changed) onChange.Invoke(value_);
}

void ProgressBar::Apply() {
    Widget* fg = Foreground();
    if (!fg) return;
    auto* sprite = dynamic_cast<Sprite*>(fg);
    // A sprite shows the value by its fill unless byWidth_ is set; a foreground that is not a
    // sprite is resized in any case.
    if (!byWidth_ && sprite) {
        sprite->SetFillAmount(value_);
        return;
    }
    // The width before the first resize counts as full and is kept. At 400, a value of 0.25 gives
    // 100 and a later 0.5 gives 200; measuring again would take half of 100.
    if (fullWidth_ < 0) fullWidth_ = fg->Width();
    fg->SetWidth(fullWidth_ * value_);
}

void ProgressBar::Read(PropReader& r) {
    r.Float("value", value_);
    // Loaded values bypass SetValue, so the range is enforced here too.
    value_ = std::clamp(value_, 0.0f, 1.0f);
    r.String("foreground", foreground_);
    r.Bool("byWidth", byWidth_);
}

void ProgressBar::Write(nlohmann::json& j) const {
    j["value"] = value_;
    j["foreground"] = foreground_;
    j["byWidth"] = byWidth_;
}

Label* InputField::TextLabel() const {
    if (Label* own = Get<Label>()) return own;
    engine::GameObject* child = GetGameObject().Find(label_);
    return child ? child->Get<Label>() : nullptr;
}

bool InputField::IsSelected() const {
    return UISystem::Ins().Focused() == this;
}

void InputField::SetValue(std::string value) {
    // Cut before the comparison, so text beyond the limit is not reported as a change. A limit of
    // zero or less means none.
    if (characterLimit_ > 0) value = Utf8Cut(std::move(value), size_t(characterLimit_));
    if (value == value_) {
        ShowText();
        return;
    }
    value_ = std::move(value);
    ShowText();
    onChange.Invoke(value_);
}

void InputField::SetDefaultText(std::string prompt) {
    prompt_ = std::move(prompt);
    ShowText();
}

void InputField::Insert(std::string_view utf8) {
    std::string text = value_;
    // unsigned char matters: as signed values, the bytes of multi-byte characters would be
    // negative and fall under the control test.
    for (unsigned char c : utf8) {
        // Control characters (line breaks, tabs) do not belong in a one-line field.
        if (c < 0x20 || c == 0x7F) continue;
        text += static_cast<char>(c);
    }
    if (characterLimit_ > 0 && Utf8Count(text) > size_t(characterLimit_))
        text = Utf8Cut(text, characterLimit_);
    SetValue(std::move(text));
}

void InputField::RemoveLast() {
    if (value_.empty()) return;
    std::string text = value_;
    // Walks back over continuation bytes to the first byte of the last character: in "aé" (61 C3
    // A9) i goes from 2 to 1, leaving "a".
    size_t i = text.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
    text.erase(i);
    SetValue(std::move(text));
}

void InputField::ShowText() {
    Label* label = TextLabel();
    if (!label) return;
    // Typed text shows as typed: brackets in it are not color tags.
    label->SetSupportEncoding(false);
    bool selected = IsSelected();
    if (value_.empty() && !selected) {
        label->SetText(prompt_);
        label->SetColor({promptColor_.r, promptColor_.g, promptColor_.b, label->Alpha()});
    } else {
        // The bar stands for the cursor and goes to the label alone, so value_ and its listeners
        // do not see it.
        label->SetText(selected ? value_ + "|" : value_);
        label->SetColor({textColor_.r, textColor_.g, textColor_.b, label->Alpha()});
    }
}

void InputField::OnClick() {
    // Focus comes first because ShowText asks UISystem whether this field is selected.
    UISystem::Ins().Focus(this);
    ShowText();
}

void InputField::OnDeactivate() {
    if (IsSelected()) UISystem::Ins().Focus(nullptr);
}

void InputField::Read(PropReader& r) {
    r.String("value", value_);
    r.String("defaultText", prompt_);
    r.String("label", label_);
    r.Int("characterLimit", characterLimit_);
    r.Rgba("textColor", textColor_);
    r.Rgba("promptColor", promptColor_);
}

void InputField::Write(nlohmann::json& j) const {
    j["value"] = value_;
    j["defaultText"] = prompt_;
    j["label"] = label_;
    j["characterLimit"] = characterLimit_;
    j["textColor"] = ToJson(textColor_);
    j["promptColor"] = ToJson(promptColor_);
}

void PopupList::SetValue(const std::string& value, bool notify) {
    bool changed = value != value_;
    value_ = value;
    if (engine::GameObject* l = GetGameObject().Find(label_)) {
        if (Label* label = l->Get<Label>()) label->SetText(value_);
    }
    if (changed && notify) onChange.Invoke(value_);
}

bool PopupList::IsOpen() const {
    return static_cast<bool>(list_);
}

void PopupList::OnStart() {
    SetValue(value_, false);
}

void PopupList::Open() {
    if (IsOpen()) return;
    engine::GameObject& self = GetGameObject();
    engine::GameObject& list = self.GetEngine().CreateObject("List", &self);
    list_ = &list;
    // A tap beside the list, or its window closing, folds it, as choosing does.
    engine::Handle<PopupList> owner(this);
    // The handle is looked up when the tap comes, so the callback does not rely on this component
    // still existing.
    UISystem::Ins().SetTapAway(self, [owner] {
        if (PopupList* p = owner.Get()) p->Close();
    });
    Panel& panel = list.Add<Panel>();
    // Above whatever panel the list was opened from.
    int depth = 0;
    if (const Panel* p = self.FindInParents<Panel>()) depth = p->Depth();
    panel.SetDepth(depth + 100);
    const Widget* own = self.Get<Widget>();
    float width = own ? own->Width() : 300;
    float top = own ? own->Rect().y0 : 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        engine::GameObject& row = list.GetEngine().CreateObject("Item " + std::to_string(i), &list);
        // Rows stack from the widget's y0 towards smaller y: at -40 with a height of 80 their
        // centers are -80, -160 and so on.
        row.SetLocalPosition({0, top - itemHeight_ * (float(i) + 0.5f), 0});
        Sprite& bg = row.Add<Sprite>();
        bg.SetAtlas(atlas_);
        bg.SetSpriteName(sprite_);
        bg.SetSize(width, itemHeight_);
        bg.SetColor(items_[i] == value_ ? Color::Bytes(255, 236, 160) : Color::White());
        row.Add<BoxCollider>();
        engine::GameObject& text = row.GetEngine().CreateObject("Label", &row);
        Label& label = text.Add<Label>();
        label.SetFontSize(fontSize_);
        label.SetColor(Color::Bytes(40, 40, 40));
        label.SetSupportEncoding(false);
        label.SetText(items_[i]);
        label.SetDepth(1);
        // Captures a copy of the text, not the index, so changing items_ while the list is open
        // cannot change what a row selects.
        std::string item = items_[i];
        engine::Handle<PopupList> me(this);
        EventListener::Get(row).onClick = [me, item](engine::GameObject&) {
            if (PopupList* p = me.Get()) {
                p->SetValue(item);
                p->Close();
            }
        };
    }
}

void PopupList::Close() {
    UISystem::Ins().ClearTapAway(GetGameObject());
    if (engine::GameObject* l = list_.Get()) {
        // Switched off first, so hiding the rows does not depend on when Destroy takes effect.
        l->SetActive(false);
        engine::Destroy(l);
    }
    // IsOpen reads this handle, so clearing it lets the next tap open a new list.
    list_.Reset();
}

void PopupList::OnClick() {
    if (IsOpen()) {
        Close();
    } else {
        Open();
    }
}

void PopupList::Read(PropReader& r) {
    r.Strings("items", items_);
    r.String("value", value_);
    r.String("label", label_);
    r.String("atlas", atlas_);
    r.String("sprite", sprite_);
    r.Float("itemHeight", itemHeight_);
    r.Float("fontSize", fontSize_);
}

void PopupList::Write(nlohmann::json& j) const {
    j["items"] = items_;
    j["value"] = value_;
    j["label"] = label_;
    j["atlas"] = atlas_;
    j["sprite"] = sprite_;
    j["itemHeight"] = itemHeight_;
    j["fontSize"] = fontSize_;
}

}  // namespace volix::ui
