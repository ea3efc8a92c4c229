/*
 * Follows the show that comes after a draw: the carriers slide in and loop, a tap picks one, it
 * flies and swells, and the result popup waits for its confirm. Some tests start the carousel by
 * hand, others buy a draw by its buttons. The lesson tests run the tutorial's draw with a local
 * server working on the same save. Each test calls Start before it touches the window, and the
 * expectations depend on how much time has been stepped before them.
 */
#include <fstream>

#include "core/Define.h"
#include "draws/GachaFixture.h"
#include "support/LocalServerFixture.h"
#include "support/WebSteps.h"
#include "ui/Label.h"
#include "ui/Sprite.h"

namespace volix::test {
namespace {

class GachaRunCtrTest : public GachaFixture {
protected:
    engine::GameObject* Row(const char* name) { return At(std::string(kRun) + "CarrierList/" + name); }
    // Sorts by x position, so it gives the order from left to right as seen and not the order of
    // the children in the scene. Equal positions fall back on the name.
    std::vector<std::string> Order(engine::GameObject* row) {
        std::vector<std::pair<float, std::string>> at;
        for (std::size_t i = 0; i < row->ChildCount(); ++i)
            at.push_back({row->Child(i)->LocalPosition().x, row->Child(i)->Name()});
        std::sort(at.begin(), at.end());
        std::vector<std::string> names;
        for (const auto& [x, name] : at) names.push_back(name);
        return names;
    }
};

TEST_F(GachaRunCtrTest, ATapOneSecondIntoTheSlideStopsTheRowAndKeepsTheTappedCarrier) {
    Start(Tickets(0, 0));
    // No draw is bought here, so the panel that holds the carousel has to be switched on by hand.
    gacha->GetRunCtr()->GetGameObject().SetActive(true);
    CarrierListCtr& carousel = *Carousel();
    // Chooses the row, 0 for GridNom and 1 for GridPre, so it comes before the animation is
    // started.
    carousel.SetGachaType(0);
    carousel.PlayCarrierAnimation();
    StepSeconds(1);
    EXPECT_TRUE(carousel.IsAnimationNow());
    EXPECT_TRUE(IsActive(std::string(kRun) + "CarrierList/ClickCarrierNotice"));
    ASSERT_TRUE(Click(std::string(kRun) + "CarrierList/GridNom/Carrier2"));
    StepFrames(1);
    EXPECT_FALSE(carousel.IsAnimationNow());
    // The whole row is hidden, yet the chosen carrier must stay available for the rest of the
    // show.
    EXPECT_FALSE(Row("GridNom")->ActiveSelf());
    EXPECT_FALSE(IsActive(std::string(kRun) + "CarrierList/ClickCarrierNotice"));
    ASSERT_NE(carousel.GetSelectCarrier(), nullptr);
    EXPECT_EQ(carousel.GetSelectCarrier()->GetGameObject().Name(), "Carrier2");
    EXPECT_EQ(log->Count(EVENT_TYPE::CLICK_CARRIER_INGACHA), 1);
}

TEST_F(GachaRunCtrTest, EachLoopStepMovesTheLeftmostCarrierToTheRightEnd) {
    Start(Tickets(0, 0));
    gacha->GetRunCtr()->GetGameObject().SetActive(true);
    CarrierListCtr& carousel = *Carousel();
    carousel.SetGachaType(0);
    carousel.PlayCarrierAnimation();
    // Just past the slide-in: the row has arrived at its resting place and no carrier has changed
    // places yet. The tolerance of 20 allows for the little it has moved on since.
    StepSeconds(3.01);
    engine::GameObject* row = Row("GridNom");
    EXPECT_NEAR(row->LocalPosition().x, carousel.OriginPos().x, 20);
    EXPECT_EQ(Order(row),
              (std::vector<std::string>{"Carrier1", "Carrier2", "Carrier3", "Carrier4", "Carrier5"}));
    // The loop makes one step a second, so one carrier has moved at 4.01 seconds and three at
    // 6.01.
    StepSeconds(1.0);
    EXPECT_EQ(Order(row),
              (std::vector<std::string>{"Carrier2", "Carrier3", "Carrier4", "Carrier5", "Carrier1"}));
    // Laid out again from 0, and the row back at its resting place, so nothing jumps.
    EXPECT_EQ(At(std::string(kRun) + "CarrierList/GridNom/Carrier1")->LocalPosition().x, 1600);
    EXPECT_EQ(At(std::string(kRun) + "CarrierList/GridNom/Carrier2")->LocalPosition().x, 0);
    EXPECT_NEAR(row->LocalPosition().x, carousel.OriginPos().x, 20);
    StepSeconds(2.0);
    EXPECT_EQ(Order(row),
              (std::vector<std::string>{"Carrier4", "Carrier5", "Carrier1", "Carrier2", "Carrier3"}));
}

TEST_F(GachaRunCtrTest, APremiumShowThenANormalOneUseTheirOwnRowsAndOneTapPostsOneEvent) {
    Start(Tickets(0, 0));
    gacha->GetRunCtr()->GetGameObject().SetActive(true);
    CarrierListCtr& carousel = *Carousel();
    // Covers a change of row and then the same row twice in succession.
    for (int premium : {1, 0, 0}) {
        const ui::Atlas* atlas = carousel.SetGachaType(premium);
        ASSERT_NE(atlas, nullptr);
        carousel.PlayCarrierAnimation();
        StepFrames(2);
        EXPECT_EQ(Row("GridPre")->ActiveSelf(), premium == 1);
        EXPECT_EQ(Row("GridNom")->ActiveSelf(), premium == 0);
        const int before = log->Count(EVENT_TYPE::CLICK_CARRIER_INGACHA);
        ASSERT_TRUE(
            Click(std::string(kRun) + "CarrierList/" + (premium ? "GridPre" : "GridNom") + "/Carrier1"));
        // A listener added again by each show would raise the count by more than one on the later
        // rounds.
        EXPECT_EQ(log->Count(EVENT_TYPE::CLICK_CARRIER_INGACHA), before + 1);
    }
}

// What a tap on the background does at each moment of a show.
TEST_F(GachaRunCtrTest, ABackgroundTapRevealsOnlyDuringTheFlightAndSwell) {
    Start(Tickets(0, 0));
    Buy("NormalGacha/Buttons/GachaButton");
    GachaRunCtr& run = *gacha->GetRunCtr();
    engine::GameObject* panel = &gacha->GetRunCtr()->GetGameObject();
    for (int i = 0; i < 60 && !Carousel()->IsAnimationNow(); ++i) StepFrames(1);
    // Calls the handler directly, so it is the handler's own check of the moment that is tested,
    // whatever lies on top of the background.
    run.ClickBackground(*panel);  // carousel: ignored
    StepFrames(1);
    EXPECT_TRUE(Carousel()->IsAnimationNow());
    EXPECT_FALSE(IsActive(std::string(kRun) + "ResultPopup"));
    ASSERT_TRUE(Click(Carousel()->Carriers().front()->GetGameObject().Path()));
    // A few frames after the tap the carrier is in flight and the result is not shown yet.
    StepFrames(6);
    EXPECT_TRUE(run.IsFlying());
    ASSERT_TRUE(ClickNow(kBackground)) << LastClickFailure();  // flight: reveals at once, without the swell
    // No frame is stepped since the tap, so the reveal has to happen within the click itself.
    EXPECT_FALSE(run.IsFlying());
    EXPECT_TRUE(IsActive(std::string(kRun) + "ResultPopup/ConfirmButton"));
    EXPECT_TRUE(IsActive(std::string(kRun) + "ResultPopup/RetryButton"));
    // The final size, there at once because the swell was skipped.
    EXPECT_EQ(At(std::string(kRun) + "ResultPopup/Character")->LocalScale().x, 1.2f);
    EXPECT_EQ(At(std::string(kRun) + "ResultPopup/ConfirmButton")->LocalPosition().x, -202);
    run.ClickBackground(*panel);  // revealed: nothing more
    EXPECT_EQ(At(std::string(kRun) + "ResultPopup/Character")->LocalScale().x, 1.2f);
    Press(std::string(kRun) + "ResultPopup/ConfirmButton");
    EXPECT_FALSE(IsActive(kPanel));
    // The extra background taps must not end the show a second time.
    EXPECT_EQ(log->Count(EVENT_TYPE::RUNNING_GACHA_END), 1);
}

// The lesson's draw against the local server, which answers the tutorial report from the save.
class GachaLessonTest : public GachaFixture {
protected:
    // The base has already filled the tables and written the save, and the server member exists
    // before this body runs, so its address can go into the settings here.
    GachaLessonTest() {
        std::ifstream in(std::filesystem::path(VOLIX_SOURCE_DIR) / "assets/config/volix.json");
        auto settings = nlohmann::json::parse(in);
        settings[kSettingServerUrl] = server.Server().BaseUrl();
        settings[kSettingContentUrl] = server.Server().BaseUrl();
        EXPECT_TRUE(Define::Ins().ApplySettings(settings));
        bool ready = false;
        GameDataManager& m = GameDataManager::Ins();
        m.StartRoutine(m.CoServerInfoRequest([&] { ready = true; }));
        // The callback writes to a local variable, so the constructor must wait for the answer
        // before it returns.
        StepFramesUntil(GetEngine(), [&] { return ready; });
    }
    // Server and game share one data folder, so the server answers from the same save that the
    // test edits with SQL.
    LocalServerFixture server{[this](localserver::ServerOptions& o) { o.savesDir = DataDir(); }};
};

TEST_F(GachaLessonTest, TheLessonsDrawGivesSixtyPiecesPastTheCapAndHandsOnAfterItsShow) {
    // 1113001 held at its cap; the lesson has saved its step as 3 and the first draw as done.
    int cap = 0;
    // The cap is read from the content, so the test follows a change of the table.
    for (const r_currency& c : *GameDataManager::Ins().RefCurrency)
        if (c._currency_id() == 1213001) cap = c._target_currency_max();
    // Inserted before Start, which then loads this character into memory as well.
    SaveFolder::Exec(
        Save(),
        "INSERT INTO p_character_info(character_uid, player_uid, character_id, piece_id, character_level,"
        " character_grade, piece_count) VALUES(90, 7, 1113001, 1213001, 0, 3, " +
            std::to_string(cap) + ");");
    p_info record = Tickets(0, 0, 20000, 1000);
    // Start writes 2 and 0 to both sides. The update after it moves only the save on to 3 and 1,
    // so memory stays behind until the report is answered.
    record._tutorial(2);
    record._is_first_gacha(0);
    Start(record);
    SaveFolder::Exec(Save(), "UPDATE p_info SET tutorial = 3, is_first_gacha = 1;");
    // The manager is shared and outlives this scene, so the function is taken out again before the
    // ordinary draw below.
    EffectManager::Ins().tutorialState = [] { return 3; };
    // The show hands its closing click to an overlay of this name, so the object has to exist
    // before then.
    engine::GameObject& overlay = GetEngine().CreateObject("PF_Tutorial_3");
    (void)overlay;

    const r_gacha premium =
        *std::find_if(GameDataManager::Ins().RefGacha->begin(), GameDataManager::Ins().RefGacha->end(),
                      [](const r_gacha& g) { return g._gacha_id() == GachaCtr::PREMIUM_GACHA_ID; });
    gacha->SetGachaConfirmPopup(premium, 1);
    EXPECT_EQ(LabelText("UI Root/Gacha/GachaConfirmPopup/Panel/Background/Cost/CostLabel"), "30");
    // The callback is what makes this the lesson's draw: the result goes to the tutorial's handler
    // instead of the ordinary one.
    gacha->RunGacha(premium, [this](const r_gacha& row, const std::vector<GachaRewardList>& list, int rt,
                                    int ort) { gacha->GachaResultForTutorial(row, list, rt, ort); });
    StepFrames(5);
    const GameDataManager& m = GameDataManager::Ins();
    // The carousel has not been touched yet, so the result is saved before the show. The 60 pieces
    // come on top of a count already at its cap.
    EXPECT_EQ(Int("SELECT piece_count FROM p_character_info WHERE character_id = 1113001"), cap + 60);
    // 1000 gems less the price of 30.
    EXPECT_EQ(Int("SELECT gem FROM p_info"), 970);
    EXPECT_EQ(Int("SELECT current_amount FROM p_mission_progress WHERE mission_id = 6401016"), 1);
    ExpectMemoryAsSaved();
    EXPECT_EQ(log->Count(EVENT_TYPE::GET_NEW_CHARACTER), 1);

    // The show: the lesson's character and amount; taps on the background do nothing.
    for (int i = 0; i < 300 && !Carousel()->IsAnimationNow(); ++i) StepFrames(1);
    ClickNow(kBackground);
    EXPECT_TRUE(Carousel()->IsAnimationNow());
    ASSERT_TRUE(Click(Carousel()->Carriers().front()->GetGameObject().Path()));
    StepFrames(6);
    ClickNow(kBackground);
    // In an ordinary draw this tap would have revealed the result; in the lesson the flight goes
    // on.
    EXPECT_TRUE(gacha->GetRunCtr()->IsFlying());
    StepSeconds(2.6);
    EXPECT_EQ(LabelText(std::string(kRun) + "ResultPopup/ResultLabel/ItemInfoLabel"), "x60 획득!");
    EXPECT_EQ(LabelText(std::string(kRun) + "GachaCount"), "1/1");
    // The popup is up but its confirm takes no clicks, because the lesson moves on by itself. That
    // happens within the next half second, hence the check for no click before it and exactly one
    // after.
    EXPECT_FALSE(At(std::string(kRun) + "ResultPopup/ConfirmButton")->Get<ui::BoxCollider>()->IsEnabled());
    EXPECT_TRUE(host->lessonClicks.empty());
    StepSeconds(0.5);
    ASSERT_EQ(host->lessonClicks.size(), 1u);
    EXPECT_EQ(host->lessonClicks.front(), "PF_Tutorial_3<Gacha");
    // The report leaves memory as the save has it: 3 and 1, never 6.
    StepFramesUntil(GetEngine(), [&] { return m.PlayerInfo->_is_first_gacha() == 1; });
    EXPECT_EQ(m.PlayerInfo->_tutorial(), 3);
    EXPECT_EQ(m.PlayerInfo->_is_first_gacha(), 1);
    EXPECT_EQ(Int("SELECT tutorial FROM p_info"), 3);
    EXPECT_TRUE(IsActive(kPanel));  // the lesson hides it

    // The next single draw takes clicks on its confirm again.
    EffectManager::Ins().tutorialState = nullptr;
    // Clears away what the lesson left open, so that the purchase starts from the select panel.
    gacha->GetRunCtr()->GetGameObject().SetActive(false);
    At("UI Root/Gacha/GachaConfirmPopup")->SetActive(false);  // the lesson's question, set up by hand above
    Buy("PremiumGacha/Buttons/GachaButton");
    PickCarrier();
    EXPECT_TRUE(At(std::string(kRun) + "ResultPopup/ConfirmButton")->Get<ui::BoxCollider>()->IsEnabled());
    ConfirmResult(false);
    EXPECT_FALSE(IsActive(kPanel));
    // 970 less another 30.
    EXPECT_EQ(Int("SELECT gem FROM p_info"), 940);
}

}  // namespace
}  // namespace volix::test
