/*
 * Checks store art offline: reads prefab, table and atlas JSON straight from the source tree and
 * compares sprite names, with no engine or scene running. One test walks the prefab trees, the
 * other goes through table rows and turns ids into sprite names. Both gather every miss in a list
 * and assert once at the end, so a single run reports all the gaps.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace volix {
namespace {

using nlohmann::json;

const std::filesystem::path kSource = VOLIX_SOURCE_DIR;

// A file that won't open records a failure without stopping the test and yields null, which
// callers treat as having no entries.
json Load(const std::filesystem::path& file) {
    std::ifstream in(file);
    EXPECT_TRUE(in) << file;
    return in ? json::parse(in) : json();
}

std::set<std::string> Sprites(const std::string& atlas) {
    std::set<std::string> names;
    const json doc = Load(kSource / "assets/atlases" / (atlas + ".json"));
    // The document is const here, so indexing an absent key would be undefined; hence the check
    // first.
    if (doc.contains("sprites"))
        for (const auto& [name, _] : doc["sprites"].items()) names.insert(name);
    return names;
}

json Rows(const char* table) {
    json doc = Load(kSource / "content/data" / (std::string(table) + ".json"));
    // Accepts a bare array or an object holding the rows under the table's own name.
    return doc.is_array() ? doc : doc[table];
}

// Depth-first; `where` grows by one node name per level, so a miss under root A, child B reads
// "PF_Store/A/B: atlas/sprite".
void CheckTree(const json& node, const std::string& where, std::vector<std::string>& missing) {
    if (node.contains("sprite")) {
        const std::string atlas = node["sprite"].value("atlas", "");
        const std::string sprite = node["sprite"].value("sprite", "");
        if (!Sprites(atlas).count(sprite))
            missing.push_back(where + "/" + node.value("name", "") + ": " + atlas + "/" + sprite);
    }
    if (node.contains("children"))
        for (const json& child : node["children"])
            CheckTree(child, where + "/" + node.value("name", ""), missing);
}

// Every sprite the store's layouts name is in its atlas.
TEST(StoreArt, TheLayoutsNameOnlySpritesTheirAtlasesHave) {
    std::vector<std::string> missing;
    for (const char* prefab : {"PF_Store", "PF_Currency", "PF_Package", "PF_BuyStorePopup"})
        CheckTree(Load(kSource / "assets/prefabs" / (std::string(prefab) + ".json")), prefab, missing);
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

// Every picture the store's rows take by id (products, prices, package items) is in the currency
// atlas, and the row backgrounds in the store's.
TEST(StoreArt, EveryProductPriceAndPackageItemHasAPicture) {
    const std::set<std::string> currency = Sprites("Currency");
    const std::set<std::string> store = Sprites("Store");
    std::vector<std::string> missing;
    const auto need = [&](const std::set<std::string>& atlas, const std::string& name) {
        if (!atlas.count(name)) missing.push_back(name);
    };
    for (const json& row : Rows("r_item_currency")) {
        const int storeId = row.value("store_id", 0);
        // Both bounds are included, so rows from 4210005 to 4210007 are checked.
        if (storeId < 4210005 || storeId > 4210007) continue;
        need(currency, std::to_string(row.value("currency_id", 0)));
        need(currency, std::to_string(row.value("buy_currency", 0)));
    }
    for (const json& row : Rows("r_package_item")) {
        need(currency, std::to_string(row.value("buy_currency", 0)));
        for (int k = 1; k <= 5; ++k) {
            int id = row.value("item" + std::to_string(k) + "_id", 0);
            // 0, also the default for an absent key, marks an empty slot.
            if (id == 0) continue;
            // Two ids are looked up under another id's picture: 4110102 needs sprite "4110114".
            if (id == 4110102) id = 4110114;
            if (id == 4110103) id = 4110122;
            need(currency, std::to_string(id));
        }
    }
    for (const char* name : {"shop_item_list", "shop_item_list2", "star_panel", "star_panel2"})
        need(store, name);
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

}  // namespace
}  // namespace volix
