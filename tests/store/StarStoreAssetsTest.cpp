/*
 * Checks the stores' templates, atlases and data tables against one another, reading the JSON
 * straight from the source tree with no engine running. One test walks each popup template and
 * looks up its sprites in the atlases, along with the frame and grade names set from code. The
 * other joins the star store's product rows to currency, character and picture data, so a product
 * that could not be drawn or granted fails here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "store/ItemBuyPopupCtr.h"
#include "store/StarStorePurchase.h"

namespace volix {
namespace {

// Parsing runs with exceptions off, so a missing or malformed file gives a discarded value, for
// which is_object() is false.
nlohmann::json Read(const std::string& path) {
    std::ifstream in(std::filesystem::path(VOLIX_SOURCE_DIR) / path);
    return nlohmann::json::parse(in, nullptr, false);
}

// An unreadable atlas gives an empty set, so it surfaces as missing sprites in the caller's check.
std::set<std::string> Sprites(const std::string& atlas) {
    std::set<std::string> names;
    const nlohmann::json doc = Read("assets/atlases/" + atlas + ".json");
    if (doc.is_object() && doc.contains("sprites"))
        for (const auto& [name, look] : doc["sprites"].items()) names.insert(name);
    return names;
}

// Every sprite a template names is in its atlas; returns the atlas of each path.
void CheckSprites(const nlohmann::json& node, const std::string& path,
                  std::map<std::string, std::string>& atlases) {
    // The root's path is empty and it hands "." to its children, which gives keys such as
    // "./Background/InnerBackground". Siblings of the same name share a key, and the last one
    // walked wins.
    const std::string here = path.empty() ? std::string() : path + "/" + node.value("name", "?");
    if (node.contains("sprite")) {
        const std::string atlas = node["sprite"].value("atlas", "");
        const std::string sprite = node["sprite"].value("sprite", "");
        // Recorded before the lookup, so a sprite with no atlas or sprite name still gets an entry
        // although nothing is checked for it.
        atlases[here] = atlas;
        if (!atlas.empty() && !sprite.empty())
            EXPECT_TRUE(Sprites(atlas).count(sprite))
                << here << ": " << atlas << "/" << sprite << " is missing";
    }
    if (node.contains("children"))
        for (const auto& child : node["children"]) CheckSprites(child, here.empty() ? "." : here, atlases);
}

TEST(StarStoreAssets, TemplatesNameOnlySpritesTheirAtlasesHold) {
    for (const char* name :
         {"PF_SpecialStore", "PF_StarCharacter", "PF_StarItem", "PF_BuyStarStorePopup", "PF_VpointStore",
          "PF_VpointItem", "PF_BuyVpointStorePopup", "PF_BuyFailedPopup", "PF_ItemBuyPopup"}) {
        SCOPED_TRACE(name);
        const nlohmann::json doc = Read(std::string("assets/prefabs/") + name + ".json");
        ASSERT_TRUE(doc.is_object());
        std::map<std::string, std::string> atlases;
        CheckSprites(doc, "", atlases);
        // An empty map would mean the walk met no sprite, and the check above would have passed
        // without testing anything.
        EXPECT_FALSE(atlases.empty());
    }
    // The names the code puts on the templates' sprites.
    const std::map<std::string, std::string> failed = [] {
        std::map<std::string, std::string> a;
        CheckSprites(Read("assets/prefabs/PF_BuyFailedPopup.json"), "", a);
        return a;
    }();
    // The three frames must share the one atlas the template gives this sprite. at() throws if the
    // template no longer has a sprite at that path.
    for (const char* frame : {"result_popup", "star_shop_popup", "vpoint_shop_popup"})
        EXPECT_TRUE(Sprites(failed.at("./Background")).count(frame)) << frame;
    for (const char* frame : {"get_panel", "star_shop_popup2", "vpoint_shop_popup2"})
        EXPECT_TRUE(Sprites(failed.at("./Background/InnerBackground")).count(frame)) << frame;
    for (int grade = 1; grade <= 5; ++grade) {
        EXPECT_TRUE(Sprites("Popup").count("piece_" + std::to_string(grade)));
        EXPECT_TRUE(Sprites("Popup").count(std::to_string(grade)));
    }
}

TEST(StarStoreAssets, EveryStarStoreProductHasAPictureAndAGrantWeKnow) {
    std::map<int, nlohmann::json> currencies;
    for (const auto& row : Read("content/data/r_currency.json"))
        currencies[row["currency_id"].get<int>()] = row;
    std::set<int> pieces;
    for (const auto& row : Read("content/data/r_character_norm.json"))
        pieces.insert(row["piece_id"].get<int>());
    const std::set<std::string> pictures = Sprites("Currency");
    int items = 0, pieceRows = 0;
    for (const auto& row : Read("content/data/r_item_currency.json")) {
        if (row["store_id"].get<int>() != kStarStoreId) continue;
        const int id = row["currency_id"].get<int>();
        const int category = row["item_category"].get<int>();
        SCOPED_TRACE(id);
        // Must stop the test: operator[] below would insert a null row for an unknown id, and
        // get<int>() would then throw.
        ASSERT_TRUE(currencies.count(id)) << "no currency row";
        const int target = currencies[id]["target_currency_id"].get<int>();
        // The picture goes by the product's own id, the grant by the target id of its currency
        // row.
        if (category == kStarItemCategory) {
            ++items;
            EXPECT_TRUE(pictures.count(std::to_string(id))) << "no picture";
            EXPECT_NE(StarItemColumnOf(target), nullptr) << "grants " << target << ", no column of the six";
            EXPECT_EQ(row["currency_name"], currencies[id]["currency_name"]);
        } else if (category == kStarPieceCategory) {
            ++pieceRows;
            EXPECT_TRUE(pieces.count(target)) << "no character has the piece " << target;
        }
    }
    // Exact counts keep the loop from passing when the table holds no matching rows.
    EXPECT_EQ(items, 4);
    EXPECT_EQ(pieceRows, 4);
    for (const auto& row : Read("content/data/r_playitem.json")) {
        const int id = row["item_id"].get<int>();
        if (ReadyItemColumnOf(id) != nullptr) EXPECT_TRUE(pictures.count(std::to_string(id))) << id;
    }
}

}  // namespace
}  // namespace volix
