/*
 * Checks how the main scene answers posted events: which windows end up shown, in what order and
 * in which state. Stack entries are the keys of shown windows, so a test shows its windows with
 * SetStack, posts an event and compares what is left. Fake senders and a fake ready panel take the
 * place of other screens through MainScenePanelTable, which the fixture fills before the scene
 * loads and puts back at the end. The last tests press the back key, also in the situations where
 * it has to do nothing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <iostream>
#include <string>
#include <vector>

#include "core/EventManager.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "services/EffectManager.h"
#include "services/PopUpManager.h"
#include "shell/MainSceneManager.h"
#include "support/SceneTest.h"
#include "title/GameSceneManager.h"
#include "ui/Label.h"
#include "ui/Widget.h"
#include "ui/UISystem.h"
#include "ui/Window.h"

namespace volix {

// Stacks print as the windows' keys.
inline void PrintTo(EVENT_TYPE type, std::ostream* os) { *os << EventTypeName(type); }

namespace {

using E = EVENT_TYPE;
using S = MAINSCENE_STATE;

// Senders as other screens post them.
class FakeStoreRow : public engine::Component {
public:
    StoreRowSender row;
};
class FakeItemBuyPopup : public engine::Component {
public:
    // Read and cleared through the takeItemBought hook that the fixture installs.
    bool isBuy = false;
};
class FakeRankingRow : public engine::Component {
public:
    int uid = 0;
};

// A later panel the shell calls into; it counts what it was asked.
struct FakeReady final : ReadyToPlayPanel {
    // Points at the fixture's counter, so a test can read the count after the panel has been
    // handed to the scene.
    int* itemUpdates;
    explicit FakeReady(int* counter) : itemUpdates(counter) {}
    void OpenReadyToPlay(const r_stage_info&, const p_stage_info*) override {}
    void EffectInit() override {}
    void SetCharacterInfo() override {}
    void GameItemUpdate() override { ++*itemUpdates; }
};

// The main scene as built, its start-up held back, the later panels' table set up for the test
// and put back afterwards.
class MainSceneDispatchTest : public test::SceneTest {
protected:
    // saved_ copies the table before anything is changed. The hooks go in before LoadScene and
    // AttachPanels, so the scene meets them from the start.
    MainSceneDispatchTest() : saved_(MainScenePanelTable::Installed()) {
        MainScenePanelTable& table = MainScenePanelTable::Installed();
        table.Wire<ReadyToPlayPanel>(
            [this](engine::GameObject&) { return std::make_unique<FakeReady>(&itemUpdates); });
        // This hook and the two below give nullopt for a sender of another type, and for a null
        // one too, since dynamic_cast turns null into null. The scene can so tell "not such a
        // sender" from a value.
        table.senders.storeRow = [](engine::Component* c) -> std::optional<StoreRowSender> {
            if (auto* row = dynamic_cast<FakeStoreRow*>(c)) return row->row;
            return std::nullopt;
        };
        table.senders.takeItemBought = [](engine::Component* c) -> std::optional<bool> {
            auto* popup = dynamic_cast<FakeItemBuyPopup*>(c);
            if (popup == nullptr) return std::nullopt;
            // Reading and clearing in one call reports a purchase once: a second close by the same
            // popup gives false, while a foreign sender gives nullopt.
            const bool bought = popup->isBuy;
            popup->isBuy = false;
            return bought;
        };
        table.senders.profileUid = [](engine::Component* c) -> std::optional<int> {
            if (auto* row = dynamic_cast<FakeRankingRow*>(c)) return row->uid;
            return std::nullopt;
        };
        LoadScene("MainScene");
        // Set before the first frame is stepped. With the start-up held back, the events and
        // panels are set up by hand on the next lines.
        Main().runStartUp = false;
        Main().RegisterEvent();
        Main().AttachPanels();
        StepFrames(2);
        senders_ = &GetEngine().CreateObject("Senders");
    }
    // The installed table is shared between tests and its factory captures this fixture. Left in
    // place, it would reach into a destroyed object when a later scene builds its panels.
    ~MainSceneDispatchTest() override { MainScenePanelTable::Installed() = saved_; }

    // Dereferenced without a check, so it may be called only while the main scene is loaded.
    MainSceneManager& Main() { return *MainSceneManager::mainSceneManager(); }
    void Post(E type, engine::Component* sender = nullptr) {
        EventManager::Ins().PostNotification(type, sender);
    }
    // Hides every shown window, then shows the windows of the keys, bottom first, as their
    // openers would (the object and its parents active, its panel opaque). A controller's first
    // run may hide its window once; the windows show again after it.
    void SetStack(const std::vector<E>& stack) {
        ClearStack();
        for (int pass = 0; pass < 2; ++pass) {
            ClearStack();
            for (E e : stack) {
                ui::Window* window = ui::UISystem::Ins().Windows().FindKey(EventTypeName(e));
                // A failed ASSERT leaves SetStack only; the calling test goes on.
                ASSERT_NE(window, nullptr) << EventTypeName(e);
                for (engine::GameObject* o = &window->GetGameObject(); o != nullptr; o = o->Parent())
                    o->SetActive(true);
                window->OwnPanel().SetAlpha(1);
            }
            if (pass == 0) StepFrames(2);
        }
        // Compares the order as well as the entries, so a starting stack that cannot be reached
        // shows up here and not as a wrong result of the event.
        ASSERT_EQ(Main().stack(), stack);
    }
    void ClearStack() {
        // Goes from the popups down to the screens, so what lies on top closes before what is
        // under it.
        for (auto layer : {ui::WindowLayer::Popup, ui::WindowLayer::Overlay, ui::WindowLayer::Screen})
            ui::UISystem::Ins().Windows().CloseAll(layer);
    }
    template <class T>
    T& Sender() {
        return senders_->Add<T>();
    }
    // Gives "<no popup>" when the popup, its label object or the label itself is missing, so a
    // comparison fails with a readable text instead of a null access.
    std::string PopupText() {
        engine::GameObject* popup = PopUpManager::Instance().GetPopupObject();
        engine::GameObject* label = popup != nullptr ? popup->Find("Background/Label") : nullptr;
        return label != nullptr && label->Get<ui::Label>() ? label->Get<ui::Label>()->Text() : "<no popup>";
    }

    // GoogleTest builds a new fixture for each test, so the count starts at 0 each time.
    int itemUpdates = 0;

private:
    MainScenePanelTable saved_;
    engine::GameObject* senders_ = nullptr;
};

// One event on a given stack and state: the stack and state after it, and the windows then open.
struct DispatchCase {
    const char* name;
    std::vector<E> stackBefore;
    E event;
    std::vector<E> stackAfter;
    // Empty means that the case does not check the state, which is not the same as expecting it
    // unchanged.
    std::optional<S> stateAfter;
    std::vector<const char*> activeAfter;    // "UI Root/…" paths active once the effects ran
    std::vector<const char*> inactiveAfter;  // and paths hidden
};

class DispatchTableTest : public MainSceneDispatchTest, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(DispatchTableTest, EventGivesStackStateAndWindows) {
    const DispatchCase& c = GetParam();
    SetStack(c.stackBefore);
    Post(c.event, nullptr);
    // The state is checked right after the post, because the event sets it at once. The stack has
    // to wait for the fades: a window counts as shown until its panel has faded out.
    if (c.stateAfter) EXPECT_EQ(Main().mainSceneState, *c.stateAfter);
    StepSeconds(0.5);  // the window fades
    EXPECT_EQ(Main().stack(), c.stackAfter) << "the shown windows";
    for (const char* path : c.activeAfter) EXPECT_TRUE(IsActive(path)) << path;
    for (const char* path : c.inactiveAfter) EXPECT_FALSE(IsActive(path)) << path;
}

// A stack lists window keys, which can differ from the event that opened the window:
// OPEN_GEM_STORE gives OPEN_STORE, RESULT_FAILED_STAR gives RESULT_FAILED_GEM, and a message of
// the popup service gives POPUP_MAN_OPEN. In StarStoreWhileStoreIsOpenDoesNotGrow one store
// replaces the other, so the stack stays at one entry. An empty {} in the state's place is an
// empty optional.
const DispatchCase kDispatch[] = {
    // The web view's poster shows it; the event alone shows nothing and so adds nothing.
    {"AnOpenThatShowsNothingAddsNothing", {E::OPEN_OPTION}, E::WEBVIEW_OPEN, {E::OPEN_OPTION}, S::WORLD_MAP, {}, {}},
    {"ACloseOfAWindowNotShownTakesNothing",
     {E::OPEN_MAILBOX, E::OPEN_OPTION},
     E::CLOSE_HELP_POPUP,
     {E::OPEN_MAILBOX, E::OPEN_OPTION},
     {},
     {},
     {}},
    {"PopOnEmptyStackLeavesItEmpty", {}, E::CLOSE_HELP_POPUP, {}, {}, {}, {}},
    // No server here: the store's request fails, and its message shows over the store.
    {"GemStorePostsOpenStoreInside",
     {},
     E::OPEN_GEM_STORE,
     {E::OPEN_STORE, E::POPUP_MAN_OPEN},
     S::OPEN_STORE,
     {"UI Root/Store"},
     {}},
    {"CarrierStoreKeepsOneStoreEntry",
     {E::OPEN_STORE},
     E::OPEN_CARRIER_STORE,
     {E::OPEN_STORE, E::POPUP_MAN_OPEN},
     S::OPEN_STORE,
     {},
     {}},
    {"StarStoreWhileStoreIsOpenDoesNotGrow",
     {E::OPEN_STORE},
     E::OPEN_STAR_STORE,
     {E::OPEN_SPECIAL_STORE},
     S::OPEN_SPECIAL_STORE,
     {"UI Root/SpecialStore"},
     {}},
    {"ChangeAccountCloseReopensOptions",
     {E::OPEN_OPTION, E::OPEN_CHANGE_ACCOUNT},
     E::CLOSE_CHANGE_ACCOUNT,
     {E::OPEN_OPTION},
     S::OPEN_OPTION,
     {"UI Root/Option", "UI Root/Option/Panel"},
     {"UI Root/Option/PlatformPanel"}},
    {"GachaCloseOnEmptyStack", {}, E::CLOSE_GACHA, {}, S::WORLD_MAP, {}, {"UI Root/Gacha"}},
    {"CharacterInfoFromTheReadyScreenPushesTheMenuEntry",
     {E::OPEN_READY_TO_PLAY},
     E::OPEN_CHARACTER_INFO_POP,
     {E::OPEN_READY_TO_PLAY, E::OPEN_CHARACTER_INFO},
     S::OPEN_CHARACTER_INFO,
     {"UI Root/CharacterInfo"},
     {}},
    // Without a server the week's ranking cannot load: the message shows, and the screen does not.
    {"WorldRankWithoutAServerShowsTheMessageOnly",
     {},
     E::WORLDRANK_PLAY_OPEN,
     {E::POPUP_MAN_OPEN},
     S::OPEN_WORLDRANKPLAY,
     {},
     {}},
    {"OptionCloses", {E::OPEN_OPTION}, E::CLOSE_OPTION, {}, S::WORLD_MAP, {}, {"UI Root/Option"}},
    {"RetireMessageOpensAndCloses",
     {E::OPEN_OPTION},
     E::OPEN_RETIRE_MESSAGE,
     {E::OPEN_OPTION, E::OPEN_RETIRE_MESSAGE},
     {},
     {"UI Root/RetireMessage"},
     {}},
    {"FailedPurchase",
     {E::OPEN_STORE},
     E::RESULT_FAILED_STAR,
     {E::OPEN_STORE, E::RESULT_FAILED_GEM},  // one window for the three shortages
     S::OPEN_BUY_FAILED,
     {"UI Root/BuyFailedPopup"},
     {}},
    {"StorePopupCloseGoesToTheMap",
     {E::OPEN_STORE, E::OPEN_STORE_POPUP},
     E::CLOSE_STORE_POPUP,
     {E::OPEN_STORE},
     S::WORLD_MAP,
     {},
     {}},
    {"LevelUpCloseBackToCharacters",
     {E::OPEN_CHARACTER_INFO, E::OPEN_LEVELUP_POPUP},
     E::CLOSE_LEVELUP_POPUP,
     {E::OPEN_CHARACTER_INFO},
     S::OPEN_CHARACTER_INFO,
     {},
     {}},
    {"HeardWithNothingToDo", {E::OPEN_PASSPORT}, E::CLOSE_PASSPORT, {E::OPEN_PASSPORT}, {}, {}, {}},
    {"NotRegisteredIsIgnored", {E::OPEN_OPTION}, E::UPDATE_USER_INFO, {E::OPEN_OPTION}, {}, {}, {}},
    {"StageMapOpenedByTheCountryList",
     {},
     E::OPEN_COUNTRY_SELECT,
     {E::OPEN_COUNTRY_SELECT},
     S::OPEN_COUNTRY_SELECT,
     {"UI Root/CountrySelect", "UI Root/StageBlack"},
     {}},
};

// The name becomes part of the test's name, so it has to be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Events, DispatchTableTest, ::testing::ValuesIn(kDispatch),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainSceneDispatchTest, StorePopupPushesByTheSendersKindAndAlwaysSetsItsState) {
    auto& star = Sender<FakeStoreRow>();
    star.row.kind = StoreRowSender::Kind::StarStore;
    star.row.item._item_category(3);
    // Nothing is open at this point: the event has to bring up the matching store as well as the
    // popup, which is why two entries are expected.
    Post(E::OPEN_STORE_POPUP, &star);
    EXPECT_EQ(Main().stack(), (std::vector<E>{E::OPEN_SPECIAL_STORE, E::OPEN_STAR_STORE_POPUP}))
        << "the star store under its popup";
    EXPECT_EQ(Main().mainSceneState, S::OPEN_STORE_POPUP) << "not the opener's OPEN_BUY_STORE";
    EXPECT_TRUE(IsActive("UI Root/BuyStarStorePopup"));

    ClearStack();
    auto& currency = Sender<FakeStoreRow>();
    currency.row.kind = StoreRowSender::Kind::Currency;
    currency.row.item._item_category(1);
    Post(E::OPEN_STORE_POPUP, &currency);
    EXPECT_EQ(Main().stack(), (std::vector<E>{E::OPEN_STORE, E::OPEN_STORE_POPUP})) << "the store under its popup";
    EXPECT_TRUE(IsActive("UI Root/BuyStorePopup"));

    // Another kind of sender, or none: no popup, only the state.
    ClearStack();
    // Put back to the map first, or the state left by the posts above would satisfy the last check
    // by itself.
    Main().mainSceneState = S::WORLD_MAP;
    Post(E::OPEN_STORE_POPUP, &Sender<FakeRankingRow>());
    Post(E::OPEN_VPOINT_POPUP, nullptr);
    EXPECT_TRUE(Main().stack().empty());
    EXPECT_EQ(Main().mainSceneState, S::OPEN_STORE_POPUP);
}

TEST_F(MainSceneDispatchTest, ItemBuyCloseTakesTheBoughtFlagOfItsPopupOnly) {
    SetStack({E::OPEN_READY_TO_PLAY, E::OPEN_ITEM_BUY});
    auto& popup = Sender<FakeItemBuyPopup>();
    popup.isBuy = true;
    // The scene asks takeItemBought about the sender. True makes it call GameItemUpdate on the
    // ready panel, and the hook clears the flag on the way.
    Post(E::CLOSE_ITEM_BUY, &popup);
    StepSeconds(0.5);
    EXPECT_EQ(itemUpdates, 1);
    EXPECT_FALSE(popup.isBuy) << "the flag is cleared";
    EXPECT_EQ(Main().stack(), std::vector<E>{E::OPEN_READY_TO_PLAY});
    EXPECT_EQ(Main().mainSceneState, S::OPEN_READY_TO_PLAY);
    EXPECT_TRUE(IsActive("UI Root/ReadyToPlay"));

    // The first close took the item popup off the stack, so both windows are shown again for the
    // second sender.
    SetStack({E::OPEN_READY_TO_PLAY, E::OPEN_ITEM_BUY});
    Post(E::CLOSE_ITEM_BUY, &Sender<FakeRankingRow>());
    StepSeconds(0.5);
    EXPECT_EQ(itemUpdates, 1) << "another sender counts as nothing bought";
}

TEST_F(MainSceneDispatchTest, OneButtonNoticeRunsTheOpenersCloseOncePerNotice) {
    std::vector<std::string> order;
    engine::Component& opener = Sender<FakeRankingRow>();
    EventManager& bus = EventManager::Ins();
    for (int notice = 0; notice < 2; ++notice) {
        // Cleared at the start of each round, so the listener of the notice before cannot run
        // again and add a third entry to order.
        bus.RemoveEvent(E::BUTTON1_POPUP_CLOSE);
        bus.AddListener(E::BUTTON1_POPUP_CLOSE,
                        OnEvent(opener, [&](E, engine::Component*, const EventParams&) {
                            order.push_back("opener");
                        }));
        // The scene's own close listener has to be there once this post returns; together with the
        // one just added it makes the two counted below.
        Post(E::BUTTON1_POPUP_OPEN);
        EXPECT_TRUE(Main().stack().empty()) << "the event alone shows no notice";
        EXPECT_EQ(bus.ListenerCount(E::BUTTON1_POPUP_CLOSE), 2u) << "one of the opener, one of the scene";
        Post(E::BUTTON1_POPUP_CLOSE);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"opener", "opener"}));
}

// A row whose profile cannot load (no server here, or a rival with none) shows the message and
// adds no profile entry; a sender that is no row opens nothing.
TEST_F(MainSceneDispatchTest, ProfileOpensForARankingRowOnlyAndNeverEmpty) {
    // Without this panel no profile could open at all, and the checks below would pass for the
    // wrong reason.
    ASSERT_NE(Main().GetUserProfile(), nullptr);
    auto& row = Sender<FakeRankingRow>();
    row.uid = 4242;
    Post(E::USER_PROFILE_OPEN, &row);
    StepSeconds(0.5);
    EXPECT_EQ(Main().stack(), std::vector<E>{E::POPUP_MAN_OPEN});
    EXPECT_FALSE(IsActive("UI Root/UserProfileInfo"));
    // The message belongs to the popup service, so it is destroyed there before the remaining
    // windows are cleared.
    PopUpManager::Instance().DestroyAllPopUp();

    ClearStack();
    Post(E::USER_PROFILE_OPEN, &Sender<FakeStoreRow>());
    StepSeconds(0.5);
    EXPECT_TRUE(Main().stack().empty()) << "no ranking row, no profile";
}

// A window that hides by any route leaves the stack at once, wherever its entry is; the rest
// keep their order, and a restarted back key keeps what is shown.
TEST_F(MainSceneDispatchTest, AHiddenWindowLeavesTheStackWhereverItIs) {
    SetStack({E::OPEN_MAILBOX, E::OPEN_OPTION, E::OPEN_RETIRE_MESSAGE});
    // No frame runs between this change and the check, so the stack has to follow the window at
    // once. The middle entry is hidden to show that it need not be the top one.
    ui::UISystem::Ins().Windows().FindKey("OPEN_OPTION")->OwnPanel().SetAlpha(0);
    EXPECT_EQ(Main().stack(), (std::vector<E>{E::OPEN_MAILBOX, E::OPEN_RETIRE_MESSAGE})) << "faded out";
    SetStack({E::OPEN_MAILBOX, E::OPEN_OPTION, E::OPEN_RETIRE_MESSAGE});
    ui::UISystem::Ins().Windows().FindKey("OPEN_RETIRE_MESSAGE")->GetGameObject().SetActive(false);
    EXPECT_EQ(Main().stack(), (std::vector<E>{E::OPEN_MAILBOX, E::OPEN_OPTION})) << "deactivated";
    SetStack({E::OPEN_OPTION, E::OPEN_OPTION_LANG});
    // One object is switched off and two entries have to go.
    ui::UISystem::Ins().Windows().FindKey("OPEN_OPTION")->GetGameObject().SetActive(false);
    EXPECT_TRUE(Main().stack().empty()) << "the language list goes with the options";
    SetStack({E::OPEN_COUNTRY_SELECT, E::OPEN_READY_TO_PLAY});
    Main().RestartBackButtonCoroutine();
    StepFrames(1);
    EXPECT_EQ(Main().stack(), (std::vector<E>{E::OPEN_COUNTRY_SELECT, E::OPEN_READY_TO_PLAY}));
}

TEST_F(MainSceneDispatchTest, BackKeyClosesTheTopOrAsksToQuit) {
    SetStack({E::OPEN_OPTION, E::OPEN_OPTION_LANG});
    PressBack();
    StepSeconds(1.0);
    EXPECT_EQ(Main().stack(), std::vector<E>{E::OPEN_OPTION}) << "the language list's X was tapped";
    // The first press has to take the top window alone; the options close only on this second one.
    PressBack();
    StepSeconds(1.0);
    EXPECT_TRUE(Main().stack().empty()) << "the options' X was tapped";
    EXPECT_EQ(PopUpManager::Instance().GetPopupObject(), nullptr);

    ClearStack();
    PressBack();
    EXPECT_EQ(PopupText(), Message::Ins().QUIT_GAME);
    // Asking is not leaving: the request to quit may come only from the Yes button.
    EXPECT_FALSE(GetEngine().QuitRequested());
    // No keeps the game; Yes on the next question leaves it.
    ASSERT_TRUE(Click(PopUpManager::Instance().GetPopupObject()->Path() + "/NoButton"));
    StepSeconds(1.0);
    EXPECT_EQ(PopUpManager::Instance().GetPopupObject(), nullptr);
    EXPECT_FALSE(GetEngine().QuitRequested());
    PressBack();
    ASSERT_NE(PopUpManager::Instance().GetPopupObject(), nullptr);
    // The first question has been closed, so the path is read from the popup now open.
    ASSERT_TRUE(Click(PopUpManager::Instance().GetPopupObject()->Path() + "/YesButton"));
    StepSeconds(1.0);
    EXPECT_TRUE(GetEngine().QuitRequested());
}

// Each case turns on one of the three blockers, so each has to stop the back key by itself.
struct DeadBack {
    const char* name;
    bool tutorial;
    bool loading;
    bool story;  // a story screen on the dialogue layer
};

class BackKeyDeadTest : public MainSceneDispatchTest, public ::testing::WithParamInterface<DeadBack> {
protected:
    // Both values are reset before the base teardown runs, so neither the tutorial callback nor
    // the loading flag stays set for a later test.
    void TearDown() override {
        EffectManager::Ins().tutorialState = nullptr;
        GameSceneManager::Ins().isLoading = false;
        MainSceneDispatchTest::TearDown();
    }
};

TEST_P(BackKeyDeadTest, NothingHappens) {
    if (GetParam().tutorial) EffectManager::Ins().tutorialState = [] { return 2; };
    GameSceneManager::Ins().isLoading = GetParam().loading;
    if (GetParam().story) {
        engine::GameObject* layer = Main().PanelWindow(MainPanel::Dialogue);
        ASSERT_NE(layer, nullptr);
        // An object of this name on the dialogue layer is enough to count as a story screen; no
        // story has to be loaded.
        layer->AddChild("PF_Dialogue");
    }
    SetStack({E::OPEN_OPTION});
    PressBack();
    StepSeconds(1.0);
    EXPECT_EQ(Main().stack(), std::vector<E>{E::OPEN_OPTION});
    // The second half tries the key with no window open, where it would otherwise ask to quit.
    // That path has to be dead as well.
    ClearStack();
    PressBack();
    EXPECT_EQ(PopUpManager::Instance().GetPopupObject(), nullptr) << "no quit question";
}

INSTANTIATE_TEST_SUITE_P(Cases, BackKeyDeadTest,
                         ::testing::Values(DeadBack{"Tutorial", true, false, false},
                                           DeadBack{"Loading", false, true, false},
                                           DeadBack{"Story", false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace volix
