#pragma once

#include <string>

#include "ui/Atlas.h"
#include "ui/Widget.h"

namespace volix::ui {

enum class Flip { None, Horizontally, Vertically, Both };

// A picture from an atlas, tinted by the widget color, optionally flipped or partly filled.
class Sprite : public Widget {
public:
    std::string_view Kind() const override { return "sprite"; }
    void Read(PropReader& r) override;
    void Write(nlohmann::json& j) const override;

    const std::string& AtlasName() const { return atlasName_; }
    void SetAtlas(const std::string& atlas);
    void SetAtlas(const Atlas* atlas) { SetAtlas(atlas ? atlas->Name() : std::string()); }
    const Atlas* GetAtlas() const;
    const std::string& SpriteName() const { return spriteName_; }
    void SetSpriteName(const std::string& name);
    // The look of the current sprite, or none when the atlas lacks it.
    const SpriteLook* Look() const;

    Flip GetFlip() const { return flip_; }
    void SetFlip(Flip f) { flip_ = f; }
    float FillAmount() const { return fillAmount_; }
    void SetFillAmount(float f);
    FillDirection GetFillDirection() const { return fillDirection_; }
    void SetFillDirection(FillDirection d) { fillDirection_ = d; }
    bool InvertFill() const { return invertFill_; }
    void SetInvertFill(bool inv) { invertFill_ = inv; }

    engine::Vector2 NaturalSize() const override;
    void AppendDraw(const DrawContext& ctx) const override;

private:
    void Resolve() const;

    std::string atlasName_;
    std::string spriteName_;
    // Looked up once per change of atlas or sprite; the atlas is kept alive while in use.
    mutable bool resolved_ = false;
    mutable std::shared_ptr<const Atlas> atlas_;
    mutable const SpriteLook* look_ = nullptr;
    Flip flip_ = Flip::None;
    float fillAmount_ = 1;
    FillDirection fillDirection_ = FillDirection::Horizontal;
    bool invertFill_ = false;
};

}  // namespace volix::ui
