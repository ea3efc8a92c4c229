/*
 * Runs the character screen inside the full main scene against the local server, from the tap on
 * the bottom menu down to the saved rows. Memory is filled from the save at login, so a test that
 * adds characters with GiveCharacter calls Relogin next and only then enters a scene. Results are
 * read from the widgets, from GameDataManager and from the database. Later tests follow the
 * characters' effects further: timed productions on the server's clock, the collection's theme
 * mark, and a stage clear where options and buffs turn into score, gold and pieces.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "board/TileManager.h"
#include "characters/CharacterDetailPanelCtr.h"
#include "characters/CharacterInfoCtr.h"
#include "characters/CharacterInoItemCtr.h"
#include "characters/CharacterRules.h"
#include "core/EventManager.h"
#include "core/Message.h"
#include "play/GameManager.h"
#include "shell/MainScenePanels.h"
#include "support/ClockedMainScene.h"
#include "tutorial/PlayerTaps.h"
#include "ui/UISystem.h"

namespace volix {
namespace {

using engine::GameObject;

// The character screen in the main scene against the local server (its clock fixed), for a
// player past the tutorials whose save holds the characters the test gives it.
class CharacterMainSceneTest : public test::ClockedMainSceneTest {
protected:
    // NewPlayer comes first because the later steps edit that account's rows. The edits go
    // straight into the save, so the game knows nothing of them until Relogin loads it again.
    void SetUp() override {
        NewPlayer();
        SeedStages(200110202);
        Exec("UPDATE p_info SET tutorial = 9, is_first_gacha = 1, gold = 50000;");
        Relogin();
    }

    // A character row of the save, for the reference row at `index`.
    void GiveCharacter(std::size_t index, int level, int pieces) {
        const r_character_norm& ref = (*GameDataManager::Ins().RefCharacterNorm)[index];
        const auto& needs = *GameDataManager::Ins().RefNeedPiece;
        // Looks up the cost of the next level, so a character at level 2 gets the need of level 3.
        // When there is no such row the pointer is null and the insert below writes 0.
        const r_need_piece* need = CharacterRules::FindNeedPiece(needs, ref._character_grade(), level + 1);
        // The row belongs to the current account through Uid(). The four zeros at the end leave
        // the character out of the main and sub slots and without a new mark; tests seat it later
        // by taps or by an UPDATE.
        Exec(
            "INSERT INTO p_character_info(player_uid, character_id, piece_id, need_piece, character_level, "
            "character_name, character_type, character_grade, character_variation, character_option1, "
            "character_option2, character_option3, character_option4, character_option5, sub_option1, "
            "sub_option2, sub_option3, character_image, max_level_reward, reward_amount, theme_id, "
            "piece_count, "
            "is_select, is_select_sub1, is_select_sub2, new_get) VALUES(" +
            std::to_string(Uid()) + ", " + std::to_string(ref._character_id()) + ", " +
            std::to_string(ref._piece_id()) + ", " + std::to_string(need ? need->_need_piece() : 0) + ", " +
            std::to_string(level) + ", 'x', 1, " + std::to_string(ref._character_grade()) + ", 1, " +
            std::to_string(ref._character_option1()) + ", " + std::to_string(ref._character_option2()) +
            ", " + std::to_string(ref._character_option3()) + ", 0, 0, " +
            std::to_string(ref._sub_option1()) + ", " + std::to_string(ref._sub_option2()) + ", " +
            std::to_string(ref._sub_option3()) + ", '', " + std::to_string(ref._max_level_reward()) + ", " +
            std::to_string(ref._reward_amount()) + ", 0, " + std::to_string(pieces) + ", 0, 0, 0, 0);");
    }

    // Looked up on each call, so no pointer is kept across a scene change. Null means that the
    // window or its controller is not there.
    CharacterInfoCtr* Screen() {
        GameObject* window = At("UI Root/CharacterInfo");
        return window != nullptr ? window->Get<CharacterInfoCtr>() : nullptr;
    }
    // Needs Screen() to be present, so tests call it only after EnterMain.
    CharacterInoItemCtr* ListRow(int id) {
        for (auto& handle : Screen()->characterInoItemList)
            if (handle && handle->RefCharacterInfo._character_id() == id) return handle.Get();
        return nullptr;
    }
    int Saved(const std::string& column, int id) {
        const std::string text =
            Read("SELECT " + column + " FROM p_character_info WHERE character_id = " + std::to_string(id));
        int value = -999;
        // Text that is not a number is reported with its column and id as a non-fatal failure. The
        // test then goes on with -999, a value that also fails the comparison at the caller.
        if (std::sscanf(text.c_str(), "%d", &value) != 1)
            ADD_FAILURE() << column << " of " << id << ": " << text;
        return value;
    }
    void ExpectSaveMatchesMemory() {
        for (const p_character_info& row : *GameDataManager::Ins().PlayerCharacterInfoList) {
            SCOPED_TRACE(row._character_id());
            EXPECT_EQ(Saved("character_level", row._character_id()), row._character_level());
            EXPECT_EQ(Saved("piece_count", row._character_id()), row._piece_count());
            EXPECT_EQ(Saved("is_select", row._character_id()), row._is_select());
            EXPECT_EQ(Saved("is_select_sub1", row._character_id()), row._is_select_sub1());
        }
        // Gold is compared as text, since Read returns the query's result as a string.
        EXPECT_EQ(Read("SELECT gold FROM p_info"),
                  std::to_string(GameDataManager::Ins().PlayerInfo->_gold()));
    }
};

TEST_F(CharacterMainSceneTest, ANewAccountStartsWithAMadeMain) {
    const auto& owned = *GameDataManager::Ins().PlayerCharacterInfoList;
    // Fatal, because the lines below index the first element.
    ASSERT_EQ(owned.size(), 1u);
    // Both conditions stand in one query, so the id that comes back proves that the same saved row
    // is the main and at level 1.
    EXPECT_EQ(Read("SELECT character_id FROM p_character_info WHERE is_select = 1 AND character_level = 1"),
              std::to_string(owned[0]._character_id()))
        << "the save holds it too";
    EXPECT_EQ(owned[0]._is_select(), 1);
    EXPECT_EQ(owned[0]._character_level(), 1);
    EXPECT_EQ(owned[0]._character_grade(), 1);
}

TEST_F(CharacterMainSceneTest, FromTheMenuEquipASubMakeOneAndLeave) {
    GiveCharacter(12, 2, 40);  // made, with pieces for a level-up
    GiveCharacter(20, 0, 60);  // pieces for a make
    // Has to come after the inserts and before EnterMain, so the screen is built from rows that
    // are already in memory.
    Relogin();
    EnterMain();
    ASSERT_NE(Screen(), nullptr) << "the character window has its controller";
    ASSERT_TRUE(Click("UI Root/BottomMenu/Menu/Grid/CharacterButton"));
    StepSeconds(1);
    ASSERT_TRUE(IsActive("UI Root/CharacterInfo/Panel"));
    EXPECT_EQ(Main()->mainSceneState, MAINSCENE_STATE::OPEN_CHARACTER_INFO);

    // The ids come from the same list and the same indexes, 12 and 20, that GiveCharacter was
    // called with.
    const auto& refs = *GameDataManager::Ins().RefCharacterNorm;
    const int sub = refs[12]._character_id();
    const int made = refs[20]._character_id();
    // Equip: the row, the detail's equip button, then the first sub slot.
    ASSERT_EQ(Screen()->characterInoItemList.size(), refs.size());
    ASSERT_NE(ListRow(sub), nullptr);
    ASSERT_NE(ListRow(made), nullptr);
    ASSERT_TRUE(Click(ListRow(sub)->GetGameObject().Path() + "/Background"));
    StepSeconds(0.6);
    ASSERT_TRUE(IsActive("UI Root/CharacterInfo/Panel/CharacterDetailPanel"));
    // The end of the stack is the window that the back button closes first.
    EXPECT_EQ(Stack().back(), EVENT_TYPE::OPEN_CHARACTER_DETAIL);
    ASSERT_TRUE(Click("UI Root/CharacterInfo/Panel/CharacterDetailPanel/SetCharacterButton"));
    StepSeconds(0.6);
    // This slot is empty, as the new account came with a main only and GiveCharacter seats nobody.
    // No question about a swap is expected here, so none is answered.
    ASSERT_TRUE(Click("UI Root/CharacterInfo/Panel/TopCharacterSlot/Grid/Sub1CharacterInfo/Background"));
    StepSeconds(1.5);
    EXPECT_EQ(
        CharacterRules::FindOwned(*GameDataManager::Ins().PlayerCharacterInfoList, sub)->_is_select_sub1(),
        1);
    ExpectSaveMatchesMemory();

    // Make: the row, the make button, the popup's confirm; then the buff popup after the confirmation.
    ASSERT_TRUE(Click(ListRow(made)->GetGameObject().Path() + "/Background"));
    StepSeconds(0.6);
    ASSERT_TRUE(Click("UI Root/CharacterInfo/Panel/CharacterDetailPanel/CreateButton"));
    StepSeconds(0.6);
    ASSERT_TRUE(IsActive("UI Root/CharacterInfo/CharacterLevelUpPopup"));
    // The popup lies over the detail panel, so its entry goes on top of the detail's. It has to be
    // gone again by the time the test backs out.
    EXPECT_EQ(Stack().back(), EVENT_TYPE::OPEN_LEVELUP_POPUP);
    ASSERT_TRUE(Click("UI Root/CharacterInfo/CharacterLevelUpPopup/ConfirmButton"));
    StepSeconds(1.5);
    EXPECT_EQ(
        CharacterRules::FindOwned(*GameDataManager::Ins().PlayerCharacterInfoList, made)->_character_level(),
        1);
    ExpectSaveMatchesMemory();
    // The buff popup follows this button and not the make itself, so it is looked for only after
    // the click.
    ASSERT_TRUE(Click("UI Root/CharacterInfo/CharacterLevelUpConfirmPopup/ConfirmButton"));
    StepSeconds(1);
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(Popup()->Name(), "PF_PopupCollectionBuff");
    ASSERT_TRUE(Click(Popup()->Path() + "/Panel/GoButton"));
    StepSeconds(1);
    EXPECT_EQ(Popup(), nullptr);

    // Back out: the detail panel first, then the screen.
    {
        // Lists the open windows as event numbers, from bottom to top, for the failure message.
        std::string stack;
        for (EVENT_TYPE e : Stack()) stack += std::to_string(static_cast<int>(e)) + " ";
        ASSERT_EQ(Stack().back(), EVENT_TYPE::OPEN_CHARACTER_DETAIL) << stack;
    }
    // One press of back closes the detail panel alone. The screen under it stays open and is left
    // through its own button.
    PressBack();
    StepSeconds(0.6);
    EXPECT_FALSE(IsActive("UI Root/CharacterInfo/Panel/CharacterDetailPanel"));
    ASSERT_TRUE(Click("UI Root/CharacterInfo/Panel/CloseButton"));
    StepSeconds(1);
    EXPECT_FALSE(IsActive("UI Root/CharacterInfo"));
    // Each window opened on the way must have taken its own entry off, or a later back press would
    // act on a window already closed.
    EXPECT_TRUE(Stack().empty());
}

// A row of a character the player does not own ("Lv. 0") opens that character's info popup,
// which waits hidden until then.
TEST_F(CharacterMainSceneTest, ATapOnANotOwnedRowOpensItsInfo) {
    EnterMain();
    ASSERT_TRUE(Click("UI Root/BottomMenu/Menu/Grid/CharacterButton"));
    StepSeconds(1);
    ASSERT_TRUE(IsActive("UI Root/CharacterInfo/Panel"));
    const auto& owned = *GameDataManager::Ins().PlayerCharacterInfoList;
    // The first row on screen of a character not owned.
    CharacterInoItemCtr* row = nullptr;
    for (auto& handle : Screen()->characterInoItemList) {
        // Rows switched off by themselves or by a parent cannot be tapped.
        if (!handle || !handle->GetGameObject().ActiveInHierarchy()) continue;
        if (CharacterRules::FindOwned(owned, handle->RefCharacterInfo._character_id()) != nullptr) continue;
        GameObject* background = handle->GetGameObject().Find("Background");
        const engine::Vector2 at =
            ui::UISystem::Ins().WorldToScreen(*background, background->WorldPosition());
        // The row must lie within the screen's height and its Background must be what a tap at
        // that point hits. This passes over rows scrolled out of view or covered by another
        // widget.
        if (at.y > 0 && at.y < ui::UISystem::Ins().ScreenHeight() &&
            ui::UISystem::Ins().HitTest(at.x, at.y) == background) {
            row = handle.Get();
            break;
        }
    }
    ASSERT_NE(row, nullptr) << "a not-owned row on screen";
    EXPECT_EQ(LabelText(&row->GetGameObject(), "CharacterLevel"), Message::Ins().CHARACTER_LEVEL + "0");
    const std::string popup = "UI Root/RewardCharacterInfo";
    ASSERT_NE(At(popup), nullptr);
    // Checked before the tap, so that the popup being active afterwards can only come from it.
    ASSERT_FALSE(IsActive(popup));

    // Taps away from the middle of the background, so a point off the centre has to respond as
    // well.
    ASSERT_TRUE(test::TapOffCentre(row->GetGameObject().Find("Background"), 0.5f, -0.6f));
    StepSeconds(1);
    ASSERT_TRUE(IsActive(popup));
    EXPECT_EQ(LabelText(popup + "/Panel/InnerPanel/CharacterName/Label"),
              row->RefCharacterInfo._character_name());
    EXPECT_EQ(LabelText(popup + "/Title"), Message::Ins().INFO_TITLE);
}

// Productions on the server's clock: four made characters unlock the four-hour carrier
// production; the popup starts it, its countdown runs, the New mark comes when it ends, and
// its Get mails the carriers and lights the mailbox badge.
TEST_F(CharacterMainSceneTest, AProductionCountsDownOnTheServersClockAndItsGetMailsTheProduct) {
    // Three characters at level 1 and the account's own main make the four that the production
    // needs.
    for (std::size_t index : {12, 13, 14}) GiveCharacter(index, 1, 0);
    Relogin();
    EnterMain();
    ASSERT_EQ(CharacterRules::MadeCount(*GameDataManager::Ins().PlayerCharacterInfoList), 4);
    constexpr const char* kSlot = "UI Root/ProduceTimer/Panel/ContentBG/ScrollView/Grid";
    const auto slot = [this](std::size_t i) -> GameObject* {
        // Fetches the grid and the child anew on each call, so a grid rebuilt after a reply leaves
        // no stale pointer in the test. An index past the end gives null.
        GameObject* grid = At(kSlot);
        return grid != nullptr && i < grid->ChildCount() ? grid->Child(i) : nullptr;
    };
    const auto carriers = [] {
        // Finds the production's row in memory on each call, because a reply from the server may
        // replace the list.
        for (const p_buff_item& row : *GameDataManager::Ins().PlayerBuffItemInfoList)
            if (row._buff_id() == 4520301) return &row;
        // Both returns of a lambda without a stated return type must have the same type. A bare
        // nullptr would be deduced as std::nullptr_t and not compile.
        return static_cast<const p_buff_item*>(nullptr);
    };

    ASSERT_TRUE(Click("UI Root/TopInfo/ProduceTimer"));
    ASSERT_TRUE(Until([&] { return carriers() != nullptr; })) << "the popup's own request starts it";
    StepSeconds(1);
    ASSERT_TRUE(IsActive("UI Root/ProduceTimer"));
    EXPECT_EQ(carriers()->_start_time(), serverStart);
    // Four hours are 14400 seconds, counted from the fixed server start and not from the time
    // spent in the scene.
    EXPECT_EQ(carriers()->_finish_time(), serverStart.AddSeconds(4 * 3600));
    GameObject* grid = At(kSlot);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->ChildCount(), 6u) << "one running, four locked, one empty";
    // Every slot has the same name, so its parts are looked up from the slot.
    const auto shown = [](GameObject* slotObject, const char* part) {
        GameObject* found = slotObject != nullptr ? slotObject->Find(part) : nullptr;
        return found != nullptr && found->ActiveInHierarchy();
    };
    int locked = 0;
    // Starts at 1 to leave out the running slot: four unreached productions and one empty slot
    // give five locks.
    for (std::size_t i = 1; i < grid->ChildCount(); ++i) locked += shown(slot(i), "Lock") ? 1 : 0;
    EXPECT_EQ(locked, 5) << "the four productions not reached and the empty slot";
    EXPECT_FALSE(shown(slot(0), "Lock")) << "the running slot comes first";
    EXPECT_TRUE(shown(slot(0), "Producing"));
    EXPECT_FALSE(shown(slot(0), "GetButton"));
    const std::string remain = LabelText(slot(0), "Remain");
    // Compares the first seven characters only, so anything from 03:59:50 to 03:59:59 passes
    // however many seconds the steps above have used.
    EXPECT_EQ(remain.substr(0, 7), "03:59:5") << remain;
    EXPECT_FALSE(IsActive("UI Root/TopInfo/ProduceTimer/New"));

    // Close three seconds before the end: the button's own countdown lights New when it ends. It
    // counts from the server's time, so the clock moves on once that reply is in.
    GameDataManager& data = GameDataManager::Ins();
    const DateTime closed = serverStart.AddSeconds(4 * 3600 - 3);
    // Moves the server's clock to second 14397, three short of the end, before the popup closes.
    SetNow(closed);
    ASSERT_TRUE(Click("UI Root/ProduceTimer/Panel/CloseButton"));
    ASSERT_TRUE(Until([&] { return data.serverTime == closed; })) << "the countdown's time request";
    StepSeconds(1);
    EXPECT_FALSE(IsActive("UI Root/ProduceTimer"));
    EXPECT_FALSE(IsActive("UI Root/TopInfo/ProduceTimer/New"));
    // Two seconds past the end. The mark appears while the popup stays closed, so it must come
    // from the button's countdown.
    SetNow(serverStart.AddSeconds(4 * 3600 + 2));
    EXPECT_TRUE(Until([&] { return IsActive("UI Root/TopInfo/ProduceTimer/New"); }));

    // Reopened, the slot is finished; its Get claims it once and the production starts over.
    const DateTime claimed = serverStart.AddSeconds(4 * 3600 + 2);
    SetNow(claimed);
    ASSERT_TRUE(Click("UI Root/TopInfo/ProduceTimer"));
    // A reward flag of 1 means the production has ended and waits to be claimed, which is what
    // brings up the Get button in place of the countdown.
    ASSERT_TRUE(Until([&] { return carriers() != nullptr && carriers()->_isReward() == 1; }));
    StepSeconds(1);
    ASSERT_TRUE(shown(slot(0), "GetButton"));
    EXPECT_FALSE(shown(slot(0), "Producing"));
    // No mail exists before the Get, so the single one found later must come from it.
    EXPECT_EQ(Read("SELECT COUNT(*) FROM p_mailbox_info"), "0");
    ASSERT_TRUE(Click(slot(0)->Path() + "/GetButton"));
    // The new production starts at the moment of the claim, second 14402, and not at second 14400
    // where the old one ended.
    ASSERT_TRUE(Until([&] { return carriers() != nullptr && carriers()->_start_time() == claimed; }));
    StepSeconds(1);
    // Joins three columns into one text to check them at once: the item id, an amount of 5, and 0
    // for not yet received.
    EXPECT_EQ(Read("SELECT item_id || ' ' || amount || ' ' || is_receive FROM p_mailbox_info"),
              "4110101 5 0");
    EXPECT_EQ(Read("SELECT mail_new FROM p_newcheck"), "1");
    EXPECT_TRUE(Until([&] { return IsActive("UI Root/TopInfo/Widget/MailBoxButton/New"); }));
    // A second Get of the same slot before it finishes again pays nothing.
    Click(slot(0)->Path() + "/GetButton");
    StepSeconds(1);
    // Sends the request directly, past the button, so the refusal has to come from the claim
    // itself and not from a hidden widget. The count of mails stays at 1.
    Run(GameDataManager::Ins().CoProduceOptionItem(4520301, nullptr));
    EXPECT_EQ(Read("SELECT COUNT(*) FROM p_mailbox_info"), "1");

    // Closed after the new production's end (as when the time's reply comes late): New lights at once.
    EXPECT_FALSE(IsActive("UI Root/TopInfo/ProduceTimer/New"));
    // One second after the second production's end, with the popup still open. The countdown then
    // begins with no time left and must light the mark all the same.
    SetNow(claimed.AddSeconds(4 * 3600 + 1));
    ASSERT_TRUE(Click("UI Root/ProduceTimer/Panel/CloseButton"));
    EXPECT_TRUE(Until([&] { return IsActive("UI Root/TopInfo/ProduceTimer/New"); }));
}

// The collection book as the character screen sees it, recording the theme-set questions.
class FakeBook final : public CollectionPanel {
public:
    // Finishes at once, so a caller that waits for this routine is not held up.
    engine::Routine CheckNewmark(int) override { co_return; }
    void CollectionPanelOpenAnimation() override {}
    void Close() override {}
    bool ThemeCheckNew_charUid(int characterId) override {
        asked.push_back(characterId);
        return answer;
    }
    // Static, because the panel is created by the wired factory and the test holds no pointer to
    // it. Static members outlive a single test, so the list is cleared before use.
    static inline std::vector<int> asked;
    static inline bool answer = true;
};

TEST_F(CharacterMainSceneTest, AMakeThatCompletesAThemeSetConfirmsTheThemeNewMark) {
    MainScenePanelTable& table = MainScenePanelTable::Installed();
    // Puts the table back from its destructor, so a fatal assertion that leaves the test early
    // restores it too. The table is declared before the row because members are initialised in
    // that order and the row is read from the table. If there was no row before, the panel is
    // unwired.
    struct Restore {
        MainScenePanelTable& table;
        MainScenePanelTable::Attach row = table.Row(MainPanel::Collection);
        ~Restore() {
            if (row)
                table.Wire<CollectionPanel>(row);
            else
                table.Unwire(MainPanel::Collection);
        }
    } restore{table};
    FakeBook::asked.clear();
    // Wired before EnterMain, so the scene comes up with the fake in place, and after the Restore
    // object has stored the earlier row.
    table.Wire<CollectionPanel>(
        [](GameObject&) -> std::unique_ptr<CollectionPanel> { return std::make_unique<FakeBook>(); });

    GiveCharacter(20, 0, 60);
    Relogin();
    EnterMain();
    ASSERT_NE(Main()->GetcollectionCtr(), nullptr);
    const int made = (*GameDataManager::Ins().RefCharacterNorm)[20]._character_id();
    ASSERT_TRUE(Click("UI Root/BottomMenu/Menu/Grid/CharacterButton"));
    StepSeconds(1);
    ASSERT_NE(ListRow(made), nullptr);
    ASSERT_TRUE(Click(ListRow(made)->GetGameObject().Path() + "/Background"));
    StepSeconds(0.6);
    ASSERT_TRUE(Click("UI Root/CharacterInfo/Panel/CharacterDetailPanel/CreateButton"));
    StepSeconds(0.6);
    EXPECT_TRUE(FakeBook::asked.empty()) << "asked only once the make is saved";
    ASSERT_TRUE(Click("UI Root/CharacterInfo/CharacterLevelUpPopup/ConfirmButton"));
    StepSeconds(1.5);
    EXPECT_EQ(Saved("character_level", made), 1);
    // Exactly one question, for the character just made; a repeated one would make the vector
    // longer.
    EXPECT_EQ(FakeBook::asked, std::vector<int>{made});
    // The fake answered true, so the mark is expected in the save. It is polled, as it may be
    // written some frames after the make.
    EXPECT_TRUE(Until([&] { return Read("SELECT theme_new FROM p_collection_newcheck") == "1"; }));
}

// A clear in the play scene with a main whose option adds gold, a sub whose option adds score and
// nine made characters (the score, gold and piece buffs): the score and gold carry option and
// buff, halves to even, and the piece buff (made certain here) brings the stage's drop.
TEST_F(CharacterMainSceneTest, AClearCarriesTheCharactersScoreGoldAndPieceBonusesIntoTheSave) {
    constexpr int kStage = 200110101;
    GiveCharacter(1, 3, 0);  // option 1 is the gold bonus
    // Six characters, from index 2 to 7. With indexes 1 and 11 and the account's own main that
    // makes 1 + 6 + 1 + 1 = 9, the number asserted after the login.
    for (std::size_t index = 2; index <= 7; ++index) GiveCharacter(index, 1, 0);
    GiveCharacter(11, 1, 0);  // sub option 1 adds score
    GameDataManager& data = GameDataManager::Ins();
    const auto& refs = *data.RefCharacterNorm;
    // The UPDATE has no WHERE clause, so it also takes the main slot from the account's own
    // character. Index 1 ends up as the only main and index 11 as the only first sub.
    Exec("UPDATE p_character_info SET is_select = CASE WHEN character_id = " +
         std::to_string(refs[1]._character_id()) +
         " THEN 1 ELSE 0 END, is_select_sub1 = CASE WHEN character_id = " +
         std::to_string(refs[11]._character_id()) + " THEN 1 ELSE 0 END;");
    Relogin();
    ASSERT_EQ(CharacterRules::MadeCount(*data.PlayerCharacterInfoList), 9);
    // The piece buff made certain, the stage's own drop chance next to nothing.
    for (r_buff& buff : *data.RefBuff)
        if (buff._buff_kind() == 109) buff._buff_value(100);
    for (r_stage_info& stage : *data.RefStageInfoList)
        if (stage._stage_id() == kStage) stage._reward2_prob(0.001f);
    // The clear below is made with three stars, so the gold of all three star rewards is added up
    // as the base.
    const r_stage_info& ref = Ref(kStage);
    const int starGold =
        ref._reward1_star1_amount() + ref._reward1_star2_amount() + ref._reward1_star3_amount();
    const int goldBefore = data.PlayerInfo->_gold();

    // Prepared before LoadScene, so the chosen stage is in place when the play scene starts.
    data.G_IntoPlayScene = std::make_shared<g_IntoPlayScene>();
    data.G_IntoPlayScene->SetPassiveItemInit();
    data.G_IntoPlayScene->g_IntoPlaySceneSet("Tile_21001", ref);
    LoadScene("PlayScene");
    // The options are read and rolled once the ready show is over.
    bool optionsRun = false;
    // Gives the listener an owner within the new scene. It is added right after the load and
    // before time is stepped, so the event cannot pass unheard while the scene runs.
    engine::Component& probe = At("UI Root")->AddChild("Probe").Add<engine::Component>();
    EventManager::Ins().AddListener(
        EVENT_TYPE::END_CHARACTER_OPTION,
        OnEvent(probe, [&](EVENT_TYPE, engine::Component*, const EventParams&) { optionsRun = true; }));
    ASSERT_TRUE(Until([&] { return optionsRun; }));
    ASSERT_TRUE(data.playScene);
    const float bonus = data.playScene->CheckGoldBonus();
    EXPECT_FLOAT_EQ(bonus, 20.0f + 5.0f) << "the level-3 option and the first gold buff";
    EXPECT_FLOAT_EQ(data.playScene->CheckPieceProb(), 100.0f);
    // Score: the sub's 0.5 % and the first score buff's 1 %; 16.5 rounds to 16, 19.5 to 20.
    GameManager* game = GameManager::Existing();
    ASSERT_NE(game, nullptr);
    TileManager* board = game->m_ScriptTileManager.Get();
    ASSERT_NE(board, nullptr);
    // Both scores land on an exact half at 1.5 %. Rounding halves up would give 1117 for the
    // first, and cutting the fraction off would give 1319 for the second, so the pair leaves only
    // rounding to even.
    EXPECT_EQ(board->ApplyBonus(1100), 1116);
    EXPECT_EQ(board->ApplyBonus(1300), 1320);

    bool finished = false;
    // The callback sets the flag, which shows that the routine ran through to its end before the
    // reward is read.
    Run(data.CoStageFinish(2400, 3, 30.0f, kStage, 0, [&finished] { finished = true; }));
    ASSERT_TRUE(finished);
    ASSERT_TRUE(data.playerStageReward);
    const p_stage_reward& reward = *data.playerStageReward;
    // The bonus is recorded by itself and is also part of the first reward's amount, so the purse
    // must grow by the star gold plus 25 and not count the bonus twice.
    EXPECT_EQ(reward._gold_bonus(), 25);
    EXPECT_EQ(reward._reward1_amount(), starGold + 25);
    EXPECT_EQ(data.PlayerInfo->_gold(), goldBefore + starGold + 25);
    EXPECT_EQ(Read("SELECT gold FROM p_info"), std::to_string(goldBefore + starGold + 25));

    const int piece = reward._reward2_id();
    // The stage names two possible pieces and either may be drawn, so the test accepts both and
    // goes on with the one that came.
    ASSERT_TRUE(piece == ref._reward2_piece1_id() || piece == ref._reward2_piece2_id()) << piece;
    ASSERT_GE(reward._reward2_amount(), 1);
    const std::string saved =
        Read("SELECT piece_count FROM p_character_info WHERE piece_id = " + std::to_string(piece));
    // Starts at -1, so a piece without an owned character in memory shows up as a mismatch.
    int inMemory = -1;
    for (const p_character_info& row : *data.PlayerCharacterInfoList)
        if (row._piece_id() == piece) inMemory = row._piece_count();
    EXPECT_EQ(saved, std::to_string(inMemory));
    // At least and not exactly the dropped amount, since the character may already have held
    // pieces.
    EXPECT_GE(inMemory, reward._reward2_amount());
}

}  // namespace
}  // namespace volix
