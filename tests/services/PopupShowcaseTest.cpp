#include <gtest/gtest.h>

#include <string>

#include "services/PopUpManager.h"
#include "services/PopupShowcase.h"
#include "support/EngineTest.h"
#include "ui/UISystem.h"

namespace volix {
namespace {

class PopupShowcaseTest : public test::EngineTest {};

TEST_F(PopupShowcaseTest, EveryButtonOpensItsPopupHeadless) {
    ui::UISystem::Ins().SetScreenSize(1080, 1920);
    RegisterPopupShowcaseScene(GetEngine());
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
