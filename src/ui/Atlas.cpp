/*
 * Turns atlas JSON files into tables of sprite looks and keeps the parsed results by atlas name.
 * AtlasLibrary::Get loads the text on each call and parses it only when it is a different text
 * object from the one cached. Atlas::Parse accepts a file as a whole or not at all: one bad sprite
 * rejects the atlas. Failures are cached too, as null atlases, which keeps a sprite that asks
 * every frame from filling the log. The cache is shared and has no lock, so calls must not overlap
 * between threads.
 */
#include "ui/Atlas.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "ui/Assets.h"
#include "ui/Pictures.h"

namespace volix::ui {

namespace {

using nlohmann::json;

// A missing key counts as success and leaves the default in out; only a present but unusable value
// fails. The reason is written only on failure. ReadNumber follows the same rule.
bool ReadColor(const json& j, const char* key, Color& out, std::string& why) {
    if (!j.contains(key)) return true;
    const json& v = j.at(key);
    if (!v.is_string()) {
        why = std::string("\"") + key + "\" must be a color text like \"#rrggbb\"";
        return false;
    }
    auto c = ParseHexColor(v.get<std::string>());
    if (!c) {
        why = std::string("\"") + key + "\" is not a color: " + v.get<std::string>();
        return false;
    }
    out = *c;
    return true;
}

bool ReadNumber(const json& j, const char* key, float& out, std::string& why) {
    if (!j.contains(key)) return true;
    if (!j.at(key).is_number()) {
        why = std::string("\"") + key + "\" must be a number";
        return false;
    }
    out = j.at(key).get<float>();
    return true;
}

// Fills the look in place, so after a failure it may be half set and must be thrown away, as Parse
// does. Size is the one required field.
bool ReadSprite(const std::string& name, const json& j, SpriteLook& s, std::string& why) {
    if (!j.is_object()) {
        why = "must be an object";
        return false;
    }
    s.name = name;
    const json* size = j.contains("size") ? &j.at("size") : nullptr;
    if (!size || !size->is_array() || size->size() != 2 || !(*size)[0].is_number() ||
        !(*size)[1].is_number()) {
        why = "\"size\" must be [width, height]";
        return false;
    }
    // Fractions are cut off before the range check: 64.9 becomes 64, while 0.5 becomes 0 and is
    // refused.
    s.width = (*size)[0].get<int>();
    s.height = (*size)[1].get<int>();
    if (s.width <= 0 || s.height <= 0) {
        why = "\"size\" must be positive";
        return false;
    }
    if (j.contains("glyph")) {
        if (!j.at("glyph").is_string()) {
            why = "\"glyph\" must be a text";
            return false;
        }
        s.glyph = j.at("glyph").get<std::string>();
    }
    if (j.contains("picture")) {
        if (!j.at("picture").is_string() || PictureCodePoint(j.at("picture").get<std::string>()) == 0) {
            why = "\"picture\" must be one emoji";
            return false;
        }
        s.picture = j.at("picture").get<std::string>();
    }
    // The chain stops at the first bad field, so the reason names that field and is not
    // overwritten by a later one.
    return ReadColor(j, "fill", s.fill, why) && ReadColor(j, "border", s.border, why) &&
           ReadColor(j, "glyphColor", s.glyphColor, why) &&
           ReadNumber(j, "borderWidth", s.borderWidth, why) && ReadNumber(j, "radius", s.radius, why) &&
           ReadNumber(j, "glyphSize", s.glyphSize, why) && ReadNumber(j, "pictureAlpha", s.pictureAlpha, why);
}

}  // namespace

// The pointer leads into this atlas's own table, so the caller must keep the atlas alive while
// using it.
const SpriteLook* Atlas::Find(std::string_view sprite) const {
    auto it = sprites_.find(sprite);
    return it == sprites_.end() ? nullptr : &it->second;
}

std::vector<std::string> Atlas::Names() const {
    std::vector<std::string> names;
    names.reserve(sprites_.size());
    for (const auto& [name, look] : sprites_) names.push_back(name);
    return names;
}

std::unique_ptr<Atlas> Atlas::Parse(std::string_view text, const std::string& file, std::string& error) {
    // With exceptions switched off, malformed text gives a discarded value instead of a throw,
    // which the next check turns into an error message.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = file + ": not a JSON object";
        return nullptr;
    }
    auto atlas = std::make_unique<Atlas>();
    if (!doc.contains("name") || !doc.at("name").is_string()) {
        error = file + ": \"name\" must be a text";
        return nullptr;
    }
    atlas->name_ = doc.at("name").get<std::string>();
    if (!doc.contains("sprites") || !doc.at("sprites").is_object()) {
        error = file + ": \"sprites\" must be an object";
        return nullptr;
    }
    for (const auto& [name, value] : doc.at("sprites").items()) {
        SpriteLook look;
        std::string why;
        if (!ReadSprite(name, value, look, why)) {
            error = file + ": sprite \"" + name + "\": " + why;
            return nullptr;
        }
        atlas->sprites_.emplace(name, std::move(look));
    }
    return atlas;
}

namespace {
// Parsed atlases, kept with the text they came from: a new engine (or another assets folder)
// hands out new texts, and those are parsed afresh.
struct Library {
    struct Entry {
        // Holding the text keeps its address in use, so a newly loaded text can never have the
        // same pointer and pass for this one.
        std::shared_ptr<const std::string> text;
        std::shared_ptr<const Atlas> atlas;
    };
    std::map<std::string, Entry, std::less<>> loaded;
    std::string lastError;
};
Library& TheLibrary() {
    static Library lib;
    return lib;
}
}  // namespace

std::shared_ptr<const Atlas> AtlasLibrary::Get(std::string_view name) {
    Library& lib = TheLibrary();
    std::string file = "atlases/" + std::string(name) + ".json";
    std::string error;
    std::shared_ptr<const std::string> text = LoadAssetText(file, error);
    auto it = lib.loaded.find(name);
    // Compares pointers, not contents. For a file that failed to parse, this returns the cached
    // null without parsing or logging again.
    if (text && it != lib.loaded.end() && it->second.text == text) return it->second.atlas;
    std::shared_ptr<const Atlas> atlas = text ? Atlas::Parse(*text, file, error) : nullptr;
    // A missing file comes here on every call, as its text is null. The first call finds no entry
    // and logs; the next finds an entry whose text is also null and stays quiet.
    if (!atlas) {
        // Reported once per file and text, not every frame a sprite asks for it.
        if (it == lib.loaded.end() || it->second.text != text) engine::LogError("ui: " + error);
        lib.lastError = error;
        lib.loaded[std::string(name)] = {text, nullptr};
        return nullptr;
    }
    lib.loaded[std::string(name)] = {text, atlas};
    return atlas;
}

const std::string& AtlasLibrary::LastError() {
    return TheLibrary().lastError;
}

// Atlases that callers still hold stay valid through their shared pointers. The last error is
// kept, and a file that still fails is logged again on its next request.
void AtlasLibrary::Clear() {
    TheLibrary().loaded.clear();
}

}  // namespace volix::ui
