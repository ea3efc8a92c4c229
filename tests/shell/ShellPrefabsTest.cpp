/*
 * Builds each window template by name under a shared root and looks up a fixed list of paths below
 * it, so a child that was renamed or moved fails here with its window and path. The table is kept
 * by hand: nothing derives it from the controllers, so a path that a controller newly looks up is
 * covered only once it is added. Only the presence of an object is checked, not the components on
 * it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/SceneTest.h"
#include "ui/Prefab.h"

namespace volix {
namespace {

// Each window's template carries every path its controller and the main scene look up.
struct PrefabPaths {
    // Serves twice: as the name handed to ui::Instantiate and as the name the created window must
    // carry.
    const char* prefab;
    // Paths start below the window itself, so Info/GemInfo/Count in the TopInfo row is UI
    // Root/TopInfo/Info/GemInfo/Count in the scene. A deep path also covers the parents it passes
    // through.
    std::vector<std::string> paths;
};

// The table is a local static, built at the first call and handed out by reference, so it does not
// depend on the order in which globals of different files are initialised.
const std::vector<PrefabPaths>& AllPaths() {
    static const std::vector<PrefabPaths> kPaths = {
        {"TopInfo",
         {"Info/GemInfo/Count",
          "Info/GoldInfo/Count",
          "Info/CarrierInfo/TimeLabel",
          "Info/CarrierInfo/CarrierState",
          "Info/CarrierInfo/Icon",
          "Info/GemInfo/Icon",
          "Info/GoldInfo/Icon",
          "Info/OptionButton",
          "RightWidget/Grid",
          "RightWidget/Grid/FreeGemButton/Label",
          "RightWidget/Grid/FreeGemButton/Time",
          "RightWidget/Grid/FreeCarrierButton/Label",
          "RightWidget/Grid/FreeCarrierButton/Time",
          "Widget/NoticeButton",
          "Widget/MailBoxButton/New",
          "Widget/MissionButton/New",
          "Widget/AttendanceButton",
          "Widget/Background/Table",
          "Widget/Background/Table/OpenEventButton/Label",
          "Widget/Background/Table/OpenEventButton/New",
          "Widget/Background/Table/AttendanceEventButton/Label",
          "Widget/Background/Table/PlannerEventButton/New",
          "Widget/EventButton/New",
          "InvisibleButton"}},
        {"Option",
         {"Panel/Nickname/Label",
          "Panel/LogoutButton/Sprite",
          "Panel/AuthButton",
          "Panel/MailButton",
          "Panel/TermsButton",
          "Panel/CloseButton",
          "Panel/SaveButton",
          "Panel/CouponButton",
          "Panel/RetireButton",
          "Panel/Grid/Language/SelectButton/Label",
          "Panel/Grid/SFX/ToggleSprite/Label",
          "Panel/Grid/BGM/ToggleSprite/Highlight/Label",
          "Panel/Grid/VIB/ToggleSprite/Sprite",
          "Panel/Grid/PUSH/ToggleSprite/Highlight/Sprite",
          "Panel/Grid/PUSH_N/ToggleSprite",
          "Panel/Grid/ADS/ToggleSprite",
          "Panel/Grid/ADS_N/ToggleSprite",
          "PlatformPanel/CloseButton",
          "PlatformPanel/Panel/buttonGoogle",
          "PlatformPanel/Panel/buttonFace",
          "PlatformPanel/Panel/buttonTwitter",
          "PlatformPanel/Panel/buttonGuest",
          "OptionLanguage/Panel/CloseButton",
          "OptionLanguage/Panel/Grid",
          "OptionLanguage/Panel/Grid/Korean/Toggle",
          "OptionLanguage/Panel/Grid/BahasaIndonesia/Label"}},
        {"UserProfileInfo",
         {"CloseButton", "Panel/InfoPanel/UserName/Nickname", "Panel/InfoPanel/CharCount/Count",
          "Panel/InfoPanel/ClearRank/Count", "Panel/InfoPanel/StarRank/Rank",
          "Panel/InfoPanel/StarRank/Count/Sprite", "Panel/InfoPanel/WeeklyRank/Rank",
          "Panel/InfoPanel/WeeklyRank/Score/Sprite", "Panel/CharacterPanel/CharacterImage/CharacterSprite",
          "Panel/CharacterPanel/CharacterImage/CharacterGrade",
          "Panel/CharacterPanel/CharacterImage/CharacterLevel",
          "Panel/CharacterPanel/InfoBox/CharacterName/Label", "Panel/CharacterPanel/InfoBox/CharacterStat"}},
        {"SystemMessage", {"Background/ScrollView/Message"}},
        {"RetireMessage",
         {"InputPopup/TitleLabel", "InputPopup/InfoLabel", "InputPopup/Input/Label", "ConfirmButton/Label",
          "BlackBG"}},
        {"PF_ShowLandmark", {"Sprite/buttonClose", "Sprite/Toggle"}},
    };
    return kPaths;
}

class ShellPrefabsTest : public test::SceneTest {};

TEST_F(ShellPrefabsTest, EveryWindowTemplateHoldsTheNamedPaths) {
    // The windows gather under this one root as the loop goes on. Each search starts at its own
    // window, so a CloseButton in one cannot stand in for a missing one in another.
    engine::GameObject& root = GetEngine().CreateObject("UI Root");
    for (const PrefabPaths& entry : AllPaths()) {
        engine::GameObject* window = ui::Instantiate(entry.prefab, &root);
        // A window that cannot be built ends the test here, since the next lines use the pointer;
        // the message carries the loader's last error. A missing path is only an EXPECT, so one
        // run reports all the gaps it meets.
        ASSERT_NE(window, nullptr) << entry.prefab << ": " << ui::Prefab::LastError();
        EXPECT_EQ(window->Name(), entry.prefab);
        for (const std::string& path : entry.paths)
            EXPECT_NE(window->Find(path), nullptr) << entry.prefab << "/" << path;
    }
}

}  // namespace
}  // namespace volix
