/*
 * Turns stored widget, panel and root properties into the geometry the rest of the UI uses:
 * rectangles around a pivot, clip windows, and the scale from virtual units to screen pixels.
 * Rectangles and scales are worked out on each request, so nothing here has to be kept in step
 * with them. Two setters do more than store: a widget's size setter tells subclasses of a real
 * change, and a panel's alpha setter tells the window on its object.
 */
#include "ui/Widget.h"

#include <algorithm>

#include "ui/UISystem.h"
#include "ui/Window.h"

namespace volix::ui {

void UiComponent::OnCreate() {
    UISystem::Ins();
}

engine::Vector2 PivotOffset(Pivot p) {
    switch (p) {
        case Pivot::TopLeft:
            return {0, 1};
        case Pivot::Top:
            return {0.5f, 1};
        case Pivot::TopRight:
            return {1, 1};
        case Pivot::Left:
            return {0, 0.5f};
        case Pivot::Center:
            return {0.5f, 0.5f};
        case Pivot::Right:
            return {1, 0.5f};
        case Pivot::BottomLeft:
            return {0, 0};
        case Pivot::Bottom:
            return {0.5f, 0};
        case Pivot::BottomRight:
            return {1, 0};
    }
    return {0.5f, 0.5f};
}

void Widget::SetSize(float width, float height) {
    // Negative sizes become 0 before the comparison, so asking for -5 by 20 on a 0 by 20 widget
    // changes nothing and OnResized stays silent.
    width = std::max(width, 0.0f);
    height = std::max(height, 0.0f);
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    OnResized();
}

LocalRect Widget::Rect() const {
    engine::Vector2 p = PivotOffset(pivot_);
    // Local y points up: a 200 by 100 widget with a TopLeft pivot has offset (0, 1) and spans x 0
    // to 200, y -100 to 0.
    float x0 = -p.x * width_, y0 = -p.y * height_;
    return {x0, y0, x0 + width_, y0 + height_};
}

void Widget::MakePixelPerfect() {
    engine::Vector2 n = NaturalSize();
    SetSize(n.x, n.y);
}

void Widget::Read(PropReader& r) {
    engine::Vector2 size = Size();
    if (r.Vec2("size", size)) SetSize(size.x, size.y);
    r.Enum("pivot", pivot_, kPivotNames);
    r.Int("depth", depth_);
    r.Rgba("color", color_);
    // Read after "color", so that a separate "alpha" wins over the one in the color.
    float alpha = color_.a;
    if (r.Float("alpha", alpha)) color_.a = alpha;
}

void Widget::Write(nlohmann::json& j) const {
    j["size"] = ToJson(Size());
    j["pivot"] = EnumName(pivot_, kPivotNames);
    j["depth"] = depth_;
    j["color"] = ToJson(color_);
}

void Panel::SetAlpha(float a) {
    // The limit must match kShownAlpha in Window.cpp. Going from 0.5 to 0.2 tells the window
    // nothing, while 0.5 to 0 does. The new alpha is stored first because Refresh reads it back.
    const bool was = alpha_ > 0.001f;
    alpha_ = a;
    if (was != (a > 0.001f)) {
        if (Window* w = Get<Window>()) w->Refresh();
    }
}

LocalRect Panel::ClipRect() const {
    float cx = clipCenter_.x + clipOffset_.x, cy = clipCenter_.y + clipOffset_.y;
    return {cx - clipSize_.x / 2, cy - clipSize_.y / 2, cx + clipSize_.x / 2, cy + clipSize_.y / 2};
}

void Panel::Read(PropReader& r) {
    r.Float("alpha", alpha_);
    r.Int("depth", depth_);
    r.Int("sortingOrder", sortingOrder_);
    r.Bool("clipping", clipping_);
    r.Vec2("clipCenter", clipCenter_);
    r.Vec2("clipSize", clipSize_);
    r.Vec2("clipOffset", clipOffset_);
}

void Panel::Write(nlohmann::json& j) const {
    j["alpha"] = alpha_;
    j["depth"] = depth_;
    j["sortingOrder"] = sortingOrder_;
    j["clipping"] = clipping_;
    j["clipCenter"] = ToJson(clipCenter_);
    j["clipSize"] = ToJson(clipSize_);
    j["clipOffset"] = ToJson(clipOffset_);
}

float UIRoot::PixelScale(int screenWidth, int screenHeight) const {
    // At least 1 pixel, so the scale is never 0 when VirtualSize divides by it.
    float w = std::max(screenWidth, 1), h = std::max(screenHeight, 1);
    float byWidth = w / kManualWidth, byHeight = h / kManualHeight;
    // The smaller scale keeps the whole 1080 by 1920 area on screen. At 540 by 1200 the two are
    // 0.5 and 0.625, so fitting both gives 0.5 and a virtual size of 1080 by 2400. With neither
    // flag set the height decides.
    if (fitWidth && fitHeight) return std::min(byWidth, byHeight);
    if (fitWidth) return byWidth;
    return byHeight;
}

engine::Vector2 UIRoot::VirtualSize(int screenWidth, int screenHeight) const {
    float s = PixelScale(screenWidth, screenHeight);
    return {std::max(screenWidth, 1) / s, std::max(screenHeight, 1) / s};
}

float UIRoot::PixelScale() const {
    const UISystem& ui = UISystem::Ins();
    return PixelScale(ui.ScreenWidth(), ui.ScreenHeight());
}

engine::Vector2 UIRoot::VirtualSize() const {
    const UISystem& ui = UISystem::Ins();
    return VirtualSize(ui.ScreenWidth(), ui.ScreenHeight());
}

void UIRoot::Read(PropReader& r) {
    r.Bool("fitWidth", fitWidth);
    r.Bool("fitHeight", fitHeight);
}

void UIRoot::Write(nlohmann::json& j) const {
    j["fitWidth"] = fitWidth;
    j["fitHeight"] = fitHeight;
}

}  // namespace volix::ui
