#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "play/GameManager.h"

namespace volix {
namespace {

std::filesystem::path Assets() {
    return std::filesystem::path(VOLIX_SOURCE_DIR) / "assets";
}

nlohmann::json Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

// Every sprite the play scene's layout names, and the three the controller sets by name, must be
// in the atlas it names.
void Collect(const nlohmann::json& node, std::set<std::pair<std::string, std::string>>& out) {
    if (node.contains("sprite") && node["sprite"].is_object() && node["sprite"].contains("atlas"))
        out.insert({node["sprite"]["atlas"].get<std::string>(), node["sprite"]["sprite"].get<std::string>()});
    if (node.contains("children"))
        for (const auto& child : node["children"]) Collect(child, out);
}

TEST(PlaySprites, EveryNamedSpriteIsInItsAtlas) {
    const nlohmann::json scene = Read(Assets() / "scenes/PlayScene.json");
    ASSERT_FALSE(scene.is_discarded());
    std::set<std::pair<std::string, std::string>> used;
    for (const auto& object : scene["objects"]) Collect(object, used);
    // The weekly look is set by name on widgets that use the Common atlas in the layout.
    for (const char* name : {GameManager::WEEKLY_RANK_PROGRESS_BAR, GameManager::WEEKLY_RANK_PROGRESS_BG,
                             GameManager::WEEKLY_RANK_ICON})
        used.insert({"Common", name});
    // The item pictures and the two wallet currencies of the purchase popup.
    for (const char* name : {"4310101", "4310102", "4310103", "4310104", "4110102", "4110103"})
        used.insert({"Currency", name});
    ASSERT_GT(used.size(), 20u);
    for (const auto& [atlas, sprite] : used) {
        const nlohmann::json data = Read(Assets() / "atlases" / (atlas + ".json"));
        ASSERT_FALSE(data.is_discarded()) << atlas;
        EXPECT_TRUE(data["sprites"].contains(sprite)) << atlas << " lacks " << sprite;
    }
}

}  // namespace
}  // namespace volix
