#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Color.h"

namespace volix::ui {

// How a placeholder sprite looks: a rounded box with a border, an optional colour picture (one emoji)
// and an optional glyph or short text. With both, the picture takes the upper part of the box.
struct SpriteLook {
    std::string name;
    int width = 0;
    int height = 0;
    Color fill = Color::White();
    Color border = Color::Clear();
    float borderWidth = 0;
    float radius = 0;
    std::string glyph;
    Color glyphColor = Color::Black();
    float glyphSize = 0;  // 0: sized to the box
    std::string picture;  // UTF-8
    float pictureAlpha = 1;
};

// A named set of sprites, read from "atlases/<name>.json".
class Atlas {
public:
    const std::string& Name() const { return name_; }
    const SpriteLook* Find(std::string_view sprite) const;
    // Sprite names in ascending text order.
    std::vector<std::string> Names() const;

    // Reads an atlas document; on failure returns none and puts the reason (naming the file and
    // the sprite) in `error`.
    static std::unique_ptr<Atlas> Parse(std::string_view text, const std::string& file, std::string& error);

private:
    std::string name_;
    std::map<std::string, SpriteLook, std::less<>> sprites_;
};

// The atlases under the assets folder, each read once.
class AtlasLibrary {
public:
    // Reads "atlases/<name>.json" through the engine's resources; none (and one log line) if
    // missing or malformed.
    static std::shared_ptr<const Atlas> Get(std::string_view name);
    static const std::string& LastError();
    static void Clear();
};

}  // namespace volix::ui
