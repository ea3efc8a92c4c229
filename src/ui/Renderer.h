#pragma once

#include <string>
#include <vector>

#include "ui/Atlas.h"
#include "ui/Color.h"

namespace volix::ui {

class Widget;

struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;  // pixels, y down
    bool Contains(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    ScreenRect Intersect(const ScreenRect& o) const;
};

enum class FillDirection { Horizontal, Vertical, Radial };
enum class TextAlign { Left, Center, Right };

// A placed quad: centre in screen pixels, size in pixels, rotation in degrees (counter-clockwise).
struct Placement {
    float cx = 0, cy = 0;
    float w = 0, h = 0;
    float angle = 0;
};

struct DrawSprite {
    const SpriteLook* look = nullptr;
    FillDirection fill = FillDirection::Horizontal;
    float fillAmount = 1;
    bool invertFill = false;
    bool flipX = false, flipY = false;
};

struct DrawText {
    std::string text;  // with color tags
    bool colorTags = true;
    float fontSize = 0;  // pixels
    float maxWidth = 0;  // pixels; 0 wraps only at line breaks
    float spacingY = 0;
    TextAlign align = TextAlign::Center;
    bool outline = false;
    Color outlineColor = Color::Black();
    float outlineSize = 0;  // pixels
    bool gradient = false;
    Color gradientTop = Color::White(), gradientBottom = Color::White();
};

// One thing to draw, already in screen space, in drawing order.
struct DrawItem {
    enum class Kind { Sprite, Text, Box };
    Kind kind = Kind::Box;
    Placement at;
    Color color = Color::White();  // tint with the final alpha
    bool clipped = false;
    ScreenRect clip;
    DrawSprite sprite;
    DrawText text;
    std::string caption;             // a box's placeholder caption
    const Widget* source = nullptr;  // the widget that drew it, for checks of what is shown
};

struct DrawList {
    int width = 0, height = 0;  // target in pixels
    Color background = Color::Bytes(24, 28, 40);
    std::vector<DrawItem> items;
};

// Draws a frame's draw list. The SDL renderer is the one real implementation.
class Renderer {
public:
    virtual ~Renderer() = default;
    // The size of the target in pixels; the screen size the widgets lay out for.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void Draw(const DrawList& list) = 0;
    // Saves what was drawn last as PNG; false with a reason otherwise.
    virtual bool SavePng(const std::string& path, std::string& error) = 0;
};

}  // namespace volix::ui
