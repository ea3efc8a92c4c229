/*
 * Turns a stored resource path into an atlas picture and queues that picture as a sprite. The
 * lookup waits until drawing, sizing or a presence check asks for it, and changing the path only
 * marks the cached result as stale.
 */
#include "ui/Texture.h"

namespace volix::ui {

void Texture::SetMainTexture(const std::string& path) {
    if (path == path_) return;
    path_ = path;
    resolved_ = false;
}

void Texture::Resolve() const {
    if (resolved_) return;
    // Set before the lookup, so a path that fails is remembered too and is not looked up again
    // until a new one is set.
    resolved_ = true;
    atlas_.reset();
    look_ = nullptr;
    // The last slash splits folder from name: "a/b/c" asks the atlas "a/b" for "c".
    const size_t slash = path_.rfind('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == path_.size()) return;
    atlas_ = AtlasLibrary::Get(std::string_view(path_).substr(0, slash));
    look_ = atlas_ ? atlas_->Find(std::string_view(path_).substr(slash + 1)) : nullptr;
}

const SpriteLook* Texture::Look() const {
    Resolve();
    return look_;
}

engine::Vector2 Texture::NaturalSize() const {
    if (const SpriteLook* look = Look()) return {float(look->width), float(look->height)};
    return Size();
}

void Texture::AppendDraw(const DrawContext& ctx) const {
    const SpriteLook* look = Look();
    if (look == nullptr) return;
    DrawItem item = ctx.base;
    item.kind = DrawItem::Kind::Sprite;
    item.sprite.look = look;
    item.sprite.flipX = flipX_;
    ctx.list->items.push_back(std::move(item));
}

void Texture::Read(PropReader& r) {
    Widget::Read(r);
    r.String("texture", path_);
    resolved_ = false;
    r.Bool("flipX", flipX_);
    bool natural = false;
    if (r.Bool("natural", natural) && natural) MakePixelPerfect();
}

void Texture::Write(nlohmann::json& j) const {
    Widget::Write(j);
    j["texture"] = path_;
    j["flipX"] = flipX_;
}

}  // namespace volix::ui
