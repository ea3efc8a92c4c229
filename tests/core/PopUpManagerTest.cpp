/*
 * Drives the popup manager through the real UI and event bus and checks what is shown, in which
 * order callbacks and close feedback come, and when the manager is free for the next popup. One
 * popup is held at a time, and it still occupies the manager while it fades out. The fixture
 * supplies fake reference data and a shared trace in which bus events and button callbacks are
 * written in order of arrival. Time passes only where a test steps the engine, so a close has to
 * be stepped through before another popup can be asked for.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/EffectManager.h"
#include "core/EventManager.h"
#include "core/Message.h"
#include "core/PopUpManager.h"
#include "engine/Log.h"
#include "support/EngineTest.h"
#include "ui/Controls.h"
#include "ui/Label.h"
#include "ui/Sprite.h"
#include "ui/UISystem.h"

namespace volix {
namespace {

using engine::GameObject;

// The getters return pointers to the members, so a test can fill info or landmarks after the
// fixture has handed the object to the manager, and the next popup sees the new rows.
struct FakeData final : PopupData {
    b_server_info info;
    std::vector<r_currency> currency;
    std::vector<r_character_norm> characters;
    std::vector<r_character_skill> skills;
    std::vector<r_landmark_info> landmarks;
    std::vector<r_buff> buffs;
    std::vector<p_character_info> owned;
    const b_server_info* ServerInfo() const override { return &info; }
    const std::vector<r_currency>* RefCurrency() const override { return &currency; }
    const std::vector<r_character_norm>* RefCharacterNorm() const override { return &characters; }
    const std::vector<r_character_skill>* RefCharacterSkill() const override { return &skills; }
    const std::vector<r_landmark_info>* RefLandmarkInfo() const override { return &landmarks; }
    const std::vector<r_buff>* RefBuff() const override { return &buffs; }
    const std::vector<p_character_info>* PlayerCharacterInfoList() const override { return &owned; }
};

// Hears the bus: the popup's opening, and the press feedback that starts every button close.
class BusProbe : public engine::Component {
public:
    // Has to be set before the first event arrives, since OnEvent writes through it without a
    // check.
    std::vector<std::string>* trace = nullptr;
    void OnEvent(EVENT_TYPE type, engine::Component*, const EventParams&) {
        if (type == EVENT_TYPE::POPUP_MAN_OPEN) trace->push_back("open");
        if (type == EVENT_TYPE::PREVENT_TOUCH_ACTIVE) trace->push_back("close");
    }
};

class PopupTest : public test::EngineTest {
public:
    PopupTest() {
        ui::UISystem::Ins().SetScreenSize(1080, 1920);
        data = std::make_shared<FakeData>();
        PopUpManager::Instance().data = data;
        Listen();
    }
    // Also called after a scene load, to put a new probe into the new scene and subscribe it; both
    // probes write to the same trace.
    void Listen() {
        BusProbe& probe = GetEngine().CreateObject("Probe").Add<BusProbe>();
        probe.trace = &trace;
        EventManager::Ins().AddListener(EVENT_TYPE::POPUP_MAN_OPEN, ::volix::OnEvent::Of(probe));
        EventManager::Ins().AddListener(EVENT_TYPE::PREVENT_TOUCH_ACTIVE, ::volix::OnEvent::Of(probe));
    }
    PopUpManager& Popups() { return PopUpManager::Instance(); }
    GameObject* Shown() { return Popups().GetPopupObject(); }
    // Needs a popup on screen. A path that is not found is reported as a failure and answered with
    // the popup's root, so the rest of the test can still run.
    GameObject& At(std::string_view path) {
        GameObject* o = Shown() ? Shown()->Find(path) : nullptr;
        EXPECT_NE(o, nullptr) << path;
        return o ? *o : *Shown();
    }
    std::string Text(std::string_view path) {
        auto* label = At(path).Get<ui::Label>();
        return label ? label->Text() : "<no label>";
    }
    bool Press(std::string_view path) { return ui::UISystem::Ins().ClickObject(At(path)); }
    // The entry joins the label and the name of the button passed to the callback, for example
    // "ok:ConfirmButton", which also proves which button the manager handed over.
    PopupCallback Note(const std::string& what) {
        return [this, what](GameObject& button) { trace.push_back(what + ":" + button.Name()); };
    }
    // Stands for the back key: it posts the close event on the bus instead of clicking a button,
    // so no press feedback is traced.
    void Back() { EventManager::Ins().PostNotification(EVENT_TYPE::POPUP_MAN_CLOSE, nullptr); }

    std::shared_ptr<FakeData> data;
    std::vector<std::string> trace;
};

TEST_F(PopupTest, MessageShowsAndASecondRequestIsDroppedAndLogged) {
    ASSERT_TRUE(Popups().displayPopupMessage("안녕", Note("ok")));
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(trace, (std::vector<std::string>{"open"}));
    EXPECT_EQ(Text("Background/Label"), "안녕");
    EXPECT_EQ(At("Background/Label").LocalPosition(), (engine::Vector3{-5, 65, 0}));
    EXPECT_EQ(Shown()->LocalPosition(), (engine::Vector3{0, -500, -100}));
    EXPECT_EQ(Shown()->Get<ui::Panel>()->Depth(), 1000);
    EXPECT_EQ(Popups().buttonClose.Get(), &At("ConfirmButton"));

    // Clearing the history first ensures that the warning found below comes from the rejected
    // question.
    engine::ClearLogHistory();
    EXPECT_FALSE(Popups().PopUp_YesORNo("둘째", Note("yes"), Note("no"), 0));
    EXPECT_TRUE(engine::LogContains(engine::LogLevel::Warning, "yes/no question not shown"));
    // The refused question posted no open event, so the trace still has its single entry.
    EXPECT_EQ(trace.size(), 1u);
}

TEST_F(PopupTest, ConfirmClosesFirstThenCallsAndTheClosingPopupStillCounts) {
    bool askedInCallback = true;
    Popups().displayPopupMessage("확인", [&](GameObject& b) {
        trace.push_back("ok:" + b.Name());
        // Still closing: a question from here is dropped.
        askedInCallback = Popups().PopUp_YesORNo("질문", nullptr, nullptr, 0);
    });
    GameObject* popup = Shown();
    ASSERT_TRUE(Press("ConfirmButton"));
    // The close feedback is traced before the callback runs, so the callback works on a popup that
    // is already on its way out.
    EXPECT_EQ(trace, (std::vector<std::string>{"open", "close", "ok:ConfirmButton"}));
    EXPECT_FALSE(askedInCallback);
    // The popup is still held after 0.1 seconds and released by 0.3 seconds in total. One more
    // frame is stepped before the engine is searched for the object, and the manager then takes a
    // new message.
    StepSeconds(0.1);
    EXPECT_EQ(Shown(), popup);
    StepSeconds(0.2);
    EXPECT_EQ(Shown(), nullptr);
    StepFrames(1);
    EXPECT_EQ(GetEngine().FindObject("PF_PopupMessage"), nullptr);
    EXPECT_TRUE(Popups().displayPopupMessage("다음", nullptr));
}

// The two answers differ in order: yes calls its callback and then starts the close, while no
// starts the close and then calls. Code in a yes callback therefore runs before any close
// feedback.
TEST_F(PopupTest, YesRunsBeforeTheCloseAndNoAfterIt) {
    Popups().PopUp_YesORNo("질문", Note("yes"), Note("no"), 0);
    Press("YesButton");
    EXPECT_EQ(trace, (std::vector<std::string>{"open", "yes:YesButton", "close"}));
    // The first question has to finish closing here, or the second one would be dropped and the
    // press on NoButton would have nothing to act on.
    StepSeconds(0.3);
    trace.clear();
    Popups().PopUp_YesORNo("질문", Note("yes"), Note("no"), 0);
    Press("NoButton");
    EXPECT_EQ(trace, (std::vector<std::string>{"open", "close", "no:NoButton"}));
    StepSeconds(0.3);
    EXPECT_EQ(Shown(), nullptr);
}

TEST_F(PopupTest, LabelTypesSetCaptionsAndTheRetryQuestionSitsHigher) {
    const Message& texts = Message::Ins();
    struct Case {
        int labelType;
        float y;
        std::string yes, no;
    };
    // Type 2 is the retry question, with its text at y 80 instead of 65. Types 1 and 2 take their
    // captions from the message table; type 0 uses fixed yes and no words.
    const Case cases[] = {{2, 80, texts.LABEL_RETRY, texts.LABEL_CANCLE},
                          {1, 65, texts.LABEL_OK, texts.LABEL_CANCLE},
                          {0, 65, "예", "아니오"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.labelType);
        ASSERT_TRUE(Popups().PopUp_YesORNo("q", nullptr, nullptr, c.labelType));
        EXPECT_EQ(At("Background/Label").LocalPosition().y, c.y);
        EXPECT_EQ(Text("YesButton/Label"), c.yes);
        EXPECT_EQ(Text("NoButton/Label"), c.no);
        // Questions sit one step below the message popup, which has depth 1000.
        EXPECT_EQ(Shown()->Get<ui::Panel>()->Depth(), 999);
        // Removes the question at once, so that the next pass is not refused because a popup is
        // already shown.
        Popups().DestroyAllPopUp();
        StepFrames(1);
    }
}

TEST_F(PopupTest, BackKeyRunsTheStoredCallbackOnceAndClosesWithoutFeedback) {
    Popups().displayPopupMessage("뒤로", Note("ok"));
    Popups().RegisterEvent();
    Back();
    // There is no "close" entry, unlike after a button press: the back key path skips the press
    // feedback.
    EXPECT_EQ(trace, (std::vector<std::string>{"open", "ok:ConfirmButton"}));
    Back();  // while it fades: the callback is gone
    EXPECT_EQ(trace.size(), 2u);
    StepSeconds(0.2);
    EXPECT_EQ(Shown(), nullptr);

    // A question counts the back key as its no choice.
    trace.clear();
    Popups().PopUp_YesORNo("질문", Note("yes"), Note("no"), 2);
    Back();
    EXPECT_EQ(trace, (std::vector<std::string>{"open", "no:NoButton"}));
    StepSeconds(0.2);
    EXPECT_EQ(Shown(), nullptr);
}

// Removal by DestroyAllPopUp also drops the stored callback: the back key pressed afterwards adds
// nothing to the trace. The manager is free at once, while the object is looked for after a
// further frame.
TEST_F(PopupTest, DestroyAllTakesThePopupAtOnceWithoutCallbacks) {
    Popups().displayPopupMessage("모두", Note("ok"));
    Popups().DestroyAllPopUp();
    EXPECT_EQ(Shown(), nullptr);
    Back();
    StepFrames(1);
    EXPECT_EQ(GetEngine().FindObject("PF_PopupMessage"), nullptr);
    EXPECT_EQ(trace, (std::vector<std::string>{"open"}));
    EXPECT_TRUE(Popups().displayPopupMessage("다시", nullptr));
}

// The press starts a delayed close of the first popup, and the second is opened before that delay
// has run out. Stepping 0.4 seconds goes past the 0.3 in which a close finishes in the other
// tests, so a leftover close that acted on whatever is current would hit the second popup here.
TEST_F(PopupTest, ALateCloseOfAnOldPopupLeavesTheNewOneAlone) {
    Popups().displayPopupMessage("첫째", nullptr);
    Press("ConfirmButton");
    Popups().DestroyAllPopUp();
    ASSERT_TRUE(Popups().displayPopupMessage("둘째", nullptr));
    GameObject* second = Shown();
    StepSeconds(0.4);
    EXPECT_EQ(Shown(), second);
    EXPECT_TRUE(second->ActiveSelf());
}

TEST_F(PopupTest, MaintenanceNoticeShowsTheWindowAndWithoutCallbackQuits) {
    data->info._maintenance_start_time({2026, 1, 2, 3, 4, 5});
    data->info._maintenance_finish_time({2026, 1, 2, 6, 30, 0});
    ASSERT_TRUE(Popups().DisplayMaintenancePopupMessage("현재 점검 중입니다.", nullptr));
    // The window is added on a second line: the start with its date, then the finish as a time
    // alone, both without seconds. 03:04:05 to 06:30:00 becomes 03:04~06:30.
    EXPECT_EQ(Text("Background/Label"), "현재 점검 중입니다.\n(2026-01-02 03:04~06:30)");
    EXPECT_EQ(Text("ConfirmButton/Label"), Message::Ins().EXIT);
    Press("NoticeButton");
    EXPECT_TRUE(engine::LogContains("notice board"));
    // With no callback given, confirming asks the engine to quit, and the notice stays up even
    // after half a second instead of closing like other messages.
    Press("ConfirmButton");
    EXPECT_TRUE(GetEngine().QuitRequested());
    StepSeconds(0.5);
    EXPECT_NE(Shown(), nullptr);
}

TEST_F(PopupTest, TermsLinksGoToTheWebViewAndConfirmCloses) {
    std::vector<bool> pages;
    // The hook receives false for the service terms and true for the privacy page. Following
    // either link leaves the popup open; only the confirm button runs the callback.
    Popups().hooks.showTerms = [&](bool privacy) { pages.push_back(privacy); };
    ASSERT_TRUE(Popups().DisplayTerms(Note("ok")));
    Press("Popup/ServiceLabel");
    Press("Popup/InformationLabel");
    EXPECT_EQ(pages, (std::vector<bool>{false, true}));
    EXPECT_NE(Shown(), nullptr);
    Press("Popup/ConfirmButton");
    EXPECT_EQ(trace.back(), "ok:ConfirmButton");
}

TEST_F(PopupTest, StampShowsTheLandmarkOfTheCity) {
    r_landmark_info city;
    city._city_id(2100101);
    city._country_id(21001);
    city._text_type(1);
    city._landmark_name("빅토리아 피크");
    r_landmark_info country;
    country._country_id(21001);
    country._text_type(0);
    country._region_name("홍콩");
    // Both rows share the country id, and the country row comes first with no landmark name. A
    // city lookup by country alone would stop at the wrong row, so the city id has to take part in
    // the match.
    data->landmarks = {country, city};
    ASSERT_TRUE(Popups().displayGetStemp("획득!", PopUpManager::STEMP_STATE::CITY, 21001, 2100101, nullptr));
    EXPECT_EQ(Text("Label"), "획득!");
    EXPECT_EQ(Text("Name"), "빅토리아 피크");
    // A city stamp uses the city id as its sprite name and an atlas named after the country id;
    // the country stamp below has a named sprite and takes its label from the region name.
    EXPECT_EQ(At("Sprite").Get<ui::Sprite>()->SpriteName(), "2100101");
    EXPECT_EQ(At("Sprite").Get<ui::Sprite>()->AtlasName(), "Landmark_21001");
    Popups().DestroyAllPopUp();
    ASSERT_TRUE(Popups().displayGetStemp("획득!", PopUpManager::STEMP_STATE::COUNTRY, 21001, 0, nullptr));
    EXPECT_EQ(Text("Name"), "홍콩");
    EXPECT_EQ(At("Sprite").Get<ui::Sprite>()->SpriteName(), "hongkong_mini");
}

TEST_F(PopupTest, APopupStaysAcrossASceneLoad) {
    GetEngine().RegisterScene("MainScene", [](engine::Engine&) {});
    int pops = 0;
    Popups().hooks.popStack = [&] { ++pops; };
    Popups().displayPopupMessage("남아요", Note("ok"));
    // Kept to prove that the same object survives the load, not a copy built again in the new
    // scene.
    GameObject* popup = Shown();
    LoadScene("MainScene");
    Listen();
    ASSERT_EQ(Shown(), popup);
    EXPECT_TRUE(Press("ConfirmButton"));
    // The press on the surviving popup takes exactly one entry off the stack through the hook.
    EXPECT_EQ(pops, 1);
    StepSeconds(0.3);
    EXPECT_EQ(Shown(), nullptr);
}

}  // namespace
}  // namespace volix
