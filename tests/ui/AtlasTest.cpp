/*
 * Checks atlas pictures at two levels: the parser's rule that a picture is exactly one emoji, and
 * the shipped atlases that have to follow it usefully. The shipped ones are loaded by name through
 * AtlasLibrary, whose LastError explains a failed load.
 */
#include <gtest/gtest.h>

#include <set>

#include "ui/Atlas.h"
#include "ui/Pictures.h"

namespace volix::ui {
namespace {

const char* const kTileAtlases[] = {"Tile_21001", "Tile_21002", "Tile_21003", "Tile_21004"};

// The pictures carry their own JSON quotes, so the bare 7 reaches the parser as a number. All
// three bad forms must give the same message, with file and sprite named.
TEST(AtlasPicture, OneEmojiIsReadAndAnythingElseNamesTheSprite) {
    struct Case {
        const char* picture;
        bool ok;
    } cases[] = {
        {"\"\xF0\x9F\x90\xBC\"", true},  // panda
        {"\"AB\"", false},               // letters belong in the glyph
        {"\"\xF0\x9F\x90\xBC\xF0\x9F\x90\xBC\"", false},
        {"7", false},
    };
    for (const Case& c : cases) {
        std::string text =
            std::string(R"({"name": "T", "sprites": {"face": {"size": [10, 10], "picture": )") + c.picture +
            "}}}";
        std::string error;
        auto atlas = Atlas::Parse(text, "atlases/T.json", error);
        EXPECT_EQ(atlas != nullptr, c.ok) << c.picture;
        if (c.ok) {
            EXPECT_EQ(atlas->Find("face")->picture, "\xF0\x9F\x90\xBC");
        } else {
            EXPECT_EQ(error, "atlases/T.json: sprite \"face\": \"picture\" must be one emoji") << c.picture;
        }
    }
}

TEST(SampleAtlases, EveryTileFaceHasItsOwnPicture) {
    for (const char* name : kTileAtlases) {
        auto atlas = AtlasLibrary::Get(name);
        ASSERT_NE(atlas, nullptr) << name << ": " << AtlasLibrary::LastError();
        // Made anew for each atlas: a picture may recur in another atlas, but not within one.
        std::set<std::string> seen;
        for (int face = 0; face < 100; ++face) {
            const SpriteLook* look = atlas->Find(std::to_string(face));
            ASSERT_NE(look, nullptr) << name << " face " << face;
            EXPECT_FALSE(look->picture.empty()) << name << " face " << face;
            // insert reports false in second when the picture is already there, which is how a
            // repeat shows up.
            EXPECT_TRUE(seen.insert(look->picture).second)
                << name << " face " << face << " repeats " << look->picture;
        }
    }
}

TEST(SampleAtlases, EveryPictureIsInTheFont) {
    // Without the font no picture could be drawn, and every check below would fail for that reason
    // alone.
    if (!Pictures::Available()) GTEST_SKIP() << "no emoji font";
    const char* atlases[] = {"BoardEffect",   "Character",      "Common",         "Currency",
                             "Popup",         "Tile_21001",     "Tile_21002",     "Tile_21003",
                             "Tile_21004",    "Landmark_21001", "Landmark_21002", "Landmark_21003",
                             "Landmark_21004"};
    for (const char* name : atlases) {
        auto atlas = AtlasLibrary::Get(name);
        ASSERT_NE(atlas, nullptr) << name << ": " << AtlasLibrary::LastError();
        for (const std::string& sprite : atlas->Names()) {
            const SpriteLook* look = atlas->Find(sprite);
            // A sprite may have no picture at all; those are passed over.
            if (!look->picture.empty())
                EXPECT_NE(Pictures::Get(look->picture, 24, 24), nullptr) << name << " " << sprite;
        }
    }
}

}  // namespace
}  // namespace volix::ui
