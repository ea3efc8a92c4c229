/*
 * Checks how a screen's width and height decide whether the UI root fits its width or its height,
 * first on the bare calculation and then on a UIRoot updated from the engine's screen size.
 */
#include <gtest/gtest.h>

#include "services/Common.h"
#include "support/EngineTest.h"
#include "ui/Widget.h"

namespace volix {
namespace {

TEST(ScreenFit, TallScreensFitTheWidth) {
    // The switch lies at a height of 1.7 times the width: 1000x1700 still fits the width, one
    // pixel less fits the height.
    const struct {
        int w, h;
        bool fitWidth;
    } cases[] = {{1080, 1920, true}, {1536, 2048, false}, {1000, 1700, true}, {1000, 1699, false}};
    for (const auto& c : cases) {
        const auto fit = Common::ScreenFitFor(c.w, c.h);
        EXPECT_EQ(fit.fitWidth, c.fitWidth) << c.w << "x" << c.h;
        EXPECT_EQ(fit.fitHeight, !c.fitWidth);
    }
}

class ScreenFitRoot : public test::EngineTest {};

TEST_F(ScreenFitRoot, TheRootFollowsTheScreenShape) {
    engine::GameObject& root = GetEngine().CreateObject("UI Root");
    auto& uiRoot = root.Add<ui::UIRoot>();
    const struct {
        int w, h;
        bool fitWidth;
    } cases[] = {{1080, 1920, true}, {1536, 2048, false}};
    for (const auto& c : cases) {
        // The size must be written first, because the call takes just the root and reads the shape
        // from the engine.
        GetEngine().GetScreen().width = c.w;
        GetEngine().GetScreen().height = c.h;
        Common::SetScreenResolutionConvertScale(root);
        EXPECT_EQ(uiRoot.fitWidth, c.fitWidth) << c.w << "x" << c.h;
        EXPECT_EQ(uiRoot.fitHeight, !c.fitWidth) << c.w << "x" << c.h;
    }
    engine::GameObject& plain = GetEngine().CreateObject("NotARoot");
    Common::SetScreenResolutionConvertScale(plain);  // no root: nothing to do, no crash
}

}  // namespace
}  // namespace volix
