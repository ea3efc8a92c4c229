/*
 * Drives the PopupShowcase scene through its buttons without a display, closing the popups by code
 * in one test and by the back key in the other.
 */
#include <gtest/gtest.h>

#include <string>

#include "services/PopUpManager.h"
#include "support/SceneTest.h"
#include "ui/UISystem.h"

namespace volix {
namespace {

class PopupShowcaseTest : public test::SceneTest {};

TEST_F(PopupShowcaseTest, EveryButtonOpensItsPopupHeadless) {
    LoadScene("PopupShowcase");
    const char* buttons[] = {"ButtonMessage", "ButtonQuestion", "ButtonMaintenance", "ButtonTerms",
                             "ButtonStamp",   "ButtonReward",   "ButtonPiece",       "ButtonCard",
                             "ButtonPackage", "ButtonBuff"};
    for (const char* name : buttons) {
        // Names the button in a failure, since all ten share these lines.
        SCOPED_TRACE(name);
        ASSERT_TRUE(Click(std::string("UI Root/") + name));
        ASSERT_NE(PopUpManager::Instance().GetPopupObject(), nullptr);
        StepSeconds(2);
        ui::UISystem::Ins().BuildDrawList();
        // Each round has to start with nothing open, or the not-null check for the next button
        // could pass on the popup of this one.
        PopUpManager::Instance().DestroyAllPopUp();
        StepFrames(1);
    }
}

TEST_F(PopupShowcaseTest, BackKeyClosesTheOpenPopup) {
    LoadScene("PopupShowcase");
    ASSERT_TRUE(Click("UI Root/ButtonMessage"));
    StepSeconds(1);
    ASSERT_NE(PopUpManager::Instance().GetPopupObject(), nullptr);
    GetEngine().GetInput().PressBack();
    StepSeconds(1);
    EXPECT_EQ(PopUpManager::Instance().GetPopupObject(), nullptr);
    GetEngine().GetInput().PressBack();
    StepFrames(2);
    EXPECT_TRUE(Click("UI Root/ButtonPiece"))
        << "the showcase still works after a back key with nothing open";
}

}  // namespace
}  // namespace volix
