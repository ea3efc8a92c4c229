/*
 * Drives the popup service as a player would: a test asks for a popup, finds its parts by path,
 * presses buttons or sends the back event, and steps time through the fades. One popup at a time
 * may be shown, and a closing one still counts until its fade ends, so tests wait or call
 * DestroyAllPopUp before asking again. The service reads its tables from a FakeData object shared
 * with the fixture. Callbacks and bus events land in one trace, whose order is what many checks
 * compare. A second fixture adds currency and character rows for the reward popups.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/EventManager.h"
#include "core/Message.h"
#include "engine/Log.h"
#include "services/AnimationWidgets.h"
#include "services/EffectManager.h"
#include "services/PopUpManager.h"
#include "services/SoundManager.h"
#include "support/SceneTest.h"
#include "ui/Controls.h"
#include "ui/Label.h"
#include "ui/Sprite.h"
#include "ui/UISystem.h"
#include "ui/Window.h"

namespace volix {
namespace {

using engine::GameObject;

// The accessors return the addresses of the members, so rows filled in after the fixture is built
// reach the service without handing the data over again.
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
    std::vector<std::string>* trace = nullptr;
    void OnEvent(EVENT_TYPE type, engine::Component*, const EventParams&) {
        if (type == EVENT_TYPE::POPUP_MAN_OPEN) trace->push_back("open");
        if (type == EVENT_TYPE::PREVENT_TOUCH_ACTIVE) trace->push_back("close");
    }
};

class PopupTest : public test::SceneTest {
public:
    PopupTest() {
        data = std::make_shared<FakeData>();
        PopUpManager::Instance().data = data;
        Listen();
    }
    // Separate from the constructor so that it can be called again after a scene load, as the
    // MainScene test does.
    void Listen() {
        BusProbe& probe = GetEngine().CreateObject("Probe").Add<BusProbe>();
        probe.trace = &trace;
        EventManager::Ins().AddListener(EVENT_TYPE::POPUP_MAN_OPEN, ::volix::OnEvent::Of(probe));
        EventManager::Ins().AddListener(EVENT_TYPE::PREVENT_TOUCH_ACTIVE, ::volix::OnEvent::Of(probe));
    }
    PopUpManager& Popups() { return PopUpManager::Instance(); }
    // A popup that is still fading out is returned too; null means that the place is free for a
    // new one.
    GameObject* Shown() { return Popups().GetPopupObject(); }
    // The path starts below the popup's root object. With a popup on show, a wrong path is
    // reported and the root stands in, so the remaining checks can run.
    GameObject& At(std::string_view path) {
        GameObject* o = Shown() ? Shown()->Find(path) : nullptr;
        EXPECT_NE(o, nullptr) << path;
        return o ? *o : *Shown();
    }
    std::string Text(std::string_view path) { return LabelText(Shown(), path); }
    bool Press(std::string_view path) { return Click(At(path)); }
    // The entry joins the given word and the name of the button passed in, such as
    // "ok:ConfirmButton", so a test sees which button the callback got. The callback writes to
    // this fixture's trace and must not outlive it.
    PopupCallback Note(const std::string& what) {
        return [this, what](GameObject& button) { trace.push_back(what + ":" + button.Name()); };
    }
    // Acts as the back key: the request goes over the bus and not through a button, so no press
    // feedback is run.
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
    ui::Window* window = Shown()->Get<ui::Window>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Layer(), ui::WindowLayer::Popup);
    EXPECT_EQ(window->CloseButton(), &At("ConfirmButton"));
    EXPECT_EQ(ui::UISystem::Ins().Windows().Top(), window);
    EXPECT_EQ(Popups().buttonClose.Get(), &At("ConfirmButton"));

    // Clears earlier lines so that the warning below can come from the refused question alone.
    engine::ClearLogHistory();
    EXPECT_FALSE(Popups().PopUp_YesORNo("둘째", Note("yes"), Note("no"), 0));
    EXPECT_TRUE(engine::LogContains(engine::LogLevel::Warning, "yes/no question not shown"));
    // Still just "open": a refused request sends no opening event and runs neither callback.
    EXPECT_EQ(trace.size(), 1u);
}

TEST_F(PopupTest, ConfirmClosesFirstThenCallsAndTheClosingPopupStillCounts) {
    // Starts as true so that a callback that never runs fails the check too, not just a question
    // that gets accepted.
    bool askedInCallback = true;
    Popups().displayPopupMessage("확인", [&](GameObject& b) {
        trace.push_back("ok:" + b.Name());
        // Still closing: a question from here is dropped.
        askedInCallback = Popups().PopUp_YesORNo("질문", nullptr, nullptr, 0);
    });
    GameObject* popup = Shown();
    ASSERT_TRUE(Press("ConfirmButton"));
    EXPECT_EQ(trace, (std::vector<std::string>{"open", "close", "ok:ConfirmButton"}));
    EXPECT_FALSE(askedInCallback);
    // The close ends between 0.1 and 0.3 s after the press: the popup still counts at the first
    // check and is released by the second.
    StepSeconds(0.1);
    EXPECT_EQ(Shown(), popup);
    StepSeconds(0.2);
    EXPECT_EQ(Shown(), nullptr);
    StepFrames(1);
    EXPECT_EQ(GetEngine().FindObject("PF_PopupMessage"), nullptr);
    EXPECT_TRUE(Popups().displayPopupMessage("다음", nullptr));
}

// The answers differ in order: yes runs its callback before the press feedback starts, no runs it
// after. A yes callback therefore can't count on the close having begun.
TEST_F(PopupTest, YesRunsBeforeTheCloseAndNoAfterIt) {
    Popups().PopUp_YesORNo("질문", Note("yes"), Note("no"), 0);
    Press("YesButton");
    EXPECT_EQ(trace, (std::vector<std::string>{"open", "yes:YesButton", "close"}));
    // Lets the first question finish closing; until then the second one would be dropped.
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
    // Type 2 is the retry wording and sits at y 80, while types 1 and 0 stay at 65. The no button
    // is the close button in all three cases.
    const Case cases[] = {{2, 80, texts.LABEL_RETRY, texts.LABEL_CANCLE},
                          {1, 65, texts.LABEL_OK, texts.LABEL_CANCLE},
                          {0, 65, "예", "아니오"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.labelType);
        ASSERT_TRUE(Popups().PopUp_YesORNo("q", nullptr, nullptr, c.labelType));
        EXPECT_EQ(At("Background/Label").LocalPosition().y, c.y);
        EXPECT_EQ(Text("YesButton/Label"), c.yes);
        EXPECT_EQ(Text("NoButton/Label"), c.no);
        EXPECT_EQ(Shown()->Get<ui::Window>()->CloseButton(), &At("NoButton"));
        Popups().DestroyAllPopUp();
        StepFrames(1);
    }
}

TEST_F(PopupTest, BackKeyRunsTheStoredCallbackOnceAndClosesWithoutFeedback) {
    Popups().displayPopupMessage("뒤로", Note("ok"));
    // The reveal test sends Back without this call and still gets its callback, so the service
    // listens already; registering again must not run the callback twice.
    Popups().RegisterEvent();
    Back();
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

TEST_F(PopupTest, DestroyAllTakesThePopupAtOnceWithoutCallbacks) {
    Popups().displayPopupMessage("모두", Note("ok"));
    Popups().DestroyAllPopUp();
    EXPECT_EQ(Shown(), nullptr);
    // The stored callback has to go with the popup, or this back event would still run it and add
    // an "ok" entry.
    Back();
    StepFrames(1);
    EXPECT_EQ(GetEngine().FindObject("PF_PopupMessage"), nullptr);
    EXPECT_EQ(trace, (std::vector<std::string>{"open"}));
    EXPECT_TRUE(Popups().displayPopupMessage("다시", nullptr));
}

TEST_F(PopupTest, ALateCloseOfAnOldPopupLeavesTheNewOneAlone) {
    Popups().displayPopupMessage("첫째", nullptr);
    Press("ConfirmButton");
    // The press has left a close pending for the first popup. 0.4 s is longer than the 0.3 s other
    // tests allow for a close, so one aimed at whatever is shown would have hit the second popup
    // by then.
    Popups().DestroyAllPopUp();
    ASSERT_TRUE(Popups().displayPopupMessage("둘째", nullptr));
    GameObject* second = Shown();
    StepSeconds(0.4);
    EXPECT_EQ(Shown(), second);
    EXPECT_TRUE(second->ActiveSelf());
}

TEST_F(PopupTest, MaintenanceNoticeShowsTheWindowAndWithoutCallbackQuits) {
    // 03:04:05 to 06:30:00 on one day becomes "03:04~06:30": the seconds are dropped and the date
    // is printed once.
    data->info._maintenance_start_time({2026, 1, 2, 3, 4, 5});
    data->info._maintenance_finish_time({2026, 1, 2, 6, 30, 0});
    ASSERT_TRUE(Popups().DisplayMaintenancePopupMessage("현재 점검 중입니다.", nullptr));
    EXPECT_EQ(Text("Background/Label"), "현재 점검 중입니다.\n(2026-01-02 03:04~06:30)");
    EXPECT_EQ(Text("ConfirmButton/Label"), Message::Ins().EXIT);
    Press("NoticeButton");
    EXPECT_TRUE(engine::LogContains("notice board"));
    // Without a callback, confirm asks the engine to quit and leaves the notice up; the half
    // second below would be enough for an ordinary close.
    Press("ConfirmButton");
    EXPECT_TRUE(GetEngine().QuitRequested());
    StepSeconds(0.5);
    EXPECT_NE(Shown(), nullptr);
}

TEST_F(PopupTest, TermsLinksGoToTheWebViewAndConfirmCloses) {
    std::vector<bool> pages;
    // ServiceLabel sends false and InformationLabel true. Opening a page must leave the popup on
    // show, as confirm is still to come.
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
    // The country row comes first and shares country id 21001, so the city lookup can't settle for
    // the first row of that country; it has to reach the one for city 2100101.
    data->landmarks = {country, city};
    ASSERT_TRUE(Popups().displayGetStemp("획득!", PopUpManager::STEMP_STATE::CITY, 21001, 2100101, nullptr));
    EXPECT_EQ(Text("Label"), "획득!");
    EXPECT_EQ(Text("Name"), "빅토리아 피크");
    EXPECT_EQ(At("Sprite").Get<ui::Sprite>()->SpriteName(), "2100101");
    EXPECT_EQ(At("Sprite").Get<ui::Sprite>()->AtlasName(), "Landmark_21001");
    Popups().DestroyAllPopUp();
    // A country takes its name from _region_name, and its sprite is a named picture instead of the
    // id.
    ASSERT_TRUE(Popups().displayGetStemp("획득!", PopUpManager::STEMP_STATE::COUNTRY, 21001, 0, nullptr));
    EXPECT_EQ(Text("Name"), "홍콩");
    EXPECT_EQ(At("Sprite").Get<ui::Sprite>()->SpriteName(), "hongkong_mini");
}

TEST_F(PopupTest, StampShineIsAFlipBookFromTheTemplate) {
    // The landmark table is empty here; the stamp popup still opens without a matching row.
    ASSERT_TRUE(Popups().displayGetStemp("획득!", PopUpManager::STEMP_STATE::CITY, 21001, 2100101, nullptr));
    auto* shine = At("StampShine").Get<UISequenceAnimation>();
    ASSERT_NE(shine, nullptr);
    EXPECT_EQ(shine->m_NamePrefix, "star_");
    EXPECT_TRUE(shine->isLoop && shine->isStartOnAwake);
    ASSERT_EQ(shine->maxFrame, 10);
    // Started on enabling: the first frame shows, and the book moves on with the frames.
    EXPECT_GT(shine->m_Sprite->Alpha(), 0.f);
    EXPECT_EQ(shine->m_Sprite->SpriteName(), "star_01");
    StepSeconds(0.25);
    // The index counts from 0 and the sprite names from 1, so frame 2 shows "star_03".
    EXPECT_EQ(shine->currentFrame, 2);
    EXPECT_EQ(shine->m_Sprite->SpriteName(), "star_03");
}

TEST_F(PopupTest, ASecondServiceRemovesItselfAndTheFirstStays) {
    PopUpManager& first = Popups();
    GameObject& other = GetEngine().CreateObject("Another");
    other.Add<PopUpManager>();
    StepFrames(1);
    // The extra component goes, but the object it was added to stays.
    EXPECT_EQ(other.Get<PopUpManager>(), nullptr);
    EXPECT_EQ(&PopUpManager::Instance(), &first);
    EXPECT_TRUE(first.GetGameObject().KeepsAcrossScenes());
}

TEST_F(PopupTest, APopupStaysAcrossASceneLoad) {
    // The scene builds nothing, so a popup found after the load was carried over, and its button
    // must still work.
    GetEngine().RegisterScene("MainScene", [](engine::Engine&) {});
    Popups().displayPopupMessage("남아요", Note("ok"));
    GameObject* popup = Shown();
    LoadScene("MainScene");
    Listen();
    ASSERT_EQ(Shown(), popup);
    EXPECT_TRUE(Press("ConfirmButton"));
    StepSeconds(0.3);
    EXPECT_EQ(Shown(), nullptr);
}

}  // namespace
}  // namespace volix

namespace volix {
namespace {

class RewardPopupTest : public PopupTest {
public:
    // Piece 1211003 leads to character 1111003 through _piece_id, and that row's grade 4 picks the
    // piece mark. The rows reach the service because it shares this data object.
    RewardPopupTest() {
        r_currency gold;
        gold._currency_id(4110101);
        gold._target_currency_name("골드");
        r_currency named;
        named._currency_id(4310301);
        named._target_currency_name("스타터 패키지");
        r_currency piece;
        piece._currency_id(1211003);
        piece._target_currency_name("조각");
        data->currency = {gold, named, piece};
        r_character_norm c;
        c._character_id(1111003);
        c._piece_id(1211003);
        c._character_grade(4);
        data->characters = {c};
    }
    ui::Sprite& SpriteOf(std::string_view path) { return *At(path).Get<ui::Sprite>(); }
};

TEST_F(RewardPopupTest, CurrencyRewardShowsItsCostLabelAndRevealsThePanel) {
    ASSERT_TRUE(Popups().PopUp_RewarConfirm("보상", "받았어요", popup_reward(4110101, 1500),
                                            PopUpManager::POPUP_STATE::NORMAL, Note("go")));
    EXPECT_EQ(Shown()->Layer(), PopUpManager::kRewardLayer);
    EXPECT_EQ(ui::UISystem::Ins().Windows().Top(), Shown()->Get<ui::Window>());
    EXPECT_EQ(Text("Panel/Label"), "보상");
    EXPECT_EQ(Text("Panel/Background/Label"), "받았어요");
    // The amount 1500 is grouped as 1,500 and followed by a counter word. The package 4310301 in
    // the next test shows its name without an amount.
    EXPECT_EQ(Text("Panel/Background/CostLabel"), "[ffea00]골드 1,500개[-]");
    EXPECT_EQ(SpriteOf("Panel/Background/RewardBG/Icon").SpriteName(), "4110101");
    EXPECT_EQ(SpriteOf("Panel/Background/RewardBG/Icon").AtlasName(), "Currency");
    EXPECT_FALSE(At("Panel/Background/RewardBG/PieceSprite").ActiveSelf());
    EXPECT_FALSE(At("Panel/Background/Grid").ActiveSelf());
    EXPECT_FLOAT_EQ(At("Panel/Background/RewardBG/Icon").LocalScale().x, 1.0f);

    // The show: only the dimmer at first, the panel springs open about 1.4 s after the ask.
    EXPECT_FLOAT_EQ(At("Panel").LocalScale().x, 0.0f);
    EXPECT_TRUE(Popups().IsRevealRunning());
    // The two steps bracket the spring: below half size at 1.0 s, full size with the reveal over
    // at 1.5 s.
    StepSeconds(1.0);
    EXPECT_LT(At("Panel").LocalScale().x, 0.5f);
    StepSeconds(0.5);
    EXPECT_NEAR(At("Panel").LocalScale().x, 1.0f, 1e-3f);
    EXPECT_FALSE(Popups().IsRevealRunning());
    EXPECT_EQ(SoundManager::Instance().PlayedClips().back(), "Audio/8200003");
    Press("Panel/GoButton");
    EXPECT_EQ(trace.back(), "go:GoButton");
}

TEST_F(RewardPopupTest, PieceShowsItsCharacterWithThePieceMarkAndNamedRewardShowsNoAmount) {
    ASSERT_TRUE(Popups().PopUp_RewarConfirm("t", "m", popup_reward(1211003, 2),
                                            PopUpManager::POPUP_STATE::STARSHOP_ITEM, nullptr));
    // The piece is drawn with its owner's picture, so the icon is 1111003 and not 1211003; the
    // mark is "piece_" plus the grade, and the icon shrinks to 0.7.
    EXPECT_EQ(SpriteOf("Panel/Background/RewardBG/Icon").SpriteName(), "1111003");
    EXPECT_EQ(SpriteOf("Panel/Background/RewardBG/Icon").AtlasName(), "Character");
    EXPECT_TRUE(At("Panel/Background/RewardBG/PieceSprite").ActiveSelf());
    EXPECT_EQ(SpriteOf("Panel/Background/RewardBG/PieceSprite").SpriteName(), "piece_4");
    EXPECT_FLOAT_EQ(At("Panel/Background/RewardBG/Icon").LocalScale().x, 0.7f);
    Popups().DestroyAllPopUp();

    ASSERT_TRUE(Popups().PopUp_RewarConfirm("t", "m", popup_reward(4310301, 1),
                                            PopUpManager::POPUP_STATE::COLLECTION, nullptr));
    EXPECT_EQ(Text("Panel/Background/CostLabel"), "[ffea00]스타터 패키지");
    EXPECT_FLOAT_EQ(At("Panel/Background/RewardBG/Icon").LocalScale().x, 0.7f);
    EXPECT_FALSE(Popups().PopUp_RewarConfirm("t", "m", popup_reward(1, 1),
                                             static_cast<PopUpManager::POPUP_STATE>(7), nullptr));
}

// The rising copy lands on the frame it copies, not on the centre of the still closed panel
// (where it would hang over the message and the skill rows).
TEST_F(RewardPopupTest, RevealCopyRisesOntoItsFrame) {
    p_character_info card;
    card._character_id(1111003);
    card._character_level(5);
    data->owned = {card};
    for (auto state : {PopUpManager::POPUP_STATE::STARSHOP_ITEM, PopUpManager::POPUP_STATE::STARSHOP_CHAR}) {
        const int id = state == PopUpManager::POPUP_STATE::STARSHOP_CHAR ? 1111003 : 1211003;
        ASSERT_TRUE(Popups().PopUp_RewarConfirm("t", "m", popup_reward(id, 1), state, nullptr));
        StepSeconds(0.3);
        // Sought directly under the popup's root, where the rising copy lives; the frame it copies
        // sits deeper, at Panel/Background/RewardBG.
        GameObject* copy = Shown()->Find("RewardBG");
        ASSERT_NE(copy, nullptr);
        // 1.6 s in total is longer than the 1.5 s after which the currency test finds its panel
        // full, so the frame is measured in its final place.
        StepSeconds(1.3);
        const engine::Vector3 frame = At("Panel/Background/RewardBG").WorldPosition();
        const engine::Vector3 landed = copy->WorldPosition();
        EXPECT_NEAR(landed.x, frame.x, 0.5f) << static_cast<int>(state);
        EXPECT_NEAR(landed.y, frame.y, 0.5f) << static_cast<int>(state);
        // Guards against a match by chance: with the frame at the centre, a copy left there would
        // pass too.
        EXPECT_GT(frame.y, 50.0f) << "the frame sits in the upper half of the panel";
        Popups().DestroyAllPopUp();
        StepFrames(1);
    }
}

TEST_F(RewardPopupTest, BackKeyDuringTheRevealEndsTheShowAndNothingTouchesTheGonePopup) {
    Popups().PopUp_RewarConfirm("t", "m", popup_reward(4110101, 5), PopUpManager::POPUP_STATE::NORMAL,
                                Note("go"));
    StepSeconds(0.3);
    // The key runs the stored callback with GoButton and ends the reveal at once. The two seconds
    // that follow leave time for a leftover step of the show to touch the popup.
    Back();
    EXPECT_EQ(trace.back(), "go:GoButton");
    EXPECT_FALSE(Popups().IsRevealRunning());
    StepSeconds(2);
    EXPECT_EQ(Shown(), nullptr);

    // Destroyed outright in the middle of the rise.
    Popups().PopUp_RewarConfirm("t", "m", popup_reward(4110101, 5), PopUpManager::POPUP_STATE::NORMAL,
                                nullptr);
    StepSeconds(0.8);
    Popups().DestroyAllPopUp();
    StepSeconds(2);
    EXPECT_FALSE(Popups().IsRevealRunning());
}

TEST_F(RewardPopupTest, CharacterCardFillsItsSlotsAndHidesEmptyOnes) {
    r_character_skill play;
    play._skill_id(301);
    play._skill_name("점수");
    play._skill_type(2);
    play._calculation_type(2);
    // The values are copied out, changed and set again; index 3 is the one filled here, and the
    // card below has level 3 and grade 3. The bonus skill is copied afterwards, so it carries the
    // same values.
    auto values = play._skill_value();
    values[3] = 12.5f;
    play._skill_value(values);
    r_character_skill bonus = play;
    bonus._skill_id(302);
    bonus._skill_name("시간");
    bonus._skill_type(1);
    bonus._calculation_type(4);
    data->skills = {play, bonus};
    p_character_info owned;
    owned._character_id(1111003);
    owned._character_level(3);
    // Differs from grade 4 in the character table, so "character_frame_3" shows that the owned
    // card's grade wins.
    owned._character_grade(3);
    owned._character_name("하늘");
    // Options 1 and 3 are filled and 2, 4 and 5 left unset, the same pattern as in mainShown. The
    // sub slots likewise show 2 and hide 1.
    owned._character_option1(301);
    owned._character_option3(302);
    owned._sub_option2(301);
    data->owned = {owned};

    ASSERT_TRUE(Popups().PopUp_RewarConfirm("", "", popup_reward(1111003, 1),
                                            PopUpManager::POPUP_STATE::STARSHOP_CHAR, nullptr));
    EXPECT_EQ(SpriteOf("Panel/Background/RewardBG").SpriteName(), "character_frame_3");
    EXPECT_EQ(SpriteOf("Panel/Background/RewardBG/CharacterGrade").SpriteName(), "3");
    EXPECT_EQ(Text("Panel/Background/RewardBG/Level"), "Lv. 3");
    EXPECT_EQ(Text("Panel/Background/RewardBG/Name/Label"), "하늘");
    const bool mainShown[] = {true, false, true, false, false};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(At("Panel/Background/MainSlot/Option_" + std::to_string(k + 1)).ActiveSelf(), mainShown[k])
            << k;
    }
    EXPECT_FALSE(At("Panel/Background/SubSlot/Option_1").ActiveSelf());
    EXPECT_TRUE(At("Panel/Background/SubSlot/Option_2").ActiveSelf());
    EXPECT_EQ(Text("Panel/Background/MainSlot/Option_1/Label"), "점수[00FECC] +12.5%");
    EXPECT_EQ(Text("Panel/Background/MainSlot/Option_1/BonusBG/Label"), "Play");
    EXPECT_EQ(SpriteOf("Panel/Background/MainSlot/Option_3/BonusBG").SpriteName(), "bonus_icon");
    EXPECT_EQ(Text("Panel/Background/MainSlot/Option_3/BonusBG/Label"), "Bonus");
}

TEST_F(RewardPopupTest, PackageOfFiveCellsIsLaidOutByHand) {
    std::vector<popup_reward> rewards;
    // Ids run from 4110101 to 4110105, but the currency table has just the first, so an id without
    // a row still gets its cell.
    for (int i = 0; i < 5; ++i) rewards.emplace_back(4110101 + i, 10 * (i + 1));
    ASSERT_TRUE(Popups().PopUp_PackageConfirm("패키지", rewards, nullptr));
    EXPECT_EQ(Text("Panel/Label"), "패키지");
    EXPECT_FALSE(At("Panel/Background/RewardBG").ActiveSelf());
    GameObject& grid = At("Panel/Background/Grid");
    ASSERT_EQ(grid.ChildCount(), 5u);
    // Three cells stand 170 apart in the upper row; the two below are shifted by half a step to
    // -85 and 85, which centres them.
    const engine::Vector3 expected[] = {{-170, 90, 0}, {0, 90, 0}, {170, 90, 0}, {-85, -90, 0}, {85, -90, 0}};
    // Two frames pass first, so that a layout pass moving the cells afterwards would be noticed.
    StepFrames(2);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(grid.Child(i)->LocalPosition(), expected[i]) << i;
    EXPECT_EQ(grid.Child(4)->Find("Label")->Get<ui::Label>()->Text(), "50");
    EXPECT_EQ(Popups().buttonClose.Get(), &At("Panel/GoButton"));
}

TEST_F(RewardPopupTest, CollectionBuffPopupCountsAndListsTheRows) {
    auto buff = [](int kind, int level, int condition) {
        r_buff b;
        b._buff_kind(kind);
        b._buff_level(level);
        b._buff_condition(condition);
        b._buff_name("버프" + std::to_string(kind));
        return b;
    };
    data->buffs = {buff(1, 1, 1), buff(1, 2, 2), buff(2, 1, 5)};
    p_character_info made;
    made._character_level(1);
    p_character_info piecesOnly;
    // Two cards have level 1 and the third keeps its default, so the count is 2. That meets
    // condition 2 of kind 1 at level 2, but not condition 5 of kind 2.
    data->owned = {made, made, piecesOnly};
    std::vector<std::string> rows;
    Popups().hooks.initBuffRow = [&](GameObject& row, const r_buff&, BUFF_STATE state, bool isNew) {
        // "버프1/2=0" reads as buff name, level 2, state 0, and a "!" would mark a new one. Three
        // buffs give two rows, one for each kind.
        rows.push_back(row.Name() + "=" + std::to_string(static_cast<int>(state)) + (isNew ? "!" : ""));
    };
    ASSERT_TRUE(Popups().PopUp_CollectionBuffUp(Note("go")));
    EXPECT_EQ(Text("Panel/CharacterBG/Label"), "[FFEF3B]2[-]/1");
    EXPECT_EQ(rows, (std::vector<std::string>{"버프1/2=0", "버프2/1=3"}));
    // Here the whole popup grows from 0.2, unlike the currency reward, whose Panel starts at 0.
    EXPECT_FLOAT_EQ(Shown()->LocalScale().x, 0.2f);
    StepSeconds(0.4);
    EXPECT_NEAR(Shown()->LocalScale().x, 1.0f, 1e-4f);
    Press("Panel/GoButton");
    EXPECT_EQ(trace.back(), "go:GoButton");
}

}  // namespace
}  // namespace volix
