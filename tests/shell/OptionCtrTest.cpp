/*
 * Checks the options window against the stored preferences, the sound service and the platform
 * fakes. A test makes a save, seeds preferences where it needs them, opens the window, taps its
 * controls by path and reads back both what is drawn and what is stored. The link tests add the
 * way from the sign-in through the server's check to the link request. LOGINTYPE shows how far
 * that has come: 0 is a guest, 1 a Google account and -1 signed out.
 */
#include <gtest/gtest.h>

#include "core/Message.h"
#include "services/SoundManager.h"
#include "shell/OptionCtr.h"
#include "shell/PanelFixture.h"
#include "title/LoginManager.h"
#include "ui/Controls.h"
#include "ui/Label.h"
#include "ui/Sprite.h"

namespace volix {
namespace {

class OptionCtrTest : public test::PanelTest {
protected:
    // Needs a player from MakeSave, whose nickname the window shows. Preferences meant to affect
    // the first display have to be stored before this call.
    OptionCtr& OpenOptions() {
        OptionCtr& option = Open<OptionCtr>("Option");
        option.GetGameObject().SetActive(true);
        option.Init();
        StepFrames(1);
        return option;
    }
    engine::Preferences& Prefs() { return GetEngine().GetPreferences(); }
    // Takes the name of the row, which is not always the stored key: the rows PUSH_N and ADS_N are
    // kept under NIGHT_PUSH and NIGHT_ADS.
    std::string Toggle(const char* key) {
        return std::string("UI Root/Option/Panel/Grid/") + key + "/ToggleSprite";
    }
    // On means the highlight is fully opaque and the plain sprite fully transparent. The
    // comparison is exact, so a switch caught between the two states reads as off.
    bool ShownOn(const char* key) {
        return At(Toggle(key) + "/Highlight/Sprite")->Get<ui::Widget>()->Alpha() == 1.0f &&
               At(Toggle(key) + "/Sprite")->Get<ui::Widget>()->Alpha() == 0.0f;
    }
    // The half second lets the tap's effects finish before the test looks at the window.
    void Tap(const std::string& path) {
        ASSERT_TRUE(Click(path)) << path;
        StepSeconds(0.5);
    }
};

TEST_F(OptionCtrTest, FirstOpeningWithNoKeysStored) {
    MakeSave(test::SaveFolder::Player(test::kPanelUid));
    OpenOptions();
    EXPECT_EQ(LabelText("UI Root/Option/Panel/Grid/Language/SelectButton/Label"), "한국어");
    EXPECT_EQ(Prefs().GetString("Language"), "Korean");
    EXPECT_TRUE(At("UI Root/Option/OptionLanguage/Panel/Grid/Korean/Toggle")->Get<ui::Toggle>()->Value());
    // The fallback of -1 tells a missing key from a stored 0 or 1, so this proves that opening the
    // window wrote the default.
    for (const char* key : {"SFX", "BGM", "VIB"}) {
        EXPECT_EQ(Prefs().GetInt(key, -1), 1) << key;
        EXPECT_TRUE(ShownOn(key)) << key;
    }
    // These start off and opening stores nothing for them, so a missing key keeps meaning that the
    // player has not chosen.
    for (const char* key : {"PUSH", "PUSH_N", "ADS", "ADS_N"}) EXPECT_FALSE(ShownOn(key)) << key;
    for (const char* key : {"PUSH", "NIGHT_PUSH", "ADS", "NIGHT_ADS"})
        EXPECT_FALSE(Prefs().HasKey(key)) << key;
    EXPECT_EQ(LabelText("UI Root/Option/Panel/Nickname/Label"), manager->PlayerInfo->_nickname());
}

TEST_F(OptionCtrTest, SwitchesTakeEffectAtOnceAndAreKeptOverARestart) {
    MakeSave(test::SaveFolder::Player(test::kPanelUid));
    Prefs().SetInt("NIGHT_PUSH", 1);
    Prefs().SetInt("ADS", 7);  // not a switch value: shown as it was
    // An unknown language name is no error; it leaves the label on the select button empty.
    Prefs().SetString("Language", "Klingon");
    OpenOptions();
    EXPECT_TRUE(ShownOn("PUSH_N"));
    EXPECT_FALSE(ShownOn("ADS"));
    EXPECT_EQ(LabelText("UI Root/Option/Panel/Grid/Language/SelectButton/Label"), "");

    // Nothing was stored for BGM, so it opened as on and this tap turns it off.
    Tap(Toggle("BGM"));
    EXPECT_EQ(Prefs().GetInt("BGM"), 0);
    EXPECT_FALSE(SoundManager::Instance().bgmOnOFF);
    EXPECT_FALSE(ShownOn("BGM"));
    Tap(Toggle("PUSH_N"));
    EXPECT_EQ(Prefs().GetInt("NIGHT_PUSH"), 0);
    ASSERT_FALSE(fakes.push.topicCalls.empty());
    EXPECT_EQ(fakes.push.topicCalls.back(), "-/topics/nightpush");
    Tap(Toggle("SFX"));
    EXPECT_FALSE(SoundManager::Instance().effectOnOff);

    // The new engine has only what reached the data folder. The player in memory has to be made
    // again, and the server, which kept running, finds the same account and returns its uid.
    Restart();
    MakeSave(test::SaveFolder::Player(test::kPanelUid));
    OpenOptions();
    EXPECT_FALSE(ShownOn("BGM"));
    EXPECT_FALSE(ShownOn("SFX"));
    EXPECT_FALSE(ShownOn("PUSH_N"));
    // Never tapped, so it shows that the restart keeps single settings and does not turn
    // everything off.
    EXPECT_TRUE(ShownOn("VIB"));
    EXPECT_FALSE(SoundManager::Instance().bgmOnOFF) << "the sound service reads the kept setting";
}

TEST_F(OptionCtrTest, LanguageListMarksTheChoiceAndStoresIt) {
    MakeSave(test::SaveFolder::Player(test::kPanelUid));
    OpenOptions();
    Tap("UI Root/Option/Panel/Grid/Language/SelectButton");
    EXPECT_TRUE(IsActive("UI Root/Option/OptionLanguage"));
    Tap("UI Root/Option/OptionLanguage/Panel/Grid/Japanese/Toggle");
    // Read while the list is still open: the choice is stored at the tap, not when the list
    // closes.
    EXPECT_EQ(Prefs().GetString("Language"), "Japanese");
    EXPECT_EQ(LabelText("UI Root/Option/Panel/Grid/Language/SelectButton/Label"), "日本語");
    // Korean was marked when the window opened, so both rows have to change their sprite for the
    // mark to move.
    EXPECT_EQ(At("UI Root/Option/OptionLanguage/Panel/Grid/Japanese")->Get<ui::Sprite>()->SpriteName(),
              "language_btn_1");
    EXPECT_EQ(At("UI Root/Option/OptionLanguage/Panel/Grid/Korean")->Get<ui::Sprite>()->SpriteName(),
              "language_btn_2");
    Tap("UI Root/Option/OptionLanguage/Panel/CloseButton");
    EXPECT_FALSE(IsActive("UI Root/Option/OptionLanguage"));
}

TEST(OptionRules, SupportMailEscapesSpacesAsPercent20) {
    // The space becomes %20, the plus %2B and the slash %2F. A space written as a plus would stay
    // a plus in a mailto subject.
    EXPECT_EQ(OptionCtr::EscapeURL("a b+c/d"), "a%20b%2Bc%2Fd");
    // Each Hangul syllable is three bytes in UTF-8 and so gives three escapes, as %EB%B2%84 for
    // the first.
    EXPECT_EQ(OptionCtr::EscapeURL("버그 리포트"), "%EB%B2%84%EA%B7%B8%20%EB%A6%AC%ED%8F%AC%ED%8A%B8");
    const std::string mail = OptionCtr::MailAddress();
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(mail.rfind("mailto:" + Message::Ins().FAQ_MAIL + "?subject=", 0), 0u);
    // The trailing %2F is an escaped slash, so the subject goes on after these words.
    EXPECT_NE(mail.find("%EB%B2%84%EA%B7%B8%20%EB%A6%AC%ED%8F%AC%ED%8A%B8%2F"), std::string::npos);
    EXPECT_EQ(mail.find('+'), std::string::npos);
    EXPECT_EQ(OptionCtr::ReturnLanguageName("Thai"), "ภาษาไทย");
    EXPECT_EQ(OptionCtr::ReturnLanguageName("Elvish"), "");
}

TEST_F(OptionCtrTest, SignOutShowsTheNoticeAndLoadsTheTitle) {
    MakeSave(test::SaveFolder::Player(test::kPanelUid));
    Prefs().SetInt("LOGINTYPE", 1);
    OpenOptions();
    Tap("UI Root/Option/Panel/LogoutButton");
    // The kind is cleared as soon as the button is tapped, before the player confirms the notice.
    EXPECT_EQ(Prefs().GetInt("LOGINTYPE"), -1);
    EXPECT_EQ(fakes.google.signOuts, 1);
    EXPECT_EQ(PopupText(), Message::Ins().LOGOUT_MSG);
    // Registered before the confirm loads it. The scene holds one empty object, so the test ends
    // at the change of scene.
    GetEngine().RegisterScene("StartScene", [](engine::Engine& e) { e.CreateObject("TitleStandIn"); });
    ASSERT_TRUE(ClickPopup("ConfirmButton"));
    StepSeconds(1);
    EXPECT_EQ(GetEngine().ActiveScene(), "StartScene");
}

TEST_F(OptionCtrTest, RetireButtonAsksForTheDeletionPopup) {
    MakeSave(test::SaveFolder::Player(test::kPanelUid));
    OpenOptions();
    Listen({EVENT_TYPE::OPEN_RETIRE_MESSAGE, EVENT_TYPE::CLOSE_OPTION});
    Tap("UI Root/Option/Panel/RetireButton");
    Tap("UI Root/Option/Panel/CloseButton");
    // The whole list is compared, so an event posted twice or in the other order fails too.
    EXPECT_EQ(posted, (std::vector<EVENT_TYPE>{EVENT_TYPE::OPEN_RETIRE_MESSAGE, EVENT_TYPE::CLOSE_OPTION}));
}

// Linking a guest account to Google: the sign-in, the check whether that account holds a save,
// and the link, for each way they can go.
class OptionLinkTest : public OptionCtrTest {
protected:
    // The guest kind is stored before the window opens, so these tests start from an unlinked
    // account.
    void SetUp() override {
        MakeSave(test::SaveFolder::Player(test::kPanelUid));
        Prefs().SetInt("LOGINTYPE", 0);
        GetEngine().RegisterScene("StartScene", [](engine::Engine& e) { e.CreateObject("TitleStandIn"); });
        OpenOptions();
    }
    // Waits for a popup or for linkSettled, and fails the test if neither comes.
    void Link() {
        ASSERT_TRUE(Click("UI Root/Option/Panel/AuthButton"));
        StepUntil([&] { return Popup() != nullptr || linkSettled(); });
        StepSeconds(0.5);
    }
    // Never true by default, which suits the links that end in a popup. A test whose link ends
    // without one sets its own condition.
    std::function<bool()> linkSettled = [] { return false; };
};

TEST_F(OptionLinkTest, ANewGoogleAccountLinksAndRestartsTheGame) {
    Link();
    EXPECT_EQ(PopupText(), Message::Ins().LOGINTYPE_CHANGE_SUCCESS);
    EXPECT_EQ(Prefs().GetInt("LOGINTYPE"), 1);
    // The login manager lets go of the window once the link is over.
    EXPECT_EQ(LoginManager::Ins().optionCtr(), nullptr);
    ASSERT_TRUE(ClickPopup("ConfirmButton"));
    StepSeconds(1);
    EXPECT_EQ(GetEngine().ActiveScene(), "StartScene");
}

TEST_F(OptionLinkTest, AnAccountWithASaveAskedNoStaysAGuest) {
    AddAccount("holder", "google");
    // AddAccount builds its id as "acct-" plus the nickname, so this sign-in returns the account
    // that already holds a save.
    fakes.google.Script(platform::SignInResult::Succeeded("acct-holder"));
    Link();
    EXPECT_EQ(PopupText(), Message::Ins().LOGINTYPE_CHANGE);
    // The kind is back at guest while the question is still up, so answering no has nothing to
    // undo.
    EXPECT_EQ(Prefs().GetInt("LOGINTYPE"), 0);
    ASSERT_TRUE(ClickPopup("NoButton"));
    StepSeconds(2);
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(Prefs().GetInt("LOGINTYPE"), 0);
    EXPECT_EQ(GetEngine().ActiveScene(), kScene);
}

TEST_F(OptionLinkTest, ALinkTheServerRefusesStoresTheGuestKindAgain) {
    // The server finds no account of this device to link.
    EXPECT_TRUE(server.Server().State().Transaction([](sqlite3* db) {
        // Changes every account, so that none matches this device any more.
        return sqlite3_exec(db, "UPDATE accounts SET device_id = 'elsewhere0'", nullptr, nullptr, nullptr) ==
               SQLITE_OK;
    }));
    // The stored kind goes 1 (sign-in), 0 (the check's answer), 1 (the link request), 0 (refused).
    std::vector<int> kinds;
    // Runs once a frame and also keeps the record, adding a kind only when it differs from the
    // last. The guest kind from before the sign-in is left out, and the fourth entry ends the
    // wait.
    linkSettled = [&] {
        if (fakes.google.signIns == 0) return false;
        const int kind = Prefs().GetInt("LOGINTYPE");
        if (kinds.empty() || kinds.back() != kind) kinds.push_back(kind);
        return kinds.size() == 4;
    };
    Link();
    EXPECT_EQ(kinds, (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(Prefs().GetInt("LOGINTYPE"), 0);
}

TEST_F(OptionLinkTest, AFailedOrCancelledSignInStoresTheGuestKindAgain) {
    for (platform::SignInResult outcome :
         {platform::SignInResult::Failed("no network"), platform::SignInResult::Cancelled()}) {
        fakes.google.Script(outcome);
        // Clicks directly, since Link would wait for a popup that does not come here. The second
        // round also shows that the button works again after a failure.
        ASSERT_TRUE(Click("UI Root/Option/Panel/AuthButton"));
        StepSeconds(1);
        EXPECT_EQ(Prefs().GetInt("LOGINTYPE"), 0);
        EXPECT_EQ(LoginManager::Ins().optionCtr(), nullptr);
        EXPECT_EQ(Popup(), nullptr);
    }
}

TEST_F(OptionLinkTest, TheLinkButtonOnAGoogleAccountDoesNothing) {
    // Changed after the window was opened, so the button has to go by the kind stored at the time
    // of the click.
    Prefs().SetInt("LOGINTYPE", 1);
    ASSERT_TRUE(Click("UI Root/Option/Panel/AuthButton"));
    StepSeconds(1);
    EXPECT_EQ(fakes.google.signIns, 0);
}

}  // namespace
}  // namespace volix
