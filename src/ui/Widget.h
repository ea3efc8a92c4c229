#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Vector.h"
#include "ui/Color.h"
#include "ui/Props.h"
#include "ui/Renderer.h"

namespace volix::ui {

// A component that prefab files can carry: it reads and writes its own properties.
class UiComponent : public engine::Component {
public:
    // The key of the component in a prefab node ("sprite", "button", …).
    virtual std::string_view Kind() const = 0;
    virtual void Read(PropReader& r) = 0;
    virtual void Write(nlohmann::json& j) const = 0;
    // Runs on a component built from a prefab node once its properties are read and the node's
    // children are built (its OnCreate and OnActivate ran before either).
    virtual void OnBuilt() {}
    void OnCreate() override;
};

enum class Pivot { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
inline const std::initializer_list<std::string_view> kPivotNames = {
    "topLeft", "top", "topRight", "left", "center", "right", "bottomLeft", "bottom", "bottomRight"};
// Where the pivot sits in the rectangle: x from the left edge, y from the bottom, both 0..1.
engine::Vector2 PivotOffset(Pivot p);

struct LocalRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // left, bottom, right, top
    float Width() const { return x1 - x0; }
    float Height() const { return y1 - y0; }
    engine::Vector2 Center() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
    bool Contains(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// What the frame's layout pass hands a widget when it draws.
struct DrawContext {
    DrawItem base;            // placement of the widget's rectangle, tint with final alpha, clip
    float pixelsPerUnit = 1;  // screen pixels per local unit, along y
    DrawList* list = nullptr;
};

// A rectangle with a size, pivot, depth and color; the base of everything drawn.
class Widget : public UiComponent {
public:
    std::string_view Kind() const override { return "widget"; }
    void Read(PropReader& r) override;
    void Write(nlohmann::json& j) const override;

    float Width() const { return width_; }
    float Height() const { return height_; }
    engine::Vector2 Size() const { return {width_, height_}; }
    void SetSize(float width, float height);
    void SetWidth(float width) { SetSize(width, height_); }
    void SetHeight(float height) { SetSize(width_, height); }

    Pivot GetPivot() const { return pivot_; }
    void SetPivot(Pivot p) { pivot_ = p; }
    int Depth() const { return depth_; }
    void SetDepth(int depth) { depth_ = depth; }

    const Color& GetColor() const { return color_; }
    void SetColor(const Color& c) { color_ = c; }
    float Alpha() const { return color_.a; }
    void SetAlpha(float a) { color_.a = a; }

    LocalRect Rect() const;
    // The size the content wants: a sprite's picture, a label's printed text.
    virtual engine::Vector2 NaturalSize() const { return Size(); }
    // Takes the natural size.
    void MakePixelPerfect();
    virtual void AppendDraw(const DrawContext& ctx) const { (void)ctx; }

protected:
    virtual void OnResized() {}

private:
    float width_ = 100, height_ = 100;
    Pivot pivot_ = Pivot::Center;
    int depth_ = 0;
    Color color_ = Color::White();
};

// Groups widgets for drawing: depth among panels, alpha over its subtree, an optional clip.
class Panel : public UiComponent {
public:
    std::string_view Kind() const override { return "panel"; }
    void Read(PropReader& r) override;
    void Write(nlohmann::json& j) const override;

    float Alpha() const { return alpha_; }
    // A window on the same object hears when the alpha crosses 0 (it shows or hides).
    void SetAlpha(float a);
    int Depth() const { return depth_; }
    void SetDepth(int d) { depth_ = d; }
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int s) { sortingOrder_ = s; }

    bool Clipping() const { return clipping_; }
    void SetClipping(bool on) { clipping_ = on; }
    // The clip window in the panel's own space, before the scroll offset.
    engine::Vector2 ClipCenter() const { return clipCenter_; }
    engine::Vector2 ClipSize() const { return clipSize_; }
    void SetClipRegion(engine::Vector2 center, engine::Vector2 size) {
        clipCenter_ = center;
        clipSize_ = size;
    }
    // Scroll views move the panel and shift the window back by the same amount.
    engine::Vector2 ClipOffset() const { return clipOffset_; }
    void SetClipOffset(engine::Vector2 o) { clipOffset_ = o; }
    LocalRect ClipRect() const;

private:
    float alpha_ = 1;
    int depth_ = 0;
    int sortingOrder_ = 0;
    bool clipping_ = false;
    engine::Vector2 clipCenter_{0, 0};
    engine::Vector2 clipSize_{1080, 1920};
    engine::Vector2 clipOffset_{0, 0};
};

// The root of a widget tree: a virtual portrait screen of 1080 by 1920 units that scales to the
// real screen by its width or by its height.
class UIRoot : public UiComponent {
public:
    static constexpr float kManualWidth = 1080;
    static constexpr float kManualHeight = 1920;

    std::string_view Kind() const override { return "uiRoot"; }
    void Read(PropReader& r) override;
    void Write(nlohmann::json& j) const override;

    bool fitWidth = true;
    bool fitHeight = false;

    // Screen pixels per unit for a screen size, and the screen's size in units.
    float PixelScale(int screenWidth, int screenHeight) const;
    engine::Vector2 VirtualSize(int screenWidth, int screenHeight) const;
    // The same for the current screen of the UI system.
    float PixelScale() const;
    engine::Vector2 VirtualSize() const;
};

}  // namespace volix::ui
