/*
 * Checks the client's requests, from the plain tests on version, maintenance and reply code up to
 * whole calls over loopback HTTP. A test scripts the answer of a page, starts a routine on the
 * manager and steps frames until a callback runs, a popup appears or the routine ends. StubServer
 * enciphers its answer with the send time it finds in the request, while FormRecorder keeps the
 * form and sends its body unchanged. Both are read and set by the test while HTTP handlers use the
 * same fields, so they lock a mutex, and the answer has to be scripted before the routine starts.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>

#include "core/Define.h"
#include "core/JsonRows.h"
#include "core/Message.h"
#include "server/FakePopups.h"
#include "server/GameDataManager.h"
#include "server/ServerRequest.h"
#include "support/EngineTest.h"
#include "support/LoopbackServer.h"
#include "support/WebSteps.h"

namespace volix {
namespace {

TEST(VersionTest, ComparesTheFirstThreePartsAsText) {
    const std::array<std::string, 3> build = {"1", "0", "3"};
    struct Case {
        const char* key;
        bool same;
    } cases[] = {{"1.0.3", true}, {"1.0.3.7", true}, {"1.0.03", false}, {"1.0.4", false},
                 {"1.0", false},  {"", false},       {"1.0.3.", true},  {"2.0.3", false}};
    for (const Case& c : cases) EXPECT_EQ(IsSameVersion(c.key, build), c.same) << c.key;
}

TEST(MaintenanceTest, OnlyStateZeroIsMaintenanceAndOnlyExactPrefixesPass) {
    b_server_info info;
    // A negative state counts as open just like a positive one; only zero closes the service.
    for (int state : {1, 2, -1}) {
        info._client_state(state);
        EXPECT_FALSE(IsUnderMaintenance(info)) << state;
    }
    info._client_state(0);
    EXPECT_TRUE(IsUnderMaintenance(info));
    const std::vector<std::string> list = {"89dbb2be70", "2877690fd2"};
    // A list entry has to match in full and in case: the upper-case form fails, and so does the
    // value that is one character short. Cutting a longer device id down to its first ten
    // characters is left to DevicePrefix, so callers pass the prefix here.
    EXPECT_TRUE(IsDeviceAllowed("2877690fd2", list));
    EXPECT_FALSE(IsDeviceAllowed("2877690FD2", list));
    EXPECT_FALSE(IsDeviceAllowed("2877690fd", list));
    EXPECT_EQ(DevicePrefix("89dbb2be70aa11"), "89dbb2be70");
}

// A code may come as a number or as text holding a whole number, and the optional second argument
// picks another column of the same row. An empty table, the text "1.5" and a code outside the RT
// table all give nullopt, so a caller can tell a missing code from any real one, -1 included.
TEST(ReplyCodeTest, ReadsTheFirstRowOfRtByItsText) {
    EXPECT_EQ(ReplyCode(nlohmann::json::parse(R"({"RT":[{"rt":"3"}]})")), 3);
    EXPECT_EQ(ReplyCode(nlohmann::json::parse(R"({"RT":[{"rt":-1,"grt":1}]})"), "grt"), 1);
    EXPECT_EQ(ReplyCode(nlohmann::json::parse(R"({"RT":[]})")), std::nullopt);
    EXPECT_EQ(ReplyCode(nlohmann::json::parse(R"({"RT":[{"rt":"1.5"}]})")), std::nullopt);
    EXPECT_EQ(ReplyCode(nlohmann::json::parse(R"({"rt":1})")), std::nullopt);
}

// A game server answering every page with one scripted body, enciphered as the frame does
// unless the script asks for raw bytes.
class StubServer {
public:
    // The page handler is registered before the server starts, so the first request already finds
    // it.
    explicit StubServer(const CipherKeys& keys) : keys_(keys) {
        server_.Http().Post(
            R"(/page/(.+)\.aspx)", [this](const httplib::Request& req, httplib::Response& res) {
                // Handlers run on the HTTP server's threads while the test thread steps frames, so
                // the script and the counter are used under the lock.
                std::lock_guard lock(mutex_);
                ++posts_;
                // The reply cipher depends on the time of day the client sent, so this field must
                // be read before the body can be enciphered.
                const std::string st = Decode(req.get_param_value("st"));
                const auto sent = ParseSendTime(st);
                // Without a readable send time there is nothing to encipher with, so the body goes
                // out as it stands, just as for a raw script.
                if (!sent || raw_) {
                    res.set_content(body_, "text/plain");
                    return;
                }
                res.set_content(cipher::EncryptReply(body_, UtcTimeOfDay(*sent), keys_).text, "text/plain");
            });
        server_.Start();
    }
    void Answer(std::string body, bool raw = false) {
        std::lock_guard lock(mutex_);
        body_ = std::move(body);
        raw_ = raw;
    }
    // Each request that reaches a page is counted, whatever the answer, so zero shows that a call
    // was stopped before sending.
    int Posts() {
        std::lock_guard lock(mutex_);
        return posts_;
    }
    std::string Base() const { return server_.Url("/"); }

private:
    // Undoes the layers of a request field from the outside in: Base64, then AES-CBC under the
    // shared keys, then raw deflate.
    std::string Decode(const std::string& value) const {
        const auto bytes = Base64DecodeBytes(value);
        const auto plain = AesCbcDecrypt(bytes.text, keys_.aesKey, keys_.salt);
        return InflateRaw(plain.text).text;
    }
    CipherKeys keys_;
    test::LoopbackServer server_;
    std::mutex mutex_;
    std::string body_;
    bool raw_ = false;
    int posts_ = 0;
};

class RequestPatternTest : public test::EngineTest {
protected:
    RequestPatternTest() {
        GetEngine().RegisterScene("StartScene", [](engine::Engine&) {});
        LoadScene("StartScene");  // the title scene: the gate fetches nothing itself
        manager = &GameDataManager::Ins();
        popups = std::make_shared<test::FakePopups>();
        manager->popups = popups;
        manager->ServerInfo = std::make_shared<b_server_info>();
        // State 1 together with key 1.0.0 gets a call through the gate. The gate tests change one
        // of the two at a time to see what closes it.
        manager->ServerInfo->_client_state(1);
        manager->ServerInfo->_client_key("1.0.0");
        // Define is also the set of cipher keys, so the stub and the client work with the same
        // ones.
        stub = std::make_unique<StubServer>(Define::Ins());
        Define::Ins().serverPath = stub->Base();
    }

    // Runs the account check to its end; true when it called back.
    bool RunCheck() {
        // Cleared so that a callback from an earlier check is not taken for this one. The popup
        // list is not cleared here: an entry left in it ends the wait after the new request has
        // barely begun, so a test that checks twice empties the list in between.
        called = false;
        manager->StartRoutine(manager->CheckNewPlayer([this](int r, int g) {
            called = true;
            rt = r;
            grt = g;
        }));
        test::StepFramesUntil(GetEngine(), [this] { return called || !popups->shown.empty(); });
        return called;
    }

    GameDataManager* manager = nullptr;
    std::shared_ptr<test::FakePopups> popups;
    std::unique_ptr<StubServer> stub;
    bool called = false;
    int rt = 0, grt = 0;
};

// Stub and client each derive the reply cipher from the send time, one from the form it received
// and the other from the time it kept, so matching codes show that the two agree. The last check
// shows that the account check also records the device prefix.
TEST_F(RequestPatternTest, AReplyIsDecipheredWithTheSendTimeAndCalledBack) {
    stub->Answer(R"({"RT":[{"rt":2,"grt":1}]})");
    ASSERT_TRUE(RunCheck());
    EXPECT_EQ(rt, 2);
    EXPECT_EQ(grt, 1);
    EXPECT_TRUE(popups->shown.empty());
    EXPECT_EQ(manager->deviceID, manager->DevicePrefixNow());
}

TEST_F(RequestPatternTest, AMalformedReplyTakesTheRetryPathNeverTheCallback) {
    // The cases fail one layer further in each time. The first two are raw: one is no Base64, the
    // other decodes to 32 bytes, two whole AES blocks, so its length is fine and it fails in
    // deciphering. The next two decipher into text that is not a JSON object, and the last two are
    // objects without the table or the column that the callback needs.
    const struct Case {
        const char* what;
        std::string body;
        bool raw;
    } cases[] = {
        {"not Base64", "%%% not base64 %%%", true},
        {"does not decipher", Base64Encode("sixteen bytes!!!sixteen bytes!!!"), true},
        {"not JSON", "{\"RT\":[{\"rt\":1", false},
        {"not an object", "[1,2,3]", false},
        {"no RT table", R"({"rt":1})", false},
        {"no grt", R"({"RT":[{"rt":1}]})", false},
    };
    for (const Case& c : cases) {
        // Emptied before the check, which would otherwise stop at the popup of the previous case.
        popups->shown.clear();
        stub->Answer(c.body, c.raw);
        EXPECT_FALSE(RunCheck()) << c.what;
        ASSERT_EQ(popups->shown.size(), 1u) << c.what;
        EXPECT_EQ(popups->shown[0].kind, "yesno");
        EXPECT_EQ(popups->shown[0].text, Message::Ins().REQUEST_FAIL);
        EXPECT_EQ(popups->shown[0].labelType, 2);
        // The question of this case stays unanswered, so its pending retry is dropped before the
        // next case sends anything.
        manager->DropPendingRetries();
    }
}

TEST_F(RequestPatternTest, ARefusedConnectionOffersARetryThatSucceedsOnceTheServerIsBack) {
    test::RefusingPort refusing;
    Define::Ins().serverPath = refusing.Url("/");
    std::vector<EVENT_TYPE> events;
    engine::GameObject& listenerObject = GetEngine().CreateObject("Listener");
    auto& listener = listenerObject.Add<engine::Component>();
    // Both events go into one list, which therefore shows their order as well as their number.
    for (EVENT_TYPE type : {EVENT_TYPE::LIGHT_LOADING_ACTIVE, EVENT_TYPE::LIGHT_LOADING_INACTIVE})
        EventManager::Ins().AddListener(
            type, OnEvent(listener, [&events](EVENT_TYPE t, engine::Component*, const EventParams&) {
                events.push_back(t);
            }));

    EXPECT_FALSE(RunCheck());
    ASSERT_EQ(popups->shown.size(), 1u);
    EXPECT_EQ(popups->shown[0].kind, "yesno");

    stub->Answer(R"({"RT":[{"rt":1,"grt":0}]})");
    // Changed before the button is pressed: the retry uses the path in force when it runs, not the
    // one of the failed attempt, which is how it reaches the stub.
    Define::Ins().serverPath = stub->Base();
    popups->PressYes();
    // A single entry means that the failed first attempt raised neither event and that pressing
    // yes raised the active one at once, before the restart.
    EXPECT_EQ(events, std::vector<EVENT_TYPE>{EVENT_TYPE::LIGHT_LOADING_ACTIVE});
    StepSeconds(0.45);
    EXPECT_EQ(stub->Posts(), 0) << "the restart waits half a second of real time";
    test::StepFramesUntil(GetEngine(), [this] { return called; });
    EXPECT_TRUE(called);
    EXPECT_EQ(rt, 1);
    EXPECT_EQ(stub->Posts(), 1);
    // The second entry comes with the end of the retried request, so each activation is matched by
    // one deactivation.
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(RequestPatternTest, ARetryAskedUnderAnotherPopupComesOnceThatOneCloses) {
    test::RefusingPort refusing;
    Define::Ins().serverPath = refusing.Url("/");
    popups->open = true;
    // Neither a callback nor a popup comes here, so this wait ends by running out of frames.
    EXPECT_FALSE(RunCheck());
    // The condition is never true, so the wait runs its full length and gives a dropped or early
    // question time to show itself.
    test::StepFramesUntil(
        GetEngine(), [] { return false; }, 30);
    EXPECT_TRUE(popups->shown.empty());
    EXPECT_TRUE(manager->IsRetryAsked()) << "the question is kept, not dropped";
    popups->Close();
    StepFrames(2);
    ASSERT_EQ(popups->shown.size(), 1u);
    EXPECT_EQ(popups->shown[0].text, Message::Ins().REQUEST_FAIL);
}

TEST_F(RequestPatternTest, CancelReturnsToTheTitleScene) {
    test::RefusingPort refusing;
    Define::Ins().serverPath = refusing.Url("/");
    // The handle turns false once its object is destroyed. Loading a scene destroys this object,
    // which makes the reload visible even though the same scene is loaded again.
    engine::Handle<engine::GameObject> sceneObject = &GetEngine().CreateObject("TitleObject");
    EXPECT_FALSE(RunCheck());
    ASSERT_EQ(popups->shown.size(), 1u);
    popups->PressNo();
    StepSeconds(0.3);
    EXPECT_TRUE(sceneObject) << "the return waits 0.35 s of game time";
    // Together with the step before, this makes 0.4 s, just past the delay.
    StepSeconds(0.1);
    EXPECT_FALSE(sceneObject) << "the title scene was loaded again";
    // The manager outlives the scene change, so pointers to it stay good after a cancelled
    // request.
    EXPECT_EQ(&GameDataManager::Ins(), manager);
}

TEST_F(RequestPatternTest, OfflineOutsideTheTitleTellsThePlayerOnceAndGoesOn) {
    test::RefusingPort refusing;
    Define::Ins().serverPath = refusing.Url("/");
    GetEngine().RegisterScene("MainScene", [](engine::Engine&) {});
    // Leaving the start scene matters: there a failed connection leads straight to the retry
    // question, while elsewhere the network message comes first.
    LoadScene("MainScene");
    // The network popup has to stay up by itself, or the waiting retry question would follow
    // before it could be checked.
    popups->keepOpen = true;
    EXPECT_FALSE(RunCheck());
    // Many frames pass with the connection still refused, so a message repeated on later frames
    // would show up in the count.
    test::StepFramesUntil(
        GetEngine(), [] { return false; }, 120);
    ASSERT_EQ(popups->shown.size(), 1u) << "the retry popup waits behind the network popup";
    EXPECT_EQ(popups->shown[0].text, Message::Ins().NETWORK_NOT_AVAILABLE);
    EXPECT_TRUE(manager->IsRetryAsked());
    // Reset before closing, so that the fake can let go of the popup and the queued question gets
    // its turn.
    popups->keepOpen = false;
    popups->Close();
    StepFrames(2);
    ASSERT_EQ(popups->shown.size(), 2u);
    EXPECT_EQ(popups->shown[1].text, Message::Ins().REQUEST_FAIL);
}

TEST_F(RequestPatternTest, ALoginReplyWithoutAPlayerRowIsNotApplied) {
    // One row goes into the list beforehand, so that a list left alone can be told from one that
    // was cleared.
    const auto stages = manager->PlayerStageInfoList;
    stages->emplace_back();
    // The code is good and the other tables are present, so the empty p_info alone spoils the
    // reply. That has to be noticed before any list is refilled, or the player would lose the
    // stages held in memory to a rejected login.
    stub->Answer(
        R"({"RT":[{"rt":1}],"p_info":[],"p_stage_info":[],"p_character_info":[],"p_collection_info":[]})");
    manager->StartRoutine(manager->PlayerLogin(nullptr));
    test::StepFramesUntil(GetEngine(), [this] { return !popups->shown.empty(); });
    EXPECT_FALSE(manager->playerLoginSucceeded);
    EXPECT_FALSE(manager->PlayerInfo);
    EXPECT_EQ(stages->size(), 1u);
    ASSERT_EQ(popups->shown.size(), 1u);
    EXPECT_EQ(popups->shown[0].text, Message::Ins().REQUEST_FAIL);
}

TEST_F(RequestPatternTest, ALoginRefillsTheSameListObjects) {
    // The pointer is kept to show that a login empties and refills this very list. Whoever holds
    // the pointer sees the new rows without fetching it again.
    const auto stages = manager->PlayerStageInfoList;
    stages->emplace_back();
    p_info player;
    player._player_uid(77);
    player._nickname("Kim");
    nlohmann::json reply = {{"RT", {{{"rt", 1}}}},
                            {"p_info", {RowToJson(player)}},
                            {"p_stage_info", nlohmann::json::array()},
                            {"p_character_info", nlohmann::json::array()},
                            {"p_collection_info", nlohmann::json::array()}};
    // Overwrites the value RowToJson wrote for this column.
    reply["p_info"][0]["gold"] = "250";  // a number as text reads alike
    stub->Answer(reply.dump());
    bool done = false;
    manager->StartRoutine(manager->PlayerLogin([&done] { done = true; }));
    ASSERT_TRUE(test::StepFramesUntil(GetEngine(), [&done] { return done; }));
    EXPECT_TRUE(manager->playerLoginSucceeded);
    EXPECT_EQ(manager->PlayerInfo->_player_uid(), 77);
    EXPECT_EQ(manager->PlayerInfo->_gold(), 250);
    EXPECT_EQ(manager->PlayerStageInfoList, stages);
    EXPECT_TRUE(stages->empty());
    EXPECT_EQ(manager->id, manager->DevicePrefixNow());
    EXPECT_EQ(manager->loginID, manager->DevicePrefixNow()) << "no sign-in: the device names the login";
}

// Adds nothing to the fixture; it gives the gate tests a suite name of their own.
class GateTest : public RequestPatternTest {};

TEST_F(GateTest, MaintenanceStopsAnUnlistedDeviceBeforeAnythingIsSent) {
    manager->ServerInfo->_client_state(0);
    Define::Ins().enableDeviceID = {"0000000000"};
    int gate = 0;
    manager->StartRoutine(manager->CheckNetworkState([&gate](int r) { gate = r; }));
    // The gate decides from what the manager already holds and needs no reply, so a few frames are
    // enough.
    StepFrames(3);
    EXPECT_EQ(gate, -1);
    ASSERT_EQ(popups->shown.size(), 1u);
    EXPECT_EQ(popups->shown[0].text, Message::Ins().IS_MAINTENANCING);

    popups->shown.clear();
    // The account check passes through the same gate, so it never calls back and sends nothing.
    EXPECT_FALSE(RunCheck());
    EXPECT_EQ(stub->Posts(), 0);
}

TEST_F(GateTest, AListedDevicePassesMaintenanceAndStillMeetsTheVersionTest) {
    manager->ServerInfo->_client_state(0);
    // The device's own prefix is the second entry, so the search has to go past the first one.
    Define::Ins().enableDeviceID = {"0000000000", manager->DevicePrefixNow()};
    stub->Answer(R"({"RT":[{"rt":1,"grt":1}]})");
    EXPECT_TRUE(RunCheck());

    // The state is still 0 and the device still listed, so this changed third part is the only new
    // reason to refuse.
    manager->ServerInfo->_client_key("1.0.1");
    popups->shown.clear();
    EXPECT_FALSE(RunCheck());
    ASSERT_EQ(popups->shown.size(), 1u);
    EXPECT_EQ(popups->shown[0].text, Message::Ins().NEW_VERSION_EXISTS);
    // The one request is that of the first check; the second was stopped before sending.
    EXPECT_EQ(stub->Posts(), 1);
}

TEST_F(GateTest, WithoutServerInformationTheGateClosesInsteadOfReadingNothing) {
    // With no record there is neither a state nor a version to test. The gate then refuses with a
    // plain message instead of the yes/no retry question, and nothing is sent.
    manager->ServerInfo.reset();
    EXPECT_FALSE(RunCheck());
    ASSERT_EQ(popups->shown.size(), 1u);
    EXPECT_EQ(popups->shown[0].kind, "message");
    EXPECT_EQ(stub->Posts(), 0);
}

// A page that keeps the form it was sent and answers with a scripted body as it stands.
class FormRecorder {
public:
    FormRecorder() {
        server_.Http().Post(R"(/page/(.+)\.aspx)",
                            [this](const httplib::Request& req, httplib::Response& res) {
                                std::lock_guard lock(mutex_);
                                // Only the latest request's fields are kept, so nothing from an
                                // earlier call can satisfy a check. Should a name occur twice, its
                                // last value stays.
                                form_.clear();
                                for (const auto& [name, value] : req.params) form_[name] = value;
                                // Sent without any cipher, so the options of the call alone decide
                                // whether the client can read it.
                                res.set_content(body_, "text/plain");
                            });
        server_.Start();
    }
    void Answer(std::string body) {
        std::lock_guard lock(mutex_);
        body_ = std::move(body);
    }
    // Returns a copy made under the lock, which the test can then read freely.
    std::map<std::string, std::string> Form() {
        std::lock_guard lock(mutex_);
        return form_;
    }
    std::string Base() const { return server_.Url("/"); }

private:
    test::LoopbackServer server_;
    std::mutex mutex_;
    std::string body_;
    std::map<std::string, std::string> form_;
};

class CallOptionsTest : public RequestPatternTest {
protected:
    // Sends `call` to its end; true when its `done` ran.
    bool Run(ServerCall& call) {
        bool done = false;
        // The call keeps a reference to this local variable, so it must not be sent again after
        // Run has returned unless done is set anew.
        call.done = [&done] { done = true; };
        auto handle = manager->StartRoutine(manager->Send(call));
        // Waits for the routine itself rather than for a popup, so the call's status is settled
        // when it is read.
        test::StepFramesUntil(GetEngine(), [&handle] { return handle.IsDone(); });
        return done;
    }
    FormRecorder recorder;
};

TEST_F(CallOptionsTest, TheReplyOptionsReadEachFamilysBody) {
    Define::Ins().serverPath = recorder.Base();
    const std::string carrier = R"({"carrier":4,"carrier_time":"2026-01-02 03:04:05"})";
    // The reply kind decides how the body is decoded and the layout where the part is looked for.
    // The same deflated text is thus a reply when read at top level and a bad one when read as
    // tables, while NotRead accepts any text and leaves the parts alone.
    const struct Case {
        const char* what;
        CallReply replyKind;
        ReplyLayout layout;
        std::string body;
        CallStatus status;
        int carrier;  // what the part applied, -1 when nothing
    } cases[] = {
        {"inflated, top level", CallReply::Inflated, ReplyLayout::TopLevel,
         cipher::CompressToDeflate(carrier).text, CallStatus::Replied, 4},
        {"inflated, read as tables", CallReply::Inflated, ReplyLayout::Tables,
         cipher::CompressToDeflate(carrier).text, CallStatus::BadReply, -1},
        {"Base64 only", CallReply::Base64, ReplyLayout::TopLevel, Base64Encode(carrier), CallStatus::Replied,
         4},
        {"inflated, but only Base64 sent", CallReply::Inflated, ReplyLayout::TopLevel, Base64Encode(carrier),
         CallStatus::BadReply, -1},
        {"not read", CallReply::NotRead, ReplyLayout::Tables, "anything at all", CallStatus::Replied, -1},
        {"top level without the member", CallReply::Base64, ReplyLayout::TopLevel, Base64Encode(R"({"x":1})"),
         CallStatus::BadReply, -1},
    };
    for (const Case& c : cases) {
        recorder.Answer(c.body);
        // Stays -1 unless the part is applied, which tells a skipped part from carrier 4.
        int applied = -1;
        ServerCall call;
        call.page = "Carrier/UpdateCarrier";
        // Sent without the gate, so only the reply options decide the result.
        call.gated = false;
        call.replyKind = c.replyKind;
        call.layout = c.layout;
        // A part works in two steps: this function reads the value and returns another that stores
        // it. Storing is put off so that a reply with a bad part can be turned down before
        // anything in memory has changed.
        call.parts.push_back({"carrier", [&applied](const nlohmann::json& value) -> PartResult {
                                  const int read = value.get<int>();
                                  return std::function<void()>([&applied, read] { applied = read; });
                              }});
        EXPECT_EQ(Run(call), c.status == CallStatus::Replied) << c.what;
        EXPECT_EQ(call.status, c.status) << c.what;
        EXPECT_EQ(applied, c.carrier) << c.what;
    }
    EXPECT_TRUE(popups->shown.empty()) << "no retry given: failures show nothing";
}

TEST_F(CallOptionsTest, PlainFieldsSendStUnderTheStringCipherAndTheRestAsTheyAre) {
    Define::Ins().serverPath = recorder.Base();
    ServerCall call;
    call.page = "Login/CheckItem";
    call.gated = false;
    // In this form only st is enciphered, with the string cipher; player_uid has to arrive as the
    // text "42".
    call.form = CallForm::PlainFields;
    call.replyKind = CallReply::NotRead;
    call.fields = [] { return platform::FormFields{{"player_uid", "42"}}; };
    ASSERT_TRUE(Run(call));
    auto form = recorder.Form();
    EXPECT_EQ(form["player_uid"], "42");
    const auto st = cipher::DecryptString_AES(form["st"], Define::Ins());
    ASSERT_TRUE(st) << ToString(st.error);
    // The time comes from the call itself, which keeps the one it was sent with, so the comparison
    // does not depend on the clock.
    EXPECT_EQ(st.text, FormatSendTime(call.sendTime));

    // The same field again without choosing a form, which shows what the default does: player_uid
    // is no longer readable, and st does not yield the send time under the string cipher.
    ServerCall packet;
    packet.page = "Login/Anything";
    packet.gated = false;
    packet.replyKind = CallReply::NotRead;
    packet.fields = [] { return platform::FormFields{{"player_uid", "42"}}; };
    ASSERT_TRUE(Run(packet));
    form = recorder.Form();
    EXPECT_NE(form["player_uid"], "42") << "the frame's fields go under the packet cipher";
    EXPECT_NE(cipher::DecryptString_AES(form["st"], Define::Ins()).text, FormatSendTime(packet.sendTime));
}

TEST_F(CallOptionsTest, AFailureRunsTheErrorVariantThenTheEventThenThePopup) {
    test::RefusingPort refusing;
    Define::Ins().serverPath = refusing.Url("/");
    std::vector<std::string> order;
    engine::GameObject& listenerObject = GetEngine().CreateObject("Listener");
    auto& listener = listenerObject.Add<engine::Component>();
    EventManager::Ins().AddListener(
        EVENT_TYPE::LIGHT_LOADING_INACTIVE,
        OnEvent(listener,
                [&order](EVENT_TYPE, engine::Component*, const EventParams&) { order.push_back("event"); }));
    ServerCall call;
    call.page = "Store/BuyCurrency";
    call.onFail = [&order, this] {
        order.push_back("callback");
        // The list of names covers only the callback and the event; this check inside the callback
        // is what proves that the popup comes later.
        EXPECT_TRUE(popups->shown.empty());
    };
    call.failEvent = EVENT_TYPE::LIGHT_LOADING_INACTIVE;
    // It does nothing, but setting it is what makes a failure ask the retry question; a call
    // without one fails without a popup.
    call.retry = [] {};
    EXPECT_FALSE(Run(call));
    EXPECT_EQ(call.status, CallStatus::TransferFailed);
    EXPECT_EQ(order, (std::vector<std::string>{"callback", "event"}));
    ASSERT_EQ(popups->shown.size(), 1u);
    EXPECT_EQ(popups->shown[0].kind, "yesno");
}

TEST_F(CallOptionsTest, ABadPartLeavesTheEarlierPartsUnapplied) {
    stub->Answer(R"({"RT":[{"rt":1}],"p_mailbox_info":[{"mail_uid":"x"}]})");
    // The reply carries code 1, so -1 at the end proves that this part was read but never stored.
    int rt = -1;
    bool listApplied = false;
    ServerCall call;
    // The first part is good and the second fails on a mail_uid that is not a number. Since all
    // parts are read before any is stored, neither takes effect.
    call.page = "MailBox/GetMailboxItem";
    call.parts = {ResultCode("rt", rt),
                  TableRows<p_mailbox_info>(
                      "p_mailbox_info", [&listApplied](std::vector<p_mailbox_info>) { listApplied = true; })};
    EXPECT_FALSE(Run(call));
    EXPECT_EQ(call.status, CallStatus::BadReply);
    EXPECT_EQ(rt, -1);
    EXPECT_FALSE(listApplied);
    // The failure text names the table that could not be read, so the cause can be found without
    // the reply.
    EXPECT_NE(call.failure.find("p_mailbox_info"), std::string::npos) << call.failure;
}

}  // namespace
}  // namespace volix
