#pragma once

#include <memory>
#include <string>

#include "ui/Atlas.h"
#include "ui/Widget.h"

namespace volix::ui {

// A whole picture loaded by resource path, "<folder>/<name>": the picture <name> of the atlas
// <folder> (our stand-in for a loose texture file). A path that does not resolve leaves the widget
// without a texture: it draws nothing and keeps its size.
class Texture : public Widget {
public:
    std::string_view Kind() const override { return "texture"; }
    void Read(PropReader& r) override;
    void Write(nlohmann::json& j) const override;

    const std::string& MainTexture() const { return path_; }
    // Empty clears the texture.
    void SetMainTexture(const std::string& path);
    bool HasTexture() const { return Look() != nullptr; }
    const SpriteLook* Look() const;

    bool FlipX() const { return flipX_; }
    void SetFlipX(bool on) { flipX_ = on; }

    engine::Vector2 NaturalSize() const override;
    void AppendDraw(const DrawContext& ctx) const override;

private:
    void Resolve() const;

    std::string path_;
    bool flipX_ = false;
    mutable bool resolved_ = false;
    mutable std::shared_ptr<const Atlas> atlas_;
    mutable const SpriteLook* look_ = nullptr;
};

}  // namespace volix::ui
