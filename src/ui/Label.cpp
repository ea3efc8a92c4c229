/*
 * Lays out a text, fits it to its widget or the widget to it according to the overflow mode, and
 * emits the items that draw it. Setters that affect the layout mark it stale; the two resizing
 * modes then rebuild at once to set the widget's size, while the others wait until a size, layout
 * or draw is asked for. Two layouts are cached, one at the set font size and one at the reduced
 * size when the text had to shrink. Outline and gradient setters leave the layout alone, since
 * those values are only read when drawing.
 */
#include "ui/Label.h"

#include <algorithm>

#include "ui/Fonts.h"

namespace volix::ui {

namespace {
// Read and Write share these lists, so the names saved are the ones understood on loading.
const std::initializer_list<std::string_view> kOverflowNames = {"resizeFreely", "resizeHeight",
                                                                "shrinkContent", "clampContent"};
const std::initializer_list<std::string_view> kEffectNames = {"none", "outline", "shadow"};
const std::initializer_list<std::string_view> kAlignNames = {"left", "center", "right"};
}  // namespace

void Label::SetText(std::string text) {
    // Setting the same text again, for example every frame, costs no new layout.
    if (text == text_) return;
    text_ = std::move(text);
    Changed();
}

void Label::SetFontSize(float size) {
    // Raised to 1 before the comparison, so a repeated 0 also counts as unchanged.
    size = std::max(size, 1.0f);
    if (size == fontSize_) return;
    fontSize_ = size;
    Changed();
}

void Label::SetOverflow(Overflow o) {
    overflow_ = o;
    Changed();
}

void Label::SetSupportEncoding(bool on) {
    colorTags_ = on;
    Changed();
}

void Label::SetSpacingY(float s) {
    spacingY_ = s;
    Changed();
}

void Label::SetOutline(const Color& c, float distance) {
    effect_ = LabelEffect::Outline;
    effectColor_ = c;
    effectDistance_ = distance;
}

void Label::SetGradient(bool on, const Color& top, const Color& bottom) {
    gradient_ = on;
    gradientTop_ = top;
    gradientBottom_ = bottom;
}

float Label::WrapWidth() const {
    // 0 stands for no limit. When the width follows the text, wrapping at the present width would
    // make the result depend on the previous text.
    return overflow_ == Overflow::ResizeFreely ? 0 : Width();
}

// Always the layout at the set font size, even when a smaller one is shown; ShownLayout picks
// between them. Being const, it refreshes the cached members on demand.
const TextLayout& Label::Layout() const {
    if (dirty_) {
        layout_ = TextLayout::Build(text_, Color::White(), fontSize_, WrapWidth(), spacingY_, colorTags_);
        // The new layout is passed in because dirty_ is still set here: calling Layout from
        // ShrunkSize would recurse.
        shownSize_ = ShrunkSize(layout_);
        shownLayout_ = shownSize_ == fontSize_ ? TextLayout{}
                                               : TextLayout::Build(text_, Color::White(), shownSize_, WrapWidth(),
                                                                   spacingY_, colorTags_);
        dirty_ = false;
    }
    return layout_;
}

float Label::ShrunkSize(const TextLayout& full) const {
    if (overflow_ != Overflow::ShrinkContent || full.width <= 0 || full.height <= 0) return fontSize_;
    const float w = Width(), h = Height();
    // The 0.1 percent of tolerance keeps rounding from shrinking a text that fits exactly.
    auto fits = [&](const TextLayout& l) { return l.width <= w * 1.001f && l.height <= h * 1.001f; };
    if (fits(full)) return fontSize_;
    // Scaled down whole the text always fits, but a text that wrapped at the full size may take
    // fewer lines smaller: the largest size that fits is found between the two.
    float fit = fontSize_ * std::min(w / full.width, h / full.height), over = fontSize_;
    // Halving between a size that fits and one that does not: for a text of 100 by 80 at size 20
    // in a box of 100 by 40, the search starts with 10 and 20 and tries 15 first. It stops once
    // the two are within 0.05, here after 8 steps, and returns the lower one.
    for (int step = 0; step < 10 && over - fit > 0.05f; ++step) {
        const float size = (fit + over) / 2;
        if (fits(TextLayout::Build(text_, Color::White(), size, WrapWidth(), spacingY_, colorTags_)))
            fit = size;
        else
            over = size;
    }
    return fit;
}

float Label::ShownFontSize() const {
    // Called for its effect: it brings shownSize_ up to date.
    Layout();
    return shownSize_;
}

const TextLayout& Label::ShownLayout() const {
    const TextLayout& full = Layout();
    return shownSize_ == fontSize_ ? full : shownLayout_;
}

engine::Vector2 Label::PrintedSize() const {
    const TextLayout& l = Layout();
    // An empty text reports no height, though a label that resizes itself still keeps one line, as
    // Changed sets that minimum.
    return {l.width, text_.empty() ? 0 : l.height};
}

float Label::TextWidth(std::string_view text) const {
    std::string shown = colorTags_ ? StripColorTags(text) : std::string(text);
    return Fonts::Measure(shown, fontSize_);
}

std::string Label::ProcessedText() const {
    return colorTags_ ? StripColorTags(text_) : text_;
}

void Label::Changed() {
    // Has to come before PrintedSize, which would otherwise return the size of the old text.
    dirty_ = true;
    if (overflow_ != Overflow::ResizeFreely && overflow_ != Overflow::ResizeHeight) return;
    engine::Vector2 printed = PrintedSize();
    // While this is set, OnResized ignores the label's own size change; the layout just built
    // would otherwise be marked stale again.
    resizing_ = true;
    if (overflow_ == Overflow::ResizeFreely) {
        SetSize(printed.x, std::max(printed.y, Fonts::LineHeight(fontSize_)));
    } else {
        SetHeight(std::max(printed.y, Fonts::LineHeight(fontSize_)));
    }
    resizing_ = false;
}

void Label::OnResized() {
    // A size set from outside changes the wrap width and the box to shrink into, so the next query
    // lays out anew.
    if (!resizing_) dirty_ = true;
}

void Label::AppendDraw(const DrawContext& ctx) const {
    if (text_.empty()) return;
    const float size = ShownFontSize();
    DrawItem item = ctx.base;
    item.kind = DrawItem::Kind::Text;
    DrawText& t = item.text;
    t.text = text_;
    t.colorTags = colorTags_;
    t.fontSize = size * ctx.pixelsPerUnit;
    // A little slack so rounding at pixel size does not wrap a line that fits in units.
    t.maxWidth = WrapWidth() > 0 ? WrapWidth() * ctx.pixelsPerUnit * 1.02f + 1 : 0;
    t.spacingY = spacingY_ * ctx.pixelsPerUnit;
    t.align = align_;
    t.gradient = gradient_;
    t.gradientTop = gradientTop_;
    t.gradientBottom = gradientBottom_;
    if (effect_ == LabelEffect::Outline) {
        t.outline = true;
        t.outlineColor = effectColor_;
        // At least one pixel, so the outline does not vanish when the view is scaled down.
        t.outlineSize = std::max(1.0f, effectDistance_ * ctx.pixelsPerUnit);
    } else if (effect_ == LabelEffect::Shadow) {
        // Copied before the text item is moved into the list, and added ahead of it.
        DrawItem shadow = item;
        float d = std::max(1.0f, effectDistance_ * ctx.pixelsPerUnit);
        shadow.at.cx += d;
        shadow.at.cy += d;
        // Multiplying the alphas makes the shadow fade with the label: 0.5 on an item at 0.5 gives
        // 0.25.
        shadow.color = Color{effectColor_.r, effectColor_.g, effectColor_.b, effectColor_.a * item.color.a};
        // Tags are removed and the gradient is turned off so that the shadow keeps its single
        // colour.
        shadow.text.text = colorTags_ ? StripColorTags(text_) : text_;
        shadow.text.gradient = false;
        ctx.list->items.push_back(std::move(shadow));
    }
    ctx.list->items.push_back(std::move(item));
}

void Label::Read(PropReader& r) {
    // The fields are filled directly instead of through the setters, so the layout and any
    // resizing happen once, in the call to Changed after everything is read.
    Widget::Read(r);
    r.Float("fontSize", fontSize_);
    r.Enum("overflow", overflow_, kOverflowNames);
    r.Enum("alignment", align_, kAlignNames);
    r.Bool("colorTags", colorTags_);
    r.Float("spacingY", spacingY_);
    r.Enum("effect", effect_, kEffectNames);
    r.Rgba("effectColor", effectColor_);
    r.Float("effectDistance", effectDistance_);
    r.Bool("gradient", gradient_);
    r.Rgba("gradientTop", gradientTop_);
    r.Rgba("gradientBottom", gradientBottom_);
    std::string text = text_;
    r.String("text", text);
    text_ = std::move(text);
    Changed();
}

void Label::Write(nlohmann::json& j) const {
    Widget::Write(j);
    j["text"] = text_;
    j["fontSize"] = fontSize_;
    j["overflow"] = EnumName(overflow_, kOverflowNames);
    j["alignment"] = EnumName(align_, kAlignNames);
    j["colorTags"] = colorTags_;
    j["spacingY"] = spacingY_;
    j["effect"] = EnumName(effect_, kEffectNames);
    j["effectColor"] = ToJson(effectColor_);
    j["effectDistance"] = effectDistance_;
    j["gradient"] = gradient_;
    j["gradientTop"] = ToJson(gradientTop_);
    j["gradientBottom"] = ToJson(gradientBottom_);
}

}  // namespace volix::ui
