/*
 * Checks that the sprites named by the character prefabs and by the screens' code exist in the
 * atlas files. It reads the JSON assets straight from the source tree, without an engine or a
 * board.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "characters/ProductionRules.h"

namespace volix {
namespace {

nlohmann::json ReadAsset(const std::string& path) {
    std::ifstream in(std::filesystem::path(VOLIX_SOURCE_DIR) / "assets" / path);
    // Exceptions are off, so a missing or malformed file gives a discarded value that fails
    // is_object.
    return nlohmann::json::parse(in, nullptr, false);
}

// An unreadable atlas gives an empty set, so its sprites are reported as missing.
std::set<std::string> Sprites(const std::string& atlas) {
    std::set<std::string> names;
    const nlohmann::json doc = ReadAsset("atlases/" + atlas + ".json");
    if (doc.is_object() && doc.contains("sprites"))
        for (const auto& [name, look] : doc["sprites"].items()) names.insert(name);
    return names;
}

// Walks the node and its children, building a path such as /A/B for the failure message and adding
// to the one shared count.
void CheckNode(const nlohmann::json& node, const std::string& path, int& checked) {
    const std::string here = path + "/" + node.value("name", "?");
    for (const char* kind : {"sprite", "skeleton"}) {
        if (!node.contains(kind)) continue;
        const auto& widget = node[kind];
        const std::string atlas = widget.value("atlas", "");
        const std::string sprite = widget.value("sprite", "");
        // A widget that leaves either name empty has nothing to look up and isn't counted.
        if (atlas.empty() || sprite.empty()) continue;
        EXPECT_TRUE(Sprites(atlas).count(sprite)) << here << ": " << atlas << "/" << sprite;
        ++checked;
    }
    if (node.contains("children"))
        for (const auto& child : node["children"]) CheckNode(child, here, checked);
}

TEST(CharacterAssets, EveryTemplateSpriteIsInItsAtlas) {
    for (const char* prefab : {"CharacterInfo", "RewardCharacterInfo", "ProduceTimer", "PF_StarLevelUpPopup",
                               "PF_CharacterInfoItem", "PF_EquipCharacterBonus", "PF_ProduceTimerItem",
                               "PF_CharacterOptionCutIn"}) {
        SCOPED_TRACE(prefab);
        const nlohmann::json doc = ReadAsset(std::string("prefabs/") + prefab + ".json");
        ASSERT_TRUE(doc.is_object());
        int checked = 0;
        CheckNode(doc, "", checked);
        // Guards against a template in which no sprite was found to check, which would otherwise
        // pass.
        EXPECT_GT(checked, 0);
    }
}

TEST(CharacterAssets, SpritesTheScreensNameInCodeExist) {
    const std::set<std::string> screen = Sprites("CharacterScreen");
    for (int grade = 1; grade <= 5; ++grade)
        EXPECT_TRUE(screen.count("character_frame_" + std::to_string(grade)));
    for (const char* name : {"character_frame_slot", "collection_box_non"})
        EXPECT_TRUE(screen.count(name)) << name;
    // The names come from the game's own function, so the test follows any change to them.
    for (int kind = 301; kind <= 310; ++kind)
        EXPECT_TRUE(screen.count(ProductionRules::IconName(kind))) << kind;
    const std::set<std::string> popup = Sprites("Popup");
    for (const char* name : {"bonus_icon", "play_icon", "1", "2", "3", "4", "5"})
        EXPECT_TRUE(popup.count(name)) << name;
    EXPECT_TRUE(Sprites("Character").count("0")) << "the picture of a character not owned";
}

}  // namespace
}  // namespace volix
