/*
 * Checks the announcement ticker: which server texts it takes, in what order they run and where a
 * pass ends; a last test covers the padded play count of DisplayCtr. OpenTicker puts the texts
 * into the server info before it opens the panel and calls Init, since the ticker takes its texts
 * from there. The tests then step the clock and read the label's text and position.
 */
#include <gtest/gtest.h>

#include "shell/DisplayCtr.h"
#include "shell/PanelFixture.h"
#include "shell/SystemMessageCtr.h"
#include "ui/Label.h"

namespace volix {
namespace {

class SystemMessageCtrTest : public test::PanelTest {
protected:
    // Takes at most five texts, one for each setter in set. Text i goes into message i + 1, so an
    // empty string leaves a gap between two filled messages.
    SystemMessageCtr& OpenTicker(std::vector<std::string> texts) {
        // The info is copied, changed and swapped in whole, so its other fields keep the fixture's
        // values.
        auto info = std::make_shared<b_server_info>(*manager->ServerInfo);
        void (b_server_info::*set[])(std::string) = {
            &b_server_info::_system_message1, &b_server_info::_system_message2,
            &b_server_info::_system_message3, &b_server_info::_system_message4,
            &b_server_info::_system_message5};
        for (std::size_t i = 0; i < texts.size(); ++i) (info.get()->*set[i])(texts[i]);
        manager->ServerInfo = info;
        SystemMessageCtr& ticker = Open<SystemMessageCtr>("SystemMessage");
        ticker.Init();
        return ticker;
    }
    engine::GameObject* Message() { return At("UI Root/SystemMessage/Background/ScrollView/Message"); }
};

TEST_F(SystemMessageCtrTest, NoTextHidesTheTicker) {
    OpenTicker({});
    EXPECT_FALSE(IsActive("UI Root/SystemMessage"));
}

TEST_F(SystemMessageCtrTest, TheTextsRunInTurnSkippingEmptyOnesAndEachPassEndsPastItsWidth) {
    SystemMessageCtr& ticker = OpenTicker({"first", "", "second", "third"});
    ASSERT_EQ(ticker.Messages(), (std::vector<std::string>{"first", "second", "third"}));
    std::vector<std::string> shown;
    // Four passes over three texts, so that the last one shows the return to the first.
    for (int pass = 0; pass < 4; ++pass) {
        ui::Label* label = Message()->Get<ui::Label>();
        shown.push_back(label->Text());
        // The end depends on the width of the text now shown, so it is compared anew in each pass.
        EXPECT_FLOAT_EQ(ticker.maxPositionX, -label->Width() - 350);
        // Slightly more than one pass, so the step ends just inside the next one. The text has
        // then already moved a little from 350, which the tolerance of 60 allows for.
        StepSeconds(20.05);
        if (pass < 3)
            EXPECT_NEAR(Message()->LocalPosition().x, 350, 60) << "the next pass starts right of the strip";
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"first", "second", "third", "first"}));
}

TEST_F(SystemMessageCtrTest, APassOfA400UnitTextEndsAtMinus750) {
    SystemMessageCtr& ticker = OpenTicker({"x"});
    ui::Label* label = Message()->Get<ui::Label>();
    // With its content clamped the label keeps the width given next instead of following its text.
    // SetMessage must come after both calls, as it works out the end from the width: -400 - 350 =
    // -750.
    label->SetOverflow(ui::Overflow::ClampContent);
    label->SetWidth(400);
    ticker.SetMessage();
    EXPECT_FLOAT_EQ(ticker.maxPositionX, -750);
}

TEST_F(SystemMessageCtrTest, TheAnnouncementsOfTheServerSettingsReachTheTicker) {
    bool read = false;
    manager->StartRoutine(manager->CoServerInfoRequest([&] { read = true; }));
    // The ticker is opened only after the request's callback has run; earlier it would take the
    // texts of the old server info.
    StepUntil([&] { return read; });
    SystemMessageCtr& ticker = Open<SystemMessageCtr>("SystemMessage");
    ticker.Init();
    ASSERT_EQ(ticker.Messages().size(), 2u) << "the two of assets/config/volix.json";
    EXPECT_EQ(LabelText("UI Root/SystemMessage/Background/ScrollView/Message"), ticker.Messages()[0]);
    EXPECT_TRUE(IsActive("UI Root/SystemMessage"));
}

// Four is a minimum width, not a limit: 9 gains three zeros, while 12345 keeps all its digits.
TEST(DisplayRules, LatestStageCountIsPaddedToFourDigits) {
    EXPECT_EQ(DisplayCtr::LatestPlayText(9), "0009 PLAY");
    EXPECT_EQ(DisplayCtr::LatestPlayText(10), "0010 PLAY");
    EXPECT_EQ(DisplayCtr::LatestPlayText(12), "0012 PLAY");
    EXPECT_EQ(DisplayCtr::LatestPlayText(1000), "1000 PLAY");
    EXPECT_EQ(DisplayCtr::LatestPlayText(12345), "12345 PLAY");
}

}  // namespace
}  // namespace volix
