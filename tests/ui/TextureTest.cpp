/*
 * Checks how a Texture turns a folder and name path into a picture and takes on that picture's
 * size. The path is set directly or through a parsed prefab node, and the tests then read back
 * whether a texture is held and what size the widget has.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "ui/Prefab.h"
#include "ui/Texture.h"

namespace volix::ui {
namespace {

class TextureTest : public UiTest {};

TEST_F(TextureTest, LoadsAPictureByFolderAndNameAtItsNativeSize) {
    Texture& texture = Child(*root, "BG").Add<Texture>();
    texture.SetMainTexture("Dialogue/5100001");
    ASSERT_TRUE(texture.HasTexture());
    texture.MakePixelPerfect();
    EXPECT_EQ(texture.Size(), (engine::Vector2{540, 960}));
}

TEST_F(TextureTest, APathThatDoesNotResolveLeavesNoTextureAndTheSize) {
    Texture& texture = Child(*root, "BG").Add<Texture>();
    texture.SetSize(30, 40);
    // One widget takes each bad path in turn, so a failed load must also leave nothing behind for
    // the next. With no picture to measure, MakePixelPerfect has to keep 30 by 40.
    for (const char* path : {"Dialogue/0", "NoSuchAtlas/1", "Dialogue", "Dialogue/", ""}) {
        texture.SetMainTexture(path);
        EXPECT_FALSE(texture.HasTexture()) << path;
        texture.MakePixelPerfect();
        EXPECT_EQ(texture.Size(), (engine::Vector2{30, 40})) << path;
    }
}

TEST_F(TextureTest, APrefabNodeCarriesItsTexture) {
    std::string error;
    auto prefab =
        Prefab::Parse(R"({"name": "P", "texture": {"texture": "Dialogue/5100002", "natural": true}})",
                      "prefabs/P.json", error);
    ASSERT_TRUE(prefab) << error;
    engine::GameObject& made = Instantiate(*prefab, root);
    Texture* texture = made.Get<Texture>();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->MainTexture(), "Dialogue/5100002");
    EXPECT_EQ(texture->Size(), (engine::Vector2{540, 960}));
}

}  // namespace
}  // namespace volix::ui
