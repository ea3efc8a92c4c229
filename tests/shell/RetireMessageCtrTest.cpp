/*
 * Drives the account deletion popup in a running scene against a local server. A test saves a
 * player and a sign-in kind, opens the popup, types into its field and taps the confirm button or
 * the backdrop. The outcome is read from the notice on screen, the LOGINTYPE preference, the fake
 * Google sign-in and the account row in the server's database. OpenRetire has to come first,
 * because it sets the uid that AccountKept looks up, and Listen has to come before the tap whose
 * events are then read from posted.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Accounts.h"
#include "core/Message.h"
#include "shell/PanelFixture.h"
#include "shell/RetireMessageCtr.h"
#include "ui/Controls.h"
#include "ui/Label.h"
#include "ui/Sprite.h"

namespace volix {
namespace {

class RetireMessageCtrTest : public test::PanelTest {
protected:
    // The title is replaced by a scene with one bare object, so the return to it can be checked by
    // the scene's name without loading the real title.
    void SetUp() override {
        GetEngine().RegisterScene("StartScene", [](engine::Engine& e) { e.CreateObject("TitleStandIn"); });
    }
    // The preference and the save are in place before the popup opens. The uid is kept apart from
    // manager->PlayerInfo, so AccountKept still asks for the saved player after a test changes the
    // record in memory.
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
    // Only a red channel of exactly 1 counts as lit; a dimmed colour has to lower red to be told
    // apart.
    bool ButtonLit() {
        return At("UI Root/RetireMessage/ConfirmButton")->Get<ui::Sprite>()->GetColor().r == 1.0f;
    }
    // The lambda's return value goes to Transaction, so the answer leaves through the captured
    // kept, which stays false if the account is not found.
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
    // Each word is one slip away from VOLIX: wrong case, a leading space, a trailing space, a
    // missing last letter. A check that ignored case, trimmed the input or accepted a prefix would
    // light the button for one of them.
    for (const char* typed : {"volix", " VOLIX", "VOLIX ", "VOLI"}) {
        Type(typed);
        EXPECT_FALSE(ButtonLit()) << typed;
        ASSERT_TRUE(Click("UI Root/RetireMessage/ConfirmButton"));
        // The wait gives a deletion started by mistake time to show its notice and remove the
        // account.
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
    // The deletion takes some frames to be answered. The notice marks its end, so nothing is read
    // before it is up.
    StepUntil([&] { return Popup() != nullptr; });
    EXPECT_EQ(PopupText(), Message::Ins().RETIRE_SUCCES);
    EXPECT_FALSE(AccountKept());
    EXPECT_EQ(GetEngine().GetPreferences().GetInt("LOGINTYPE"), -1);
    EXPECT_EQ(fakes.google.signOuts, kind == 1 ? 1 : 0);
    // After a success the popup stands at x 5000, while a refusal leaves it at 0 so the player can
    // try again.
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
    // Changed only in memory and only after opening: the request names uid + 1000, while the
    // account stored under uid stays there to be checked.
    manager->PlayerInfo->_player_uid(uid + 1000);  // a player the server does not know
    Type("VOLIX");
    ASSERT_TRUE(Click("UI Root/RetireMessage/ConfirmButton"));
    StepUntil([&] { return Popup() != nullptr; });
    EXPECT_EQ(PopupText(), Message::Ins().REQUEST_FAIL);
    EXPECT_EQ(GetEngine().GetPreferences().GetInt("LOGINTYPE"), 1);
    EXPECT_EQ(fakes.google.signOuts, 0);
    EXPECT_EQ(At("UI Root/RetireMessage")->LocalPosition().x, 0.0f);
    EXPECT_TRUE(AccountKept());
    // The notice is removed first, so that the tap can reach the popup's own backdrop and the
    // missing event is not due to the notice lying over it.
    PopUpManager::Instance().DestroyAllPopUp();
    Listen({EVENT_TYPE::CLOSE_RETIRE_MESSAGE});
    TapBackdrop();
    EXPECT_TRUE(posted.empty()) << "after a confirm only the back key closes the popup";
}

// The word shows dark on the light field, and a closed popup forgets it: reopened, one tap on the
// confirm deletes nothing.
TEST_F(RetireMessageCtrTest, TheTypedWordIsReadableAndGoesWhenThePopupCloses) {
    RetireMessageCtr& retire = OpenRetire(0);
    Type("VOLIX");
    const ui::Label* typed = At("UI Root/RetireMessage/InputPopup/Input/Label")->Get<ui::Label>();
    EXPECT_EQ(typed->ProcessedText(), "VOLIX");
    const ui::SpriteLook* field = At("UI Root/RetireMessage/InputPopup/Input")->Get<ui::Sprite>()->Look();
    ASSERT_NE(field, nullptr);
    // The weights add up to 1, so brightness runs from 0 for black to 1 for white, and the 0.5
    // asked for below is half of that range.
    auto luma = [](const ui::Color& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; };
    EXPECT_GT(std::abs(luma(typed->GetColor()) - luma(field->fill)), 0.5f);

    Listen({EVENT_TYPE::CLOSE_RETIRE_MESSAGE});
    TapBackdrop();
    ASSERT_EQ(posted, std::vector<EVENT_TYPE>{EVENT_TYPE::CLOSE_RETIRE_MESSAGE});
    retire.GetGameObject().SetActive(false);  // as the close event does
    retire.GetGameObject().SetActive(true);
    StepFrames(1);
    EXPECT_EQ(At("UI Root/RetireMessage/InputPopup/Input")->Get<ui::InputField>()->Value(), "");
    EXPECT_FALSE(ButtonLit());
    // If the field had kept VOLIX, this single tap would delete the account without a word typed
    // since the reopening.
    ASSERT_TRUE(Click("UI Root/RetireMessage/ConfirmButton"));
    StepSeconds(1);
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_TRUE(AccountKept());
}

// The counterpart to the taps after a confirm: with none made yet, the same tap posts exactly one
// close event.
TEST_F(RetireMessageCtrTest, TheBackdropClosesThePopupBeforeAConfirm) {
    OpenRetire(0);
    Listen({EVENT_TYPE::CLOSE_RETIRE_MESSAGE});
    TapBackdrop();
    EXPECT_EQ(posted, std::vector<EVENT_TYPE>{EVENT_TYPE::CLOSE_RETIRE_MESSAGE});
}

}  // namespace
}  // namespace volix
