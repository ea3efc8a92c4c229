#include "ui/Sprite.h"

#include <algorithm>

namespace volix::ui {

namespace {
const std::initializer_list<std::string_view> kFlipNames = {"none", "horizontally", "vertically", "both"};
const std::initializer_list<std::string_view> kFillNames = {"horizontal", "vertical", "radial"};
}  // namespace

void Sprite::SetAtlas(const std::string& atlas) {
    atlasName_ = atlas;
}

const Atlas* Sprite::GetAtlas() const {
    return atlasName_.empty() ? nullptr : AtlasLibrary::Get(atlasName_);
}

const SpriteLook* Sprite::Look() const {
    const Atlas* atlas = GetAtlas();
    return atlas ? atlas->Find(spriteName_) : nullptr;
}

void Sprite::SetFillAmount(float f) {
    fillAmount_ = std::clamp(f, 0.0f, 1.0f);
}

engine::Vector2 Sprite::NaturalSize() const {
    if (const SpriteLook* look = Look()) return {float(look->width), float(look->height)};
    return Size();
}

void Sprite::AppendDraw(const DrawContext& ctx) const {
    DrawItem item = ctx.base;
    item.kind = DrawItem::Kind::Sprite;
    item.sprite.look = Look();
    item.sprite.fill = fillDirection_;
    item.sprite.fillAmount = fillAmount_;
    item.sprite.invertFill = invertFill_;
    item.sprite.flipX = flip_ == Flip::Horizontally || flip_ == Flip::Both;
    item.sprite.flipY = flip_ == Flip::Vertically || flip_ == Flip::Both;
    // A sprite whose atlas lacks the picture still shows where it is, as a plain box.
    if (!item.sprite.look && !spriteName_.empty()) {
        item.kind = DrawItem::Kind::Box;
        item.color = item.color * Color{0.6f, 0.6f, 0.6f, 0.6f};
        item.caption = spriteName_;
    }
    ctx.list->items.push_back(std::move(item));
}

void Sprite::Read(PropReader& r) {
    Widget::Read(r);
    r.String("atlas", atlasName_);
    r.String("sprite", spriteName_);
    r.Enum("flip", flip_, kFlipNames);
    if (r.Float("fillAmount", fillAmount_)) SetFillAmount(fillAmount_);
    r.Enum("fillDirection", fillDirection_, kFillNames);
    r.Bool("invertFill", invertFill_);
    bool natural = false;
    if (r.Bool("natural", natural) && natural) MakePixelPerfect();
}

void Sprite::Write(nlohmann::json& j) const {
    Widget::Write(j);
    j["atlas"] = atlasName_;
    j["sprite"] = spriteName_;
    j["flip"] = EnumName(flip_, kFlipNames);
    j["fillAmount"] = fillAmount_;
    j["fillDirection"] = EnumName(fillDirection_, kFillNames);
    j["invertFill"] = invertFill_;
}

}  // namespace volix::ui
