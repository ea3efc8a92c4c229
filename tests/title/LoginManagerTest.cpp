/*
 * Exercises signing in and out with fake platform services, so no server or real account is
 * involved. The fixture loads a title scene, and a test scripts the fakes, calls Login or Logout
 * with a type number, and steps frames where the sign-in takes time. The outcome is read from
 * three places that must agree: the stored LOGINTYPE, the uid held by the manager, and signInUid
 * in GameDataManager. In the tests, 1 is Google, 3 is Twitter and -1 means no type is stored.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "server/GameDataManager.h"
#include "support/FakePlatform.h"
#include "support/SceneTest.h"
#include "title/LoginManager.h"
#include "title/StartSceneManager.h"

namespace volix {
namespace {

// The options panel's side of a Google link, counting its runs.
class FakeOptionCtr : public engine::Component, public OptionCtrLink {
public:
    // The co_return makes this a coroutine that ends without waiting, so one started link is one
    // count in runs.
    engine::Routine GoogleLogin() override {
        ++runs;
        co_return;
    }
    int runs = 0;
};

// The sign-in manager of a title drawn without its road (no server is needed).
class LoginManagerTest : public test::SceneTest {
protected:
    // The fakes member is built before this body runs, so the scene already finds the fake
    // services when it loads.
    LoginManagerTest() { LoadScene("TitleShowcase"); }
    LoginManager& Login() { return LoginManager::Ins(); }
    engine::Preferences& Prefs() { return GetEngine().GetPreferences(); }

    test::ScopedFakePlatform fakes;
};

TEST_F(LoginManagerTest, InitStoresNoTypeAndForgetsTheLastSignIn) {
    // Reading with -99 as the default separates a stored -1 from a key that was never written.
    EXPECT_EQ(Prefs().GetInt("LOGINTYPE", -99), -1);
    EXPECT_EQ(Login().getLoginType(), std::nullopt);
    // Leaves traces of an earlier sign-in for the second Init: the uid must go, while the stored
    // type 3 must stay.
    GameDataManager::Ins().signInUid = "left-over";
    Prefs().SetInt("LOGINTYPE", 3);
    Login().Init(nullptr);
    EXPECT_EQ(Prefs().GetInt("LOGINTYPE", -99), 3) << "a stored type stays";
    EXPECT_EQ(Login().getLoginType(), "twitter");
    EXPECT_FALSE(GameDataManager::Ins().signInUid.has_value());
    EXPECT_FALSE(Login().getUid().has_value());
}

TEST_F(LoginManagerTest, AGoogleSignInAsksForTheTokenOnceAndHandsTheLinkToTheOptionsPanel) {
    auto& option = GetEngine().CreateObject("Options").Add<FakeOptionCtr>();
    // The same object is passed twice because it is both the component and the link the manager
    // calls.
    Login().SetOptionCtr(&option, &option);
    Prefs().SetInt("LOGINTYPE", 0);
    Login().Login(1);
    // Checked before any frame has passed, so the new type is stored at once and not when the
    // sign-in succeeds. A failure therefore has to put the old one back.
    EXPECT_EQ(Prefs().GetInt("LOGINTYPE", -99), 1) << "set before the sign-in";
    StepFrames(2);
    EXPECT_EQ(option.runs, 1);
    EXPECT_EQ(Login().getUid(), fakes.google.defaultUserId);
    EXPECT_EQ(GameDataManager::Ins().signInUid, fakes.google.defaultUserId);
    ASSERT_TRUE(fakes.google.config.has_value());
    EXPECT_TRUE(fakes.google.config->requestIdToken);
    EXPECT_TRUE(fakes.google.config->requestEmail);
    EXPECT_FALSE(fakes.google.config->useGameSignIn);
    EXPECT_EQ(fakes.google.config->webClientId, GetEngine().GetSettings().GetString("google_web_client_id"));
    EXPECT_GE(fakes.push.availabilityChecks, 1);

    // The configuration given first stays in force.
    GetEngine().GetSettings().Set("google_web_client_id", "changed");
    Login().Login(1);
    StepFrames(2);
    EXPECT_NE(fakes.google.config->webClientId, "changed");
    EXPECT_EQ(option.runs, 2);
}

TEST_F(LoginManagerTest, AFailedOrCancelledGoogleSignInRestoresTheTypeAndShowsThePanel) {
    engine::GameObject* panel = At("UI Root/AnchorCenter/LoginPanel");
    ASSERT_NE(panel, nullptr);
    // A failure and a cancel must end the same way for the player.
    for (auto outcome : {platform::SignInResult::Failed("offline"), platform::SignInResult::Cancelled()}) {
        // Each pass starts from no type and a hidden panel, so the second outcome cannot pass on
        // what the first one left.
        Prefs().SetInt("LOGINTYPE", -1);
        panel->SetActive(false);
        fakes.google.Script(outcome);
        Login().Login(1);
        StepFrames(2);
        EXPECT_EQ(Prefs().GetInt("LOGINTYPE", -99), -1);
        EXPECT_TRUE(panel->ActiveSelf()) << "the player has something to press again";
    }
}

TEST_F(LoginManagerTest, ATwitterAccountAlreadyLoggedInIsTakenAtOnce) {
    fakes.twitter.current = platform::TwitterAccount{4242, "someone"};
    auto& option = GetEngine().CreateObject("Options").Add<FakeOptionCtr>();
    Login().SetOptionCtr(&option, &option);
    // With no start scene set, the login must still complete.
    Login().startScene = nullptr;
    Login().Login(3);
    // No frames are stepped: the numeric account id 4242 becomes the uid "4242" during the call
    // itself. The log-in count of 0 below shows that the service was not asked again.
    EXPECT_EQ(Login().getUid(), "4242");
    EXPECT_EQ(Prefs().GetInt("LOGINTYPE", -99), 3);
    EXPECT_EQ(fakes.twitter.logIns, 0);
}

// stored is the type before the call, n the argument to Logout and after the type expected to
// remain. The last two fields count the calls that must reach each service.
struct LogoutCase {
    const char* name;
    int stored;
    int n;
    bool twitterLoggedIn;
    int after;
    int googleSignOuts;
    int twitterLogOuts;
};

class LogoutTest : public LoginManagerTest, public ::testing::WithParamInterface<LogoutCase> {};

TEST_P(LogoutTest, ClearsTheStoredTypeOnlyForAnAccountThatIsSignedIn) {
    const LogoutCase& c = GetParam();
    Prefs().SetInt("LOGINTYPE", c.stored);
    if (c.twitterLoggedIn) fakes.twitter.current = platform::TwitterAccount{7, "t"};
    Login().Logout(c.n);
    EXPECT_EQ(Prefs().GetInt("LOGINTYPE", -99), c.after);
    EXPECT_EQ(fakes.google.signOuts, c.googleSignOuts);
    EXPECT_EQ(fakes.twitter.logOuts, c.twitterLogOuts);
}

// Guest, Google and a logged-in Twitter account go back to -1. Twitter without a current account
// keeps 3, and type 2 keeps 2, with no service called in either case.
INSTANTIATE_TEST_SUITE_P(Table, LogoutTest,
                         ::testing::Values(LogoutCase{"Guest", 0, 0, false, -1, 0, 0},
                                           LogoutCase{"Google", 1, 1, false, -1, 1, 0},
                                           LogoutCase{"TwitterLoggedIn", 3, 3, true, -1, 0, 1},
                                           LogoutCase{"TwitterNotLoggedIn", 3, 3, false, 3, 0, 0},
                                           LogoutCase{"Facebook", 2, 2, false, 2, 0, 0}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace volix
