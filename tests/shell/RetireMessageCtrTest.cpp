#include <gtest/gtest.h>

#include "Accounts.h"
#include "core/Message.h"
#include "shell/PanelFixture.h"
#include "shell/RetireMessageCtr.h"
#include "ui/Controls.h"
#include "ui/Sprite.h"

namespace volix {
namespace {

class RetireMessageCtrTest : public test::PanelTest {
protected:
    void SetUp() override {
        GetEngine().RegisterScene("StartScene", [](engine::Engine& e) { e.CreateObject("TitleStandIn"); });
    }
    RetireMessageCtr& OpenRetire(int loginType) {
        GetEngine().GetPreferences().SetInt("LOGINTYPE", loginType);
        uid = MakeSave(test::SaveFolder::Player(test::kPanelUid))._player_uid();
        RetireMessageCtr& retire = Open<RetireMessageCtr>("RetireMessage");
        retire.GetGameObject().SetActive(true);
        StepFrames(1);
        return retire;
    }
    void Type(const std::string& text) {
        At("UI Root/RetireMessage/InputPopup/Input")->Get<ui::InputField>()->SetValue(text);
    }
    bool ButtonLit() {
        return At("UI Root/RetireMessage/ConfirmButton")->Get<ui::Sprite>()->GetColor().r == 1.0f;
    }
    bool AccountKept() {
        bool kept = false;
        server.Server().State().Transaction([&](sqlite3* db) {
            kept = localserver::AccountByUid(db, uid).has_value();
            return true;
        });
        return kept;
    }
    // A tap near the top of the screen, where only the backdrop lies.
    void TapBackdrop() {
        StepFrames(1);
        GetEngine().GetInput().Click(engine::Vector2{540, 60});
        StepFrames(1);
    }
    int uid = 0;
};

TEST_F(RetireMessageCtrTest, OnlyTheExactWordLightsAndConfirms) {
    OpenRetire(0);
    EXPECT_EQ(LabelText("UI Root/RetireMessage/InputPopup/TitleLabel"), Message::Ins().RETIRE_TITLE_LABEL);
    for (const char* typed : {"volix", " VOLIX", "VOLIX ", "VOLI"}) {
        Type(typed);
        EXPECT_FALSE(ButtonLit()) << typed;
        ASSERT_TRUE(Click("UI Root/RetireMessage/ConfirmButton"));
        StepSeconds(1);
        EXPECT_EQ(Popup(), nullptr) << typed;
        EXPECT_TRUE(AccountKept()) << typed;
    }
    Type("VOLIX");
    EXPECT_TRUE(ButtonLit());
}

// The deletion for each sign-in kind: the account goes, the kind is forgotten, only a Google
// account signs out of Google, and the confirm of the notice returns to the title.
class RetireKindTest : public RetireMessageCtrTest, public ::testing::WithParamInterface<int> {};

TEST_P(RetireKindTest, DeletesForgetsTheKindAndReturnsToTheTitle) {
    const int kind = GetParam();
    OpenRetire(kind);
    Type("VOLIX");
    ASSERT_TRUE(Click("UI Root/RetireMessage/ConfirmButton"));
    StepUntil([&] { return Popup() != nullptr; });
    EXPECT_EQ(PopupText(), Message::Ins().RETIRE_SUCCES);
    EXPECT_FALSE(AccountKept());
    EXPECT_EQ(GetEngine().GetPreferences().GetInt("LOGINTYPE"), -1);
    EXPECT_EQ(fakes.google.signOuts, kind == 1 ? 1 : 0);
    EXPECT_EQ(At("UI Root/RetireMessage")->LocalPosition().x, 5000.0f);

    Listen({EVENT_TYPE::CLOSE_RETIRE_MESSAGE});
    TapBackdrop();
    ASSERT_TRUE(ClickPopup("ConfirmButton"));
    StepSeconds(1.5);
    EXPECT_EQ(GetEngine().ActiveScene(), "StartScene");
    EXPECT_TRUE(posted.empty()) << "the backdrop no longer closes the popup";
}

INSTANTIATE_TEST_SUITE_P(Retire, RetireKindTest, ::testing::Values(0, 1, 3),
                         [](const auto& info) { return "LoginType" + std::to_string(info.param); });

TEST_F(RetireMessageCtrTest, ARefusedDeletionShowsTheRetryQuestionAndChangesNothing) {
    OpenRetire(1);
    manager->PlayerInfo->_player_uid(uid + 1000);  // a player the server does not know
    Type("VOLIX");
    ASSERT_TRUE(Click("UI Root/RetireMessage/ConfirmButton"));
    StepUntil([&] { return Popup() != nullptr; });
    EXPECT_EQ(PopupText(), Message::Ins().REQUEST_FAIL);
    EXPECT_EQ(GetEngine().GetPreferences().GetInt("LOGINTYPE"), 1);
    EXPECT_EQ(fakes.google.signOuts, 0);
    EXPECT_EQ(At("UI Root/RetireMessage")->LocalPosition().x, 0.0f);
    EXPECT_TRUE(AccountKept());
    PopUpManager::Instance().DestroyAllPopUp();
    Listen({EVENT_TYPE::CLOSE_RETIRE_MESSAGE});
    TapBackdrop();
    EXPECT_TRUE(posted.empty()) << "after a confirm only the back key closes the popup";
}

TEST_F(RetireMessageCtrTest, TheBackdropClosesThePopupBeforeAConfirm) {
    OpenRetire(0);
    Listen({EVENT_TYPE::CLOSE_RETIRE_MESSAGE});
    TapBackdrop();
    EXPECT_EQ(posted, std::vector<EVENT_TYPE>{EVENT_TYPE::CLOSE_RETIRE_MESSAGE});
}

}  // namespace
}  // namespace volix
