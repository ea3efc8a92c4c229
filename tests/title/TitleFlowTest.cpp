/*
 * Plays the title against the local server, from launch to the first stop that needs the player
 * and on to the main scene, a popup or the login panel. A test first arranges server switches,
 * accounts and preferences, then calls Launch, then presses buttons and steps frames until the
 * expected state shows. Outcomes are read from the scene, the preferences, the local player
 * database and the server's account table. The login table runs on the same fixture, with one row
 * for each mix of accounts, stored type and press.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "LocalServer.h"
#include "core/Message.h"
#include "services/SoundManager.h"
#include "title/StartSceneManager.h"
#include "title/TitleFixture.h"
#include "ui/Controls.h"

namespace volix {
namespace {

// Roots for child paths. They are plain character pointers, so each use that appends a child wraps
// them in std::string first.
constexpr const char* kTerms = "UI Root/AnchorCenter/TermsPanel";
constexpr const char* kInput = "UI Root/AnchorCenter/InputPanel";
constexpr const char* kLogin = "UI Root/AnchorCenter/LoginPanel";

// Adds the title's steps and two database probes to the shared fixture. An ASSERT that fails
// inside one of the void helpers leaves that helper, not the test that called it.
class TitleFlowTest : public test::TitleTest {
protected:
    // Launches the title and waits until it shows one of its stops: terms, login panel, a
    // popup or the main scene.
    void Launch() {
        LoadScene("StartScene");
        ASSERT_TRUE(Until([&] { return AtAStop(); })) << "the title never stopped";
    }
    // A popup counts as a stop, so Launch also returns for maintenance, a version mismatch or a
    // failed request. The nickname panel is left out because it opens after the terms are
    // confirmed.
    bool AtAStop() { return IsActive(kTerms) || IsActive(kLogin) || InMainScene() || Popup() != nullptr; }
    // Confirms the terms and types a nickname into the field.
    void TypeNickname(const std::string& nick) {
        // The terms must be showing, so this works once per launch. Tests that try several names
        // write to the field directly after the first.
        ASSERT_TRUE(IsActive(kTerms));
        ASSERT_TRUE(Click(std::string(kTerms) + "/Popup/ConfirmButton"));
        ASSERT_TRUE(Until([&] { return IsActive(kInput); }));
        auto* field = At(std::string(kInput) + "/InputPopup/Input")->Get<ui::InputField>();
        field->SetValue(nick);
    }
    // Returns right after the click; the caller waits for the panel, popup or scene it expects.
    void PressConfirmNickname() { ASSERT_TRUE(Click(std::string(kInput) + "/ConfirmButton")); }
    // Steps until the main scene is there, noting whether the full overlay showed on the way.
    bool EnterMainScene(bool* sawOverlay = nullptr) {
        // The overlay is sampled inside the wait because it may be down again by the time the main
        // scene is ready. The flag is set and not cleared here, so the caller starts it at false.
        const bool arrived = Until([&] {
            if (sawOverlay != nullptr && IsActive(std::string(test::kLoading) + "/BlackBg"))
                *sawOverlay = true;
            // The scene's name alone is not enough: the tests read the nickname label next, so the
            // wait holds until that label is active too.
            return InMainScene() && IsActive("UI Root/AnchorCenter/Info/NicknameLabel");
        });
        StepFrames(1);  // its start-up
        return arrived;
    }
    // Gives the first column of the first row as text, "NULL" for an SQL null, and an empty string
    // when there is no row or the statement does not compile. It uses its own connection to the
    // file in the data folder.
    std::string PlayerDb(const std::string& sql) {
        sqlite3* db = nullptr;
        sqlite3_open((DataDir() / GameDataManager::PDB_NAME).c_str(), &db);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
        std::string out;
        if (sqlite3_step(statement) == SQLITE_ROW) {
            // The text belongs to the statement, so it is copied into the result before the
            // statement is finalized.
            const auto* text = sqlite3_column_text(statement, 0);
            out = text ? reinterpret_cast<const char*>(text) : "NULL";
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return out;
    }
    // Looks through the database files in the server's state folder for one with an accounts
    // table. The result stays -1 when none has it, so an expected 0 also shows that the table was
    // found.
    int AccountsOnServer() {
        sqlite3* db = nullptr;
        int count = -1;
        for (const auto& entry : std::filesystem::directory_iterator(server.StateDir())) {
            if (entry.path().extension() != ".sqlite" && entry.path().extension() != ".db") continue;
            sqlite3_open(entry.path().c_str(), &db);
            sqlite3_stmt* statement = nullptr;
            // A database without the table fails to prepare and leaves the count alone. The
            // statement is then null, which sqlite3_finalize accepts.
            if (sqlite3_prepare_v2(db, "SELECT count(*) FROM accounts", -1, &statement, nullptr) ==
                    SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW)
                count = sqlite3_column_int(statement, 0);
            sqlite3_finalize(statement);
            sqlite3_close(db);
        }
        return count;
    }
    // Changes a copy of the current switches and puts it back whole, so switches set earlier keep
    // their values.
    void Switch(const std::function<void(localserver::ServerSwitches&)>& change) {
        localserver::ServerSwitches switches = server.Server().Switches();
        change(switches);
        server.Server().SetSwitches(switches);
    }
    // Null while no object of that name exists, or when it lacks the component; the caller must be
    // in the title scene.
    StartSceneManager* Title() {
        engine::GameObject* object = GetEngine().FindObject(StartSceneManager::kObjectName);
        return object != nullptr ? object->Get<StartSceneManager>() : nullptr;
    }
};

TEST_F(TitleFlowTest, ANewDeviceReadsTheTermsNamesItselfAndArrivesInTheMainScene) {
    Launch();
    ASSERT_TRUE(IsActive(kTerms));
    EXPECT_FALSE(IsActive(kInput)) << "the nickname waits for the terms";
    EXPECT_EQ(GetEngine().GetScreen().targetFrameRate, 60);
    EXPECT_TRUE(GetEngine().GetScreen().keepAwake);
    EXPECT_FALSE(GetEngine().GetInput().MultiTouchEnabled());
    // The launch has ended by now, so a scale below 1 would mean the tween was still running or
    // had been cut short.
    EXPECT_EQ(At("UI Root/AnchorCenter/Panel/Title")->LocalScale().x, 1.0f)
        << "the title tween ran to its end";

    // The terms of service open in the web view and close again.
    ASSERT_TRUE(Click(std::string(kTerms) + "/Popup/ServiceLabel"));
    ASSERT_EQ(fakes.webView.openings.size(), 1u);
    // Made from the game server's address, and the server really serves it.
    EXPECT_EQ(fakes.webView.openings[0]->url, server.Server().BaseUrl() + "board/terms");
    // Asks the server itself, since the faked web view records an address without proving that a
    // page exists there.
    const auto page = server.Client()->Get("/board/terms");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    ASSERT_TRUE(Click("UI Root/PF_ShowLandmark/Sprite/buttonClose"));
    StepFrames(2);
    EXPECT_TRUE(fakes.webView.openings[0]->closed);
    ASSERT_TRUE(Click(std::string(kTerms) + "/Popup/InformationLabel"));
    ASSERT_EQ(fakes.webView.openings.size(), 2u);
    EXPECT_EQ(fakes.webView.openings[1]->url, server.Server().BaseUrl() + "board/privacy");
    ASSERT_TRUE(Click("UI Root/PF_ShowLandmark/Sprite/buttonClose"));

    // The inner space is deliberate: the label, the main scene and the player database must all
    // show the name without it.
    TypeNickname("여 행자");
    // Confirming the terms inside TypeNickname switches both on. The default of 0 makes a missing
    // key fail.
    EXPECT_EQ(GetEngine().GetPreferences().GetInt("PUSH", 0), 1);
    EXPECT_EQ(GetEngine().GetPreferences().GetInt("NIGHT_ADS", 0), 1);
    // Three Hangul syllables read as 6, so the label counts two for each; their UTF-8 length would
    // be 9.
    EXPECT_EQ(LabelText(std::string(kInput) + "/InputPopup/ByteLabel"), "6byte") << "the space went as typed";
    PressConfirmNickname();

    bool sawOverlay = false;
    ASSERT_TRUE(EnterMainScene(&sawOverlay));
    EXPECT_TRUE(sawOverlay);
    const std::string tip = LabelText(std::string(test::kLoading) + "/TipTitle/Label");
    const auto& tips = *GameDataManager::Ins().RefTipList;
    // Which tip is shown is not fixed, so the text has to match some entry of the loaded tip
    // table.
    EXPECT_TRUE(std::any_of(tips.begin(), tips.end(), [&](const r_tip& t) { return t._tip_text() == tip; }))
        << tip;
    // Arrival and the end of the overlay are separate steps; these frames give the main scene time
    // to take it down.
    StepFrames(2);
    EXPECT_FALSE(IsActive(test::kLoading)) << "the main scene takes the overlay down";
    EXPECT_FALSE(GameSceneManager::Ins().isLoading);
    EXPECT_EQ(LabelText("UI Root/AnchorCenter/Info/NicknameLabel"), "여행자");
    EXPECT_EQ(PlayerDb("SELECT count(*) FROM p_info"), "1");
    EXPECT_EQ(PlayerDb("SELECT nickname FROM p_info"), "여행자");
    // The default of -1 tells a stored 0 from a key that was not written.
    EXPECT_EQ(GetEngine().GetPreferences().GetInt("LandmarkCheckCount", -1), 0);
    EXPECT_EQ(GetEngine().GetPreferences().GetInt("LandmarkCheckNew", -1), 0);
    EXPECT_EQ(GetEngine().GetPreferences().GetInt("FirstConnect", -1), 0);

    // The next launch goes straight in.
    Relaunch();
    Launch();
    EXPECT_FALSE(IsActive(kTerms));
    EXPECT_FALSE(IsActive(kLogin));
    ASSERT_TRUE(EnterMainScene());
    EXPECT_EQ(LabelText("UI Root/AnchorCenter/Info/NicknameLabel"), "여행자");
    // Still one account after two launches, so the second one logged in and created nothing.
    EXPECT_EQ(AccountsOnServer(), 1);
}

TEST_F(TitleFlowTest, TakenAndBannedNicknamesShowTheErrorPanelAndLetThePlayerRetype) {
    // Another device holds "Taken".
    const auto made = server.Post("Login/CreatePlayer",
                                  {{"nick", "Taken"},
                                   {"id", "otherdev01"},
                                   {"device_id", "otherdev01"},
                                   {"login_type", "guest"},
                                   {"store_type", "play"}},
                                  test::UtcSendTime(12, 0, 0));
    ASSERT_EQ(made.status, 200);
    Launch();
    // Opens the nickname panel. The loop writes the name again because each pass begins with a
    // field that may have been emptied.
    TypeNickname("Taken");
    const std::string error = "UI Root/AnchorCenter/PopupPanel";
    for (const auto& [nick, text] :
         {std::pair<std::string, std::string>{"Taken", Message::Ins().NICK_ALREADY_USE},
          {"운영자", Message::Ins().NICK_IS_NG_WORD}}) {
        SCOPED_TRACE(nick);
        At(std::string(kInput) + "/InputPopup/Input")->Get<ui::InputField>()->SetValue(nick);
        PressConfirmNickname();
        ASSERT_TRUE(Until([&] { return IsActive(error); }));
        EXPECT_EQ(LabelText(error + "/ErrorPopup/InfoLabel"), text);
        EXPECT_FALSE(IsActive(kInput));
        ASSERT_TRUE(Click(error + "/ConfirmButton"));
        ASSERT_TRUE(Until([&] { return IsActive(kInput); }));
        EXPECT_FALSE(IsActive(error));
        // Confirming the error empties the field, so the refused name cannot be sent again by
        // pressing confirm twice.
        EXPECT_EQ(At(std::string(kInput) + "/InputPopup/Input")->Get<ui::InputField>()->Value(), "");
    }
    // The one account is the other device's; neither refused name added a row.
    EXPECT_EQ(AccountsOnServer(), 1);
}

struct NickCase {
    const char* nick;
    const char* popup;  // empty: the request goes out
};

TEST_F(TitleFlowTest, TheRuleStopsBadNicknamesBeforeAnyRequest) {
    Launch();
    const Message& m = Message::Ins();
    // The popup pointers borrow the message strings, so those must stay unchanged while the cases
    // are in use. Empty, one letter and seven syllables (14 at two each) share one message; the
    // underscore has its own.
    const NickCase cases[] = {{"", m.NICKNAME_EXCEPTION_NOT_ALLOW.c_str()},
                              {"a", m.NICKNAME_EXCEPTION_NOT_ALLOW.c_str()},
                              {"일곱글자입니다", m.NICKNAME_EXCEPTION_NOT_ALLOW.c_str()},
                              {"abc_", m.CANT_USE_SPECIAL_CHARACTER.c_str()}};
    // Only gets the nickname panel open; the loop supplies the names.
    TypeNickname("");
    for (const NickCase& c : cases) {
        SCOPED_TRACE(c.nick);
        At(std::string(kInput) + "/InputPopup/Input")->Get<ui::InputField>()->SetValue(c.nick);
        PressConfirmNickname();
        ASSERT_TRUE(Until([&] { return Popup() != nullptr; }, 120));
        EXPECT_EQ(PopupText(), c.popup);
        // PressPopup also steps a second, so the popup is gone before the next pass waits for one.
        // Otherwise the old popup would satisfy that wait.
        PressPopup("ConfirmButton");
        EXPECT_EQ(At(std::string(kInput) + "/InputPopup/Input")->Get<ui::InputField>()->Value(), "")
            << "the rule's popup empties the field";
        EXPECT_TRUE(IsActive(kInput));
    }
    // Zero, not -1: the accounts table is there and empty.
    EXPECT_EQ(AccountsOnServer(), 0);
}

}  // namespace
}  // namespace volix

namespace volix {
namespace {

enum class Press { None, Guest, Google, Twitter, StoredFace };
// LoginPanel and ChoiceFace both mean that the player is still at the login panel; ChoiceFace also
// checks which of its two faces is up.
enum class Landing { MainScene, LoginPanel, ChoiceFace, NoGuestPopup };

struct Account {
    int type;  // 0 guest, 1 google, 3 twitter
    const char* nick;
};

// One row of the table: what exists before the launch, what the player presses, and where that
// must lead.
struct LoginCase {
    const char* name;
    std::vector<Account> accounts;
    // Written to LOGINTYPE before the launch; -1 stands for no choice yet.
    int storedType;
    Press press;
    // Error and Cancelled are scripted into the fakes; Success leaves them at their default
    // answer.
    platform::SignInStatus outcome;
    Landing landing;
    int typeAfter;
    // Read for MainScene rows alone; the other rows leave it empty.
    const char* nickAfter;  // the account the main scene shows, when it is reached
};

class LoginTableTest : public TitleFlowTest, public ::testing::WithParamInterface<LoginCase> {
protected:
    // Expects the login panel to be up unless the press is None, which is for rows where the
    // launch decides by itself.
    void PressFor(Press press) {
        const std::string panel = std::string(kLogin) + "/BG/Panel/";
        switch (press) {
            case Press::None:
                return;
            case Press::Guest:
                ASSERT_TRUE(Click(panel + "buttonGuest"));
                break;
            case Press::Google:
                ASSERT_TRUE(Click(panel + "buttonGoogle"));
                break;
            case Press::Twitter:
                ASSERT_TRUE(Click(panel + "buttonTwitter"));
                break;
            case Press::StoredFace:
                // The stored-login face, with the guest type stored meanwhile.
                GetEngine().GetPreferences().SetInt("LOGINTYPE", 0);
                // The preference changed after the panel was set up, so the icon is set again
                // before the face is shown.
                Title()->SetPlatformIcon();
                // The faces are swapped by hand: the row launches with -1 stored to stop at the
                // panel, and the stored-login face has to be up for the click.
                At(std::string(kLogin) + "/BG")->SetActive(false);
                At(std::string(kLogin) + "/BG2")->SetActive(true);
                ASSERT_TRUE(Click(std::string(kLogin) + "/BG2"));
                break;
        }
    }
};

// The order of preparation matters: accounts, then the stored type, then the scripted sign-in, and
// the launch last, since it acts on all three.
TEST_P(LoginTableTest, LandsWhereTheAccountsTheStoredTypeAndTheSignInLead) {
    const LoginCase& c = GetParam();
    const std::string google = fakes.google.defaultUserId;
    const std::string twitter = std::to_string(fakes.twitter.defaultUserId);
    // Google accounts are made with the id the fake signs in with by default, so a successful
    // press leads to the account made here. The same holds for Twitter.
    for (const Account& a : c.accounts) MakeAccount(a.type, a.type == 1 ? google : twitter, a.nick);
    // Comes after the accounts because MakeAccount writes LOGINTYPE for its own use and then
    // restores the earlier value.
    GetEngine().GetPreferences().SetInt("LOGINTYPE", c.storedType);
    // Both fakes are scripted to fail, so one outcome serves Google and Twitter rows alike. A
    // cancelled outcome is scripted for Google alone.
    if (c.outcome == platform::SignInStatus::Error) {
        fakes.google.Script(platform::SignInResult::Failed("no account"));
        fakes.twitter.Script(platform::SignInResult::Failed("no account"));
    } else if (c.outcome == platform::SignInStatus::Cancelled) {
        fakes.google.Script(platform::SignInResult::Cancelled());
    }
    Launch();
    PressFor(c.press);
    switch (c.landing) {
        case Landing::MainScene:
            ASSERT_TRUE(EnterMainScene());
            EXPECT_EQ(LabelText("UI Root/AnchorCenter/Info/NicknameLabel"), c.nickAfter);
            break;
        case Landing::LoginPanel:
        case Landing::ChoiceFace:
            // Staying put cannot be waited for, so two seconds pass first to let a mistaken entry
            // into the main scene show itself.
            StepSeconds(2);
            EXPECT_TRUE(IsActive(kLogin));
            EXPECT_FALSE(InMainScene());
            if (c.landing == Landing::ChoiceFace) {
                EXPECT_TRUE(IsActive(std::string(kLogin) + "/BG"));
                EXPECT_FALSE(IsActive(std::string(kLogin) + "/BG2"));
            }
            break;
        case Landing::NoGuestPopup:
            ASSERT_TRUE(Until([&] { return Popup() != nullptr; }, 300));
            EXPECT_EQ(PopupText(), Message::Ins().START_NO_GUEST_ACCOUNT);
            EXPECT_TRUE(IsActive(kLogin)) << "the panel stays for another choice";
            break;
    }
    // The type changes when a choice succeeds: GoogleSignedIn goes from -1 to 1, while GoogleError
    // stays at -1. LoginType answers -99 for a missing key, so -1 here is a stored value.
    EXPECT_EQ(LoginType(), c.typeAfter);
    if (c.press == Press::StoredFace) {
        const auto& played = SoundManager::Instance().PlayedClips();
        // Searches all the played clips, since other sounds may come before or after the touch.
        EXPECT_NE(std::find(played.begin(), played.end(), SoundManager::EffectPath(8200001)), played.end())
            << "the stored face plays the plain touch sound";
    }
}

using S = platform::SignInStatus;
// With no press, a single account goes straight in, two accounts without a stored type stop at the
// panel, and two with type 1 stored enter as "Google". The other rows start at -1 so that the
// launch stops and the press decides. The row names become the test names.
INSTANTIATE_TEST_SUITE_P(
    Table, LoginTableTest,
    ::testing::Values(
        LoginCase{"OneAccount", {{0, "Solo"}}, -1, Press::None, S::Success, Landing::MainScene, -1, "Solo"},
        LoginCase{"TwoAccountsNoStoredType",
                  {{0, "Guest"}, {1, "Google"}},
                  -1,
                  Press::None,
                  S::Success,
                  Landing::LoginPanel,
                  -1,
                  ""},
        LoginCase{"TwoAccountsStoredGoogleGoesWhereThePlayerLeft",
                  {{0, "Guest"}, {1, "Google"}},
                  1,
                  Press::None,
                  S::Success,
                  Landing::MainScene,
                  1,
                  "Google"},
        LoginCase{"Guest",
                  {{0, "Guest"}, {1, "Google"}},
                  -1,
                  Press::Guest,
                  S::Success,
                  Landing::MainScene,
                  0,
                  "Guest"},
        LoginCase{"GuestWithoutAGuestAccount",
                  {{1, "Google"}, {3, "Twitter"}},
                  -1,
                  Press::Guest,
                  S::Success,
                  Landing::NoGuestPopup,
                  -1,
                  ""},
        LoginCase{"GoogleSignedIn",
                  {{1, "Google"}, {0, "Guest"}},
                  -1,
                  Press::Google,
                  S::Success,
                  Landing::MainScene,
                  1,
                  "Google"},
        LoginCase{"GoogleError",
                  {{0, "Guest"}, {1, "Google"}},
                  -1,
                  Press::Google,
                  S::Error,
                  Landing::LoginPanel,
                  -1,
                  ""},
        LoginCase{"GoogleCancelled",
                  {{0, "Guest"}, {1, "Google"}},
                  -1,
                  Press::Google,
                  S::Cancelled,
                  Landing::LoginPanel,
                  -1,
                  ""},
        LoginCase{"TwitterLoggedIn",
                  {{3, "Twitter"}, {0, "Guest"}},
                  -1,
                  Press::Twitter,
                  S::Success,
                  Landing::MainScene,
                  3,
                  "Twitter"},
        LoginCase{"TwitterFailed",
                  {{0, "Guest"}, {3, "Twitter"}},
                  -1,
                  Press::Twitter,
                  S::Error,
                  Landing::ChoiceFace,
                  -1,
                  ""},
        LoginCase{"StoredFace",
                  {{0, "Guest"}, {1, "Google"}},
                  -1,
                  Press::StoredFace,
                  S::Success,
                  Landing::MainScene,
                  0,
                  "Guest"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace volix

namespace volix {
namespace {

TEST_F(TitleFlowTest, MaintenanceStopsTheTitleAndItsButtonQuits) {
    // Set before the launch, because the title learns of maintenance while it starts up.
    Switch([](localserver::ServerSwitches& s) { s.maintenance = true; });
    Launch();
    // Must end the test on failure, as the next check looks inside the popup.
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(LabelText(Popup(), "ConfirmButton/Label"), Message::Ins().EXIT);
    EXPECT_FALSE(IsActive(kTerms));
    PressPopup("ConfirmButton");
    EXPECT_TRUE(GetEngine().QuitRequested());
}

TEST_F(TitleFlowTest, AListedDevicePassesMaintenance) {
    Switch([](localserver::ServerSwitches& s) { s.maintenance = true; });
    // The list is compared with what DevicePrefix makes of the identifier, so the entry holds that
    // and not the full identifier. It has to be in place before the launch.
    Define::Ins().enableDeviceID[7] = DevicePrefix(GetEngine().GetDevice().UniqueIdentifier());
    Launch();
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_TRUE(IsActive(kTerms));
}

TEST_F(TitleFlowTest, AnotherVersionSendsThePlayerToTheStore) {
    Switch([](localserver::ServerSwitches& s) { s.clientVersion = "2.0.0"; });
    Launch();
    EXPECT_EQ(PopupText(), Message::Ins().NEW_VERSION_EXISTS);
    PressPopup("ConfirmButton");
    ASSERT_FALSE(GetEngine().GetDevice().OpenedUrls().empty());
    EXPECT_EQ(GetEngine().GetDevice().OpenedUrls().back(), "market://details?id=com.volix.game");
    // Going to the store does not let the title continue: a second later the terms are still down.
    StepSeconds(1);
    EXPECT_FALSE(IsActive(kTerms));
}

TEST_F(TitleFlowTest, AServerThatIsDownAtFirstIsAskedAgain) {
    // Fails the next request to this path once. The launch uses that up, so the request sent by
    // YesButton gets through.
    Switch([](localserver::ServerSwitches& s) { s.failNext["Init/GetServerInfo"] = 1; });
    Launch();
    EXPECT_EQ(PopupText(), Message::Ins().REQUEST_FAIL);
    PressPopup("YesButton");
    ASSERT_TRUE(Until([&] { return IsActive(kTerms); }));
}

TEST_F(TitleFlowTest, ALoginThatFailsOnceIsRetriedAndTheAccountMadeOnce) {
    Launch();
    TypeNickname("재시도");
    // Armed just before the confirm, and for the login rather than the creation. The account
    // therefore already exists on the server when the popup appears, and the retry has to log in
    // to it.
    Switch([](localserver::ServerSwitches& s) { s.failNext["Login/PlayerLogin"] = 1; });
    PressConfirmNickname();
    ASSERT_TRUE(Until([&] { return Popup() != nullptr; }));
    EXPECT_EQ(PopupText(), Message::Ins().REQUEST_FAIL);
    EXPECT_FALSE(InMainScene());
    PressPopup("YesButton");
    bool sawOverlay = false;
    ASSERT_TRUE(EnterMainScene(&sawOverlay));
    EXPECT_EQ(LabelText("UI Root/AnchorCenter/Info/NicknameLabel"), "재시도");
    EXPECT_EQ(AccountsOnServer(), 1) << "the creation is never sent twice";
    // The retry must not leave a second player row on the device either.
    EXPECT_EQ(PlayerDb("SELECT count(*) FROM p_info"), "1");
}

TEST_F(TitleFlowTest, AnExistingPlayerWhoseLoginFailsOnceStillArrives) {
    // Made before the failure is armed, so that none of MakeAccount's own requests can use it up.
    MakeAccount(0, "", "Regular");
    Switch([](localserver::ServerSwitches& s) { s.failNext["Login/PlayerLogin"] = 1; });
    Launch();
    ASSERT_TRUE(Until([&] { return Popup() != nullptr; }));
    EXPECT_EQ(PopupText(), Message::Ins().REQUEST_FAIL);
    PressPopup("YesButton");
    ASSERT_TRUE(EnterMainScene());
    EXPECT_EQ(LabelText("UI Root/AnchorCenter/Info/NicknameLabel"), "Regular");
}

TEST_F(TitleFlowTest, ADamagedReferenceIsFetchedAgainOnRetry) {
    // A first launch leaves the reference file; then its document is spoiled in place.
    Launch();
    ASSERT_TRUE(IsActive(kTerms));
    const auto file = DataDir() / GameDataManager::DB_NAME;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // The file stays a valid database and just its document is ruined, so opening it succeeds and
    // the trouble shows when the content is read.
    ASSERT_EQ(sqlite3_exec(db, "UPDATE r_init_data SET ref_data = 'spoiled'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed before the relaunch, so this connection does not stand in the way when the game opens
    // the same file.
    sqlite3_close(db);

    Relaunch();
    Launch();
    EXPECT_EQ(PopupText(), Message::Ins().REQUEST_FAIL);
    EXPECT_FALSE(IsActive(kTerms)) << "no road on empty tables";
    PressPopup("YesButton");
    ASSERT_TRUE(Until([&] { return IsActive(kTerms); }));
    // Reaching the terms is not enough; a filled tip table shows that the reference was loaded
    // anew.
    EXPECT_FALSE(GameDataManager::Ins().RefTipList->empty());
}

TEST_F(TitleFlowTest, AccountCreationAfterAReturnToTheTitleStillShowsTheOverlay) {
    Launch();
    GameSceneManager::Ins();  // made in the first title scene, listening on its bus
    GameDataManager::Ins().ReturnStartScene();
    // Waits for the old terms panel to go first. Without this, the next wait could be met by the
    // panel of the scene being left.
    ASSERT_TRUE(Until([&] { return !IsActive(kTerms); }, 60));
    ASSERT_TRUE(Until([&] { return IsActive(kTerms); }));
    TypeNickname("돌아옴");
    PressConfirmNickname();
    bool sawOverlay = false;
    // The manager from the first title scene has outlived it, so the overlay shows here only if
    // that manager still hears about the creation in the second.
    ASSERT_TRUE(EnterMainScene(&sawOverlay));
    EXPECT_TRUE(sawOverlay);
}

}  // namespace
}  // namespace volix
