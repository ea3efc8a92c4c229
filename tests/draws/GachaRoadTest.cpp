/*
 * Plays one long visit to the draw screen inside the whole main scene, from the menu button to the
 * last Escape. On the way it opens and closes the popups, buys and watches a draw paid in gold,
 * and runs short of gems. Each stage starts from the state the one before it left, so the steps
 * cannot be reordered. Results are checked on the screen, in game memory, in the save and on the
 * stack of open layers.
 */
#include "draws/CarrierListCtr.h"
#include "draws/GachaCtr.h"
#include "draws/GachaRunCtr.h"
#include "shell/MainSceneFixture.h"
#include "ui/Controls.h"

namespace volix::test {
namespace {

// A player past the tutorials opens the draw screen from the main menu, draws and goes back.
class GachaRoadTest : public MainSceneTest {
protected:
    static constexpr const char* kGacha = "UI Root/Gacha/";
    // Looks the window up on each call and gives null while it does not exist, so it can be asked
    // before the screen is opened.
    GachaCtr* Gacha() {
        engine::GameObject* window = At("UI Root/Gacha");
        return window != nullptr ? window->Get<GachaCtr>() : nullptr;
    }
    void Press(const std::string& path) {
        ASSERT_TRUE(Click(path)) << path;
        StepFrames(30);
    }
};

TEST_F(GachaRoadTest, FromTheMenuADrawIsBoughtWatchedAndSavedAndEscapeClosesEachLayer) {
    NewPlayer();
    SeedStages(200110201);
    // No tickets, so the draws must be paid in currency: 5000 gold covers a normal draw, while 100
    // gems fall short of ten premium ones.
    Exec(
        "UPDATE p_info SET tutorial = 7, is_first_gacha = 1, gold = 5000, gem = 100, normal_ticket = 0, "
        "premium_ticket = 0");
    // The SQL changed only the save; logging in again brings the new values into memory.
    Relogin();
    EnterMain();
    Press("UI Root/BottomMenu/Menu/Grid/GachaButton");
    ASSERT_NE(Gacha(), nullptr);
    ASSERT_TRUE(IsActive("UI Root/Gacha/GachaSelectPanel"));
    EXPECT_EQ(Stack().back(), EVENT_TYPE::OPEN_GACHA);
    EXPECT_EQ(
        LabelText(std::string(kGacha) + "GachaSelectPanel/Panel/NormalGacha/Buttons/GachaButton/Cost/Label"),
        "1,000");

    // The odds panel and the confirm popup each close on Escape, then the screen itself.
    Press(std::string(kGacha) + "GachaSelectPanel/Panel/PremiumGacha/Buttons/PremiumInfo");
    EXPECT_TRUE(IsActive("UI Root/Gacha/GachaInfoPanel"));
    PressBack();
    StepFrames(30);
    EXPECT_FALSE(IsActive("UI Root/Gacha/GachaInfoPanel"));
    Press(std::string(kGacha) + "GachaSelectPanel/Panel/NormalGacha/Buttons/GachaButton");
    EXPECT_TRUE(IsActive("UI Root/Gacha/GachaConfirmPopup"));
    PressBack();
    StepFrames(30);
    EXPECT_FALSE(IsActive("UI Root/Gacha/GachaConfirmPopup"));
    // Escape took away the popup's layer alone and left the screen's own on top.
    EXPECT_EQ(Stack().back(), EVENT_TYPE::OPEN_GACHA);

    // A normal single draw for gold, watched to its end.
    Press(std::string(kGacha) + "GachaSelectPanel/Panel/NormalGacha/Buttons/GachaButton");
    Press(std::string(kGacha) + "GachaConfirmPopup/Panel/Buttons/GoButton");
    CarrierListCtr* carousel = Gacha()->GetRunCtr()->Carousel();
    ASSERT_TRUE(Until([&] { return carousel->IsAnimationNow(); }));
    ASSERT_TRUE(Click(carousel->Carriers().front()->GetGameObject().Path()));
    StepSeconds(1.2);
    Press(std::string(kGacha) + "GachaRunPanel/ResultPopup/ConfirmButton");
    EXPECT_FALSE(IsActive("UI Root/Gacha/GachaRunPanel"));
    // 5000 less the price of 1000, first in memory and then in the save.
    EXPECT_EQ(GameDataManager::Ins().PlayerInfo->_gold(), 4000);
    EXPECT_EQ(Query("SELECT gold FROM p_info"), "4000");
    EXPECT_EQ(Query("SELECT current_amount FROM p_mission_progress WHERE mission_id = 6401016"), "1");
    EXPECT_EQ(Stack().back(), EVENT_TYPE::OPEN_GACHA);

    // Short of gems: the shortage popup, whose store button opens the gem store.
    Press(std::string(kGacha) + "GachaSelectPanel/Panel/PremiumGacha/Buttons/10GachaButton");
    EXPECT_TRUE(IsActive("UI Root/Gacha/NotEnoughCurrencyPopup"));
    PressBack();
    StepFrames(30);
    EXPECT_FALSE(IsActive("UI Root/Gacha/NotEnoughCurrencyPopup"));

    // With no popup left, the same key closes the screen itself and empties the stack.
    PressBack();
    StepFrames(30);
    EXPECT_FALSE(IsActive("UI Root/Gacha"));
    EXPECT_TRUE(Stack().empty());
}

}  // namespace
}  // namespace volix::test
