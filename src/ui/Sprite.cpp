/*
 * Turns an atlas name and a sprite name into a look, and that look into one draw item. Changing
 * either name only marks the lookup as stale; the next call that needs the atlas or the look
 * resolves both. Drawing and natural size therefore go through Look(), never through the cached
 * pointer directly.
 */
#include "ui/Sprite.h"

#include <algorithm>

namespace volix::ui {

namespace {
// Listed in the order of Flip's enumerators. Read and Write share these lists, so renaming an
// entry changes the saved format.
const std::initializer_list<std::string_view> kFlipNames = {"none", "horizontally", "vertically", "both"};
const std::initializer_list<std::string_view> kFillNames = {"horizontal", "vertical", "radial"};
}  // namespace

void Sprite::SetAtlas(const std::string& atlas) {
    if (atlas == atlasName_) return;
    atlasName_ = atlas;
    resolved_ = false;
}

void Sprite::SetSpriteName(const std::string& name) {
    if (name == spriteName_) return;
    spriteName_ = name;
    resolved_ = false;
}

void Sprite::Resolve() const {
    if (resolved_) return;
    // Set before the lookup so that a failure is remembered too: a missing atlas or picture is not
    // searched for again until a name changes.
    resolved_ = true;
    atlas_ = atlasName_.empty() ? nullptr : AtlasLibrary::Get(atlasName_);
    look_ = atlas_ ? atlas_->Find(spriteName_) : nullptr;
}

const Atlas* Sprite::GetAtlas() const {
    Resolve();
    return atlas_.get();
}

const SpriteLook* Sprite::Look() const {
    Resolve();
    return look_;
}

void Sprite::SetFillAmount(float f) {
    fillAmount_ = std::clamp(f, 0.0f, 1.0f);
}

// Without a look the current size is returned, so sizing to the picture changes nothing.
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
    // A sprite whose atlas lacks the picture shows nothing rather than a box with its name.
    if (!item.sprite.look && !spriteName_.empty()) return;
    // An item with no look gets this far only when the sprite name is empty.
    ctx.list->items.push_back(std::move(item));
}

void Sprite::Read(PropReader& r) {
    Widget::Read(r);
    r.String("atlas", atlasName_);
    r.String("sprite", spriteName_);
    // The names were written past the setters, so the cache has to be dropped by hand, and before
    // anything below asks for the look.
    resolved_ = false;
    r.Enum("flip", flip_, kFlipNames);
    // The raw value goes back through the setter to be clamped: 1.4 in the file becomes 1.
    if (r.Float("fillAmount", fillAmount_)) SetFillAmount(fillAmount_);
    r.Enum("fillDirection", fillDirection_, kFillNames);
    r.Bool("invertFill", invertFill_);
    bool natural = false;
    // "natural" is a one-time request to size the widget, not a stored property, so Write does not
    // save it.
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
