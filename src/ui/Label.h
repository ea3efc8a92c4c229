#pragma once

#include <string>

#include "ui/TextLayout.h"
#include "ui/Widget.h"

namespace volix::ui {

enum class Overflow { ResizeFreely, ResizeHeight, ShrinkContent, ClampContent };
enum class LabelEffect { None, Outline, Shadow };

// UTF-8 text with "[rrggbb]…[-]" color tags, an outline or shadow, and a vertical gradient.
class Label : public Widget {
public:
    std::string_view Kind() const override { return "label"; }
    void Read(PropReader& r) override;
    void Write(nlohmann::json& j) const override;

    const std::string& Text() const { return text_; }
    void SetText(std::string text);
    float FontSize() const { return fontSize_; }
    void SetFontSize(float size);
    Overflow GetOverflow() const { return overflow_; }
    void SetOverflow(Overflow o);
    TextAlign Alignment() const { return align_; }
    void SetAlignment(TextAlign a) { align_ = a; }
    bool SupportEncoding() const { return colorTags_; }
    void SetSupportEncoding(bool on);
    float SpacingY() const { return spacingY_; }
    void SetSpacingY(float s);

    LabelEffect Effect() const { return effect_; }
    void SetEffect(LabelEffect e) { effect_ = e; }
    const Color& EffectColor() const { return effectColor_; }
    void SetEffectColor(const Color& c) { effectColor_ = c; }
    float EffectDistance() const { return effectDistance_; }
    void SetEffectDistance(float d) { effectDistance_ = d; }
    // Shorthands for the outline the screens set.
    void SetOutline(const Color& c, float distance = 2);
    const Color& OutlineColor() const { return effectColor_; }

    bool Gradient() const { return gradient_; }
    void SetGradient(bool on, const Color& top = Color::White(), const Color& bottom = Color::White());
    const Color& GradientTop() const { return gradientTop_; }
    const Color& GradientBottom() const { return gradientBottom_; }

    // The printed text's size in units (after wrapping), and the width of any text in this style.
    engine::Vector2 PrintedSize() const;
    float TextWidth(std::string_view text) const;
    // The text as shown, without its color tags.
    std::string ProcessedText() const;
    const TextLayout& Layout() const;
    // The size the text is drawn at: the font size, or less where a shrinking label needs it.
    float ShownFontSize() const;
    // The text laid out at that size, as it is drawn.
    const TextLayout& ShownLayout() const;

    engine::Vector2 NaturalSize() const override { return PrintedSize(); }
    void AppendDraw(const DrawContext& ctx) const override;

protected:
    void OnResized() override;

private:
    void Changed();
    float WrapWidth() const;
    float ShrunkSize(const TextLayout& full) const;

    std::string text_;
    float fontSize_ = 40;
    Overflow overflow_ = Overflow::ResizeFreely;
    TextAlign align_ = TextAlign::Center;
    bool colorTags_ = true;
    float spacingY_ = 0;
    LabelEffect effect_ = LabelEffect::None;
    Color effectColor_ = Color::Black();
    float effectDistance_ = 2;
    bool gradient_ = false;
    Color gradientTop_ = Color::White(), gradientBottom_ = Color::Bytes(180, 180, 180);

    mutable bool dirty_ = true;
    mutable TextLayout layout_;
    mutable float shownSize_ = 40;
    mutable TextLayout shownLayout_;
    bool resizing_ = false;
};

}  // namespace volix::ui
