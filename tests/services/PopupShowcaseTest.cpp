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
        SCOPED_TRACE(name);
        ASSERT_TRUE(Click(std::string("UI Root/") + name));
        ASSERT_NE(PopUpManager::Instance().GetPopupObject(), nullptr);
        StepSeconds(2);
        ui::UISystem::Ins().BuildDrawList();
        PopUpManager::Instance().DestroyAllPopUp();
        StepFrames(1);
    }
}

}  // namespace
}  // namespace volix
