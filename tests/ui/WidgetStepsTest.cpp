/*
 * Checks the helpers that reach a widget through a root object and a child path, then set its
 * text, sprite, color, alpha or tap handler. They are meant for templates that may lack parts, so
 * the tests cover absent targets as well as normal updates. The fixture builds a row with a label,
 * a sprite and a child that has no widget.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "ui/UiFixture.h"
#include "ui/WidgetSteps.h"

namespace volix::ui {
namespace {

using engine::GameObject;
namespace S = WidgetSteps;

class WidgetStepsTest : public UiTest {
protected:
    WidgetStepsTest() {
        row = &Child(*root, "Row");
        label = &Child(*row, "Name").Add<Label>();
        sprite = &Child(*row, "Icon").Add<Sprite>();
        sprite->SetAtlas("Character");
        Child(*row, "Bare");
    }

    GameObject* row = nullptr;
    Label* label = nullptr;
    Sprite* sprite = nullptr;
};

// A screen's template may lack a child or its widget: every step then leaves everything as it was.
TEST_F(WidgetStepsTest, MissingObjectsAndWidgetsAreLeftAlone) {
    // The paths fail in different ways: no such child, a child without a widget, and a missing
    // child below one that exists.
    for (const char* path : {"Missing", "Bare", "Name/Missing"}) {
        SCOPED_TRACE(path);
        S::SetText(row, path, "x");
        S::SetAlpha(row, path, 0.2f);
        S::SetColor(row, path, Color::Bytes(1, 2, 3, 255));
        EXPECT_EQ(S::SetSprite(row, path, "Other", "x"), nullptr);
        EXPECT_EQ(S::TextOf(row, path), "");
    }
    S::SetActive(row, "Missing", false);
    S::SetText(nullptr, "Name", "x");
    S::SetCollider(nullptr, false);
    S::BindClick(nullptr, [](GameObject&) {});
    EXPECT_EQ(S::At(nullptr, ""), nullptr);
    EXPECT_EQ(label->Text(), "");
    EXPECT_EQ(sprite->AtlasName(), "Character");
}

TEST_F(WidgetStepsTest, AnEmptyPathIsTheRootAndAnEmptyAtlasKeepsTheSpritesAtlas) {
    EXPECT_EQ(S::At(row, ""), row);
    // The text is written through the label's own object and read back through the row, so both
    // routes must reach the same widget.
    S::SetText(&label->GetGameObject(), "", "Seoul");
    EXPECT_EQ(S::TextOf(row, "Name"), "Seoul");
    EXPECT_EQ(S::SetSprite(row, "Icon", "", "1111001"), sprite);
    EXPECT_EQ(sprite->AtlasName(), "Character");
    EXPECT_EQ(sprite->SpriteName(), "1111001");
    S::SetSprite(row, "Icon", "Currency", "4110102");
    EXPECT_EQ(sprite->AtlasName(), "Currency");
    S::SetAlpha(row, "Icon", 0.25f);
    EXPECT_FLOAT_EQ(sprite->Alpha(), 0.25f);
}

// A rebind replaces the tap: a row refreshed twice must not claim twice.
TEST_F(WidgetStepsTest, BindClickReplacesTheButtonsOrTheListenersTap) {
    Button& button = MakeButton(*root, "Get", 1);
    GameObject& bare = Child(*root, "Picture");
    int first = 0, second = 0;
    for (GameObject* go : {&button.GetGameObject(), &bare}) {
        S::BindClick(go, [&first](GameObject&) { ++first; });
        S::BindClick(go, [&second](GameObject&) { ++second; });
    }
    // Each object is fired once by its own route, the button's event or the listener's. With
    // replacement that makes second 2; if handlers piled up, first would be 2 as well.
    button.onClick.Invoke(button.GetGameObject());
    EventListener::Get(bare).onClick.Invoke(bare);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(clicks.size(), 0u) << "the fixture's own counter was replaced too";
    // Binding a null handler clears the tap instead of storing an empty callback.
    S::BindClick(&bare, nullptr);
    EXPECT_TRUE(EventListener::Get(bare).onClick.Empty());
}

}  // namespace
}  // namespace volix::ui
