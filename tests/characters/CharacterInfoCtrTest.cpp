/*
 * Drives the character screen of the CharacterShowcase scene with simulated taps and compares what
 * the widgets show, the rows GameDataManager holds in memory and the rows of a SQLite save. The
 * fixture writes the save from the memory rows before each test, so both sides start equal and
 * ExpectSaveMatchesMemory can tell whether an action changed them together. The tap helpers click
 * and then step scene time, because panels and saves finish over later frames. A test that sets
 * gold or pieces by hand sets them on both sides. Two tests drop the character table to make a
 * save fail and then expect memory to be unchanged.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>
#include <string>

#include "characters/CharacterDetailPanelCtr.h"
#include "characters/CharacterInfoCtr.h"
#include "characters/CharacterInoItemCtr.h"
#include "characters/CharacterLinks.h"
#include "characters/CharacterRules.h"
#include "characters/CharacterSample.h"
#include "core/LocalDatabase.h"
#include "core/Message.h"
#include "core/SqliteRows.h"
#include "server/GameDataManager.h"
#include "services/PopUpManager.h"
#include "support/SaveFolder.h"
#include "support/SceneTest.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/Sprite.h"
#include "ui/UISystem.h"

namespace volix {
namespace {

using engine::GameObject;

// The character screen over the sample, with a save that holds the same rows.
class CharacterInfoCtrTest : public test::SceneTest {
protected:
    void SetUp() override {
        // Goes in ahead of LoadScene, so the setting is already in place while the scene's
        // components start.
        GetEngine().GetSettings().Set("character_panel", "none");
        LoadScene("CharacterShowcase");
        GameDataManager& data = GameDataManager::Ins();
        ASSERT_TRUE(data.PlayerCharacterInfoList);
        save = DataDir() / kPlayerDbName;
        // Comes before sqlite3_open, which would otherwise create an empty database with no
        // p_character_info table to insert into.
        test::SaveFolder::MakeSave(save, *data.PlayerInfo);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(save.c_str(), &db), SQLITE_OK);
        // Each row its own uid, as the save numbers them.
        int uid = 0;
        // Numbers the rows in memory from 1 before they are inserted, so both copies carry the
        // same uids.
        for (p_character_info& row : *data.PlayerCharacterInfoList) row._character_uid(++uid);
        auto error = InsertRows(db, "p_character_info",
                                std::span<const p_character_info>(*data.PlayerCharacterInfoList));
        EXPECT_FALSE(error) << (error ? error->ToString() : "");
        // Closed before the helpers and the screen use the same file, so this connection can hold
        // no lock on it.
        sqlite3_close(db);
        test::SaveFolder::Exec(
            save,
            "INSERT INTO p_mission_progress(idx, player_uid, mission_id, current_amount, "
            "condition_amount, isRewarded, rewardTime, new_get) VALUES(0, 1, 6401012, 9800, "
            "10000, 0, '2026-01-01 00:00:00', 0);");
        // Gives the screen its first run, at the end of which it hides itself; the tests then open
        // it by hand.
        StepSeconds(0.5);
        screen = At("UI Root/CharacterInfo")->Get<CharacterInfoCtr>();
        ASSERT_NE(screen, nullptr);
        ASSERT_FALSE(IsActive("UI Root/CharacterInfo")) << "the screen hides itself after its first run";
        // The object is activated before Init, and the half second after it lets the list fill,
        // since tests use the rows at once.
        At("UI Root/CharacterInfo")->SetActive(true);
        screen->Init();
        StepSeconds(0.5);
    }

    std::vector<p_character_info>& Owned() { return *GameDataManager::Ins().PlayerCharacterInfoList; }
    // For owned ids only: FindOwned gives null for a character the player does not have, and the
    // result is dereferenced here.
    p_character_info& Row(int id) { return *CharacterRules::FindOwned(Owned(), id); }
    // The column name is pasted into the query, so one helper serves every integer column.
    // std::stoi throws on text that does not start with a number, so text columns cannot be read
    // this way.
    int Saved(const std::string& column, int id) {
        return std::stoi(test::SaveFolder::Scalar(
            save, "SELECT " + column + " FROM p_character_info WHERE character_id = " + std::to_string(id)));
    }
    int SavedGold() { return std::stoi(test::SaveFolder::Scalar(save, "SELECT gold FROM p_info")); }

    // Walks the memory rows and looks each one up in the save by character id. Row by row it
    // covers level, pieces and the three slot flags, then the gold once.
    void ExpectSaveMatchesMemory() {
        for (const p_character_info& row : Owned()) {
            SCOPED_TRACE(row._character_id());
            EXPECT_EQ(Saved("character_level", row._character_id()), row._character_level());
            EXPECT_EQ(Saved("piece_count", row._character_id()), row._piece_count());
            EXPECT_EQ(Saved("need_piece", row._character_id()), row._need_piece());
            EXPECT_EQ(Saved("is_select", row._character_id()), row._is_select());
            EXPECT_EQ(Saved("is_select_sub1", row._character_id()), row._is_select_sub1());
            EXPECT_EQ(Saved("is_select_sub2", row._character_id()), row._is_select_sub2());
        }
        EXPECT_EQ(SavedGold(), GameDataManager::Ins().PlayerInfo->_gold());
    }

    // Searches by the id of the reference character, so it finds rows of characters not owned as
    // well. Returns null when no live row has the id.
    CharacterInoItemCtr* ListRow(int id) {
        for (auto& handle : screen->characterInoItemList)
            if (handle && handle->RefCharacterInfo._character_id() == id) return handle.Get();
        return nullptr;
    }
    void TapRow(int id) {
        // gtest's ASSERT macros return from the current function only, so a failure here ends the
        // helper while the calling test goes on.
        CharacterInoItemCtr* row = ListRow(id);
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(Click(row->GetGameObject().Path() + "/Background")) << id;
        StepSeconds(0.6);
    }
    void Tap(const std::string& path) {
        ASSERT_TRUE(Click("UI Root/CharacterInfo/" + path)) << path;
        StepSeconds(0.6);
    }
    // Waits longer than the other taps, because the answer starts a save and callers compare rows
    // right afterwards.
    void AnswerYes() {
        GameObject* popup = PopUpManager::Instance().GetPopupObject();
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(Click(popup->Path() + "/YesButton"));
        StepSeconds(1.5);
    }
    // The popup's texts joined by "|", to look for one of them.
    std::string PopupText() {
        // With no popup open the text is empty, so no null pointer is followed.
        GameObject* popup = PopUpManager::Instance().GetPopupObject();
        if (popup == nullptr) return "";
        std::string texts;
        for (auto* label : popup->FindAllInChildren<ui::Label>(false)) texts += label->Text() + "|";
        return texts;
    }
    void ClosePopup() {
        PopUpManager::Instance().DestroyAllPopUp();
        // Two frames let the destruction take effect before the next tap or popup lookup.
        StepFrames(2);
    }
    // Translates a position in the sample list into a character id. The tests lean on that order:
    // 0 is the main, 1 and 3 fill the sub slots, 7 is at level 0, 8 at level 7. Reordering the
    // sample changes what they test.
    int Id(int sampleIndex) { return Owned()[static_cast<std::size_t>(sampleIndex)]._character_id(); }

    std::filesystem::path save;
    CharacterInfoCtr* screen = nullptr;
};

TEST_F(CharacterInfoCtrTest, OpeningSelectsTheMainRowSilentlyAndTheNextTapOpensTheDetail) {
    const int main = Id(0);
    EXPECT_TRUE(ListRow(main)->isSelect);
    EXPECT_FALSE(IsActive("UI Root/CharacterInfo/Panel/CharacterDetailPanel"));
    // Nine of thirty, padded to two digits inside the label's colour markup. The nine is not the
    // size of the owned list, which reaches at least index 11 in these tests.
    EXPECT_EQ(LabelText("UI Root/CharacterInfo/Panel/CharacterListPanel/CurrentCharacterCnt/CountLabel"),
              "[3bff4d]09[-]/30");
    TapRow(Id(1));
    EXPECT_TRUE(IsActive("UI Root/CharacterInfo/Panel/CharacterDetailPanel"));
    EXPECT_EQ(screen->characterDetailPanelCtr->CharacterInfo->_character_id(), Id(1));
}

// A finger on a row's piece bar, under the frame, opens that character as a tap on its frame does.
TEST_F(CharacterInfoCtrTest, ATapOnARowsPieceBarOpensItsCharacter) {
    CharacterInoItemCtr* row = ListRow(Id(1));
    ASSERT_NE(row, nullptr);
    GameObject* bar = row->GetGameObject().Find("Progress");
    ASSERT_NE(bar, nullptr);
    ui::UISystem& ui = ui::UISystem::Ins();
    // The bar's own origin turned into a screen point. The hit test there must give the row's
    // Background, the same widget TapRow clicks, and not the bar itself.
    const engine::Vector2 at = ui.WorldToScreen(*bar, bar->LocalToWorld({0, 0, 0}));
    EXPECT_EQ(ui.HitTest(at.x, at.y), row->GetGameObject().Find("Background"));
    // Pressed and released by position instead of by path, so the tap goes through the hit test as
    // a finger's would.
    ui.Press(at.x, at.y);
    ui.Release(at.x, at.y);
    StepSeconds(0.6);
    EXPECT_TRUE(IsActive("UI Root/CharacterInfo/Panel/CharacterDetailPanel"));
    EXPECT_EQ(screen->characterDetailPanelCtr->CharacterInfo->_character_id(), Id(1));
}

// Each row shows its own character's picture; the ones not owned dimmed, so no two rows share a face.
TEST_F(CharacterInfoCtrTest, EveryRowShowsItsOwnFaceAndTheNotOwnedOnesDimmed) {
    std::set<std::string> faces;
    int notOwned = 0;
    for (auto& handle : screen->characterInoItemList) {
        const int id = handle->RefCharacterInfo._character_id();
        const auto* face = ui::Find<ui::Sprite>(handle->GetGameObject(), "CharacterSprite");
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->SpriteName(), std::to_string(id));
        EXPECT_NE(face->Look(), nullptr) << id;
        faces.insert(face->SpriteName());
        const bool owned = CharacterRules::FindOwned(Owned(), id) != nullptr;
        // Adds one for each row without an owned character, as the negated bool counts as 1.
        notOwned += !owned;
        if (owned)
            EXPECT_EQ(face->GetColor(), ui::Color::White()) << id;
        else
            EXPECT_LT(face->GetColor().r, 0.6f) << id;
    }
    // Without at least one such row the dimming branch would never have run and the test would
    // prove nothing about it.
    EXPECT_GT(notOwned, 0);
    EXPECT_EQ(faces.size(), screen->characterInoItemList.size());
}

TEST_F(CharacterInfoCtrTest, OrdersAndTheFilterArrangeTheList) {
    GameObject* grid = At("UI Root/CharacterInfo/Panel/CharacterListPanel/ScrollView/Grid");
    ASSERT_NE(grid, nullptr);
    // Reads the grid's child list, which holds the order on screen. An empty grid gives 0, so the
    // comparison fails instead of front() being called on an empty list.
    auto firstId = [&]() {
        auto list = grid->Get<ui::Grid>()->GetChildList();
        return list.empty() ? 0 : list.front()->Get<CharacterInoItemCtr>()->RefCharacterInfo._character_id();
    };
    EXPECT_EQ(firstId(), Id(10)) << "level 15 of the higher grade first";
    auto* order = At("UI Root/CharacterInfo/Panel/CharacterListPanel/OrderList")->Get<ui::PopupList>();
    order->SetValue(order->Items()[1]);
    StepFrames(2);
    EXPECT_EQ(firstId(), Id(11)) << "a level-1 character of grade 5 first when levels go up";
    EXPECT_EQ(LabelText("UI Root/CharacterInfo/Panel/CharacterListPanel/OrderList/Label"), order->Items()[1]);

    auto* toggle = At("UI Root/CharacterInfo/Panel/ShowCheck/Toggle")->Get<ui::Toggle>();
    // With the filter on, each row's active flag has to agree with its own PassesFilter. Switching
    // it off must bring all rows back into the grid.
    toggle->Set(true);
    StepFrames(2);
    for (auto& handle : screen->characterInoItemList)
        EXPECT_EQ(handle->GetGameObject().ActiveSelf(), handle->PassesFilter());
    EXPECT_TRUE(screen->isExists);
    toggle->Set(false);
    StepFrames(2);
    EXPECT_EQ(grid->Get<ui::Grid>()->GetChildList().size(), screen->characterInoItemList.size());
}

TEST_F(CharacterInfoCtrTest, EquipAConfirmedSwapAndTakeASubOut) {
    const int main = Id(0), sub1 = Id(1), sub2 = Id(3);
    TapRow(sub1);
    Tap("Panel/CharacterDetailPanel/SetCharacterButton");
    // In the CHANGE state a tap on a top slot names the place for the chosen character, whereas in
    // DETAIL the same tap empties the slot.
    EXPECT_EQ(screen->characterInfoState, CharacterInfoCtr::SELECT_STATE::CHANGE);
    EXPECT_TRUE(IsActive("UI Root/CharacterInfo/Panel/HidePanel/TopCharacterListSprite"));
    Tap("Panel/TopCharacterSlot/Grid/MainCharacterInfo/Background");
    EXPECT_NE(PopupText().find(Message::Ins().CHANGE_CHARACTER_SLOT), std::string::npos);
    AnswerYes();
    // A swap and not a plain replacement: the character from the first sub slot becomes the main,
    // and the old main takes the slot it left.
    EXPECT_EQ(Row(sub1)._is_select(), 1);
    EXPECT_EQ(Row(main)._is_select_sub1(), 1);
    EXPECT_EQ(screen->characterInfoState, CharacterInfoCtr::SELECT_STATE::DETAIL);
    ExpectSaveMatchesMemory();

    // In the normal state a filled sub slot empties at once; the main slot refuses.
    Tap("Panel/TopCharacterSlot/Grid/Sub2CharacterInfo/Background");
    StepSeconds(1);
    EXPECT_EQ(Row(sub2)._is_select_sub2(), 0);
    ExpectSaveMatchesMemory();
    Tap("Panel/TopCharacterSlot/Grid/MainCharacterInfo/Background");
    EXPECT_NE(PopupText().find(Message::Ins().CHANGE_CANNOT_MAIN_EMPTY), std::string::npos);
    ClosePopup();
    // Since the swap sub1 holds the main slot, and the refusal must leave it there.
    EXPECT_EQ(Row(sub1)._is_select(), 1);
}

TEST_F(CharacterInfoCtrTest, AFailedSlotSaveKeepsMemoryAndHidesTheIndicator) {
    // With the table gone the slot update fails inside SQLite, while the rows in memory are
    // untouched by the drop.
    test::SaveFolder::Exec(save, "DROP TABLE p_character_info;");
    const int sub2 = Id(3);
    Tap("Panel/TopCharacterSlot/Grid/Sub2CharacterInfo/Background");
    StepSeconds(1.5);
    EXPECT_EQ(Row(sub2)._is_select_sub2(), 1) << "nothing saved, nothing changed";
    EXPECT_EQ(screen->characterInfoState, CharacterInfoCtr::SELECT_STATE::DETAIL);
    // A failed save has to end the saving state too, not just a successful one.
    EXPECT_FALSE(screen->IsSaving());
}

TEST_F(CharacterInfoCtrTest, MakeThenTheBuffPopupAfterTheConfirmation) {
    const int made = Id(7);  // level 0 with 60 pieces
    ASSERT_EQ(Row(made)._character_level(), 0);
    const int gold = GameDataManager::Ins().PlayerInfo->_gold();
    TapRow(made);
    Tap("Panel/CharacterDetailPanel/CreateButton");
    ASSERT_TRUE(IsActive("UI Root/CharacterInfo/CharacterLevelUpPopup"));
    // Read before the confirm, as the popup closes once the character is made.
    const std::string shown = LabelText("UI Root/CharacterInfo/CharacterLevelUpPopup/ConfirmButton/Label");
    Tap("CharacterLevelUpPopup/ConfirmButton");
    StepSeconds(1);
    EXPECT_EQ(Row(made)._character_level(), 1);
    // The gold that left the purse must be exactly the price shown.
    EXPECT_EQ(std::to_string(gold - GameDataManager::Ins().PlayerInfo->_gold()), shown);
    EXPECT_TRUE(IsActive("UI Root/CharacterInfo/CharacterLevelUpConfirmPopup"));
    EXPECT_FALSE(IsActive("UI Root/CharacterInfo/CharacterLevelUpPopup"));
    EXPECT_EQ(LabelText("UI Root/CharacterInfo/CharacterLevelUpConfirmPopup/Character/Label"),
              Message::Ins().CHARACTER_LEVEL + "1");
    ExpectSaveMatchesMemory();
    Tap("CharacterLevelUpConfirmPopup/ConfirmButton");
    ASSERT_NE(PopUpManager::Instance().GetPopupObject(), nullptr) << "the collection-buff popup";
    EXPECT_EQ(PopUpManager::Instance().GetPopupObject()->Name(), "PF_PopupCollectionBuff");
}

TEST_F(CharacterInfoCtrTest, LevelToTheCapThenExchangeWithThePriceShownCharged) {
    const int id = Id(8);  // level 7
    GameDataManager& data = GameDataManager::Ins();
    // Pieces and gold are raised in memory and in the save alike, enough for nine rounds. Setting
    // one side alone would break the comparison at the end of each round.
    Row(id)._piece_count(5000);
    data.PlayerInfo->_gold(900000);
    test::SaveFolder::Exec(save, "UPDATE p_character_info SET piece_count = 5000 WHERE character_id = " +
                                     std::to_string(id) + "; UPDATE p_info SET gold = 900000;");
    TapRow(id);
    // Eight rounds raise the level from 7 to 15, and the ninth runs at the cap, where pieces are
    // exchanged for a reward.
    for (int step = 0; step < 9; ++step) {
        SCOPED_TRACE(step);
        // Taken before the confirm, since it decides below whether this round was a level-up or an
        // exchange.
        const int level = Row(id)._character_level();
        EventManager::Ins().PostNotification(EVENT_TYPE::CHARACTER_MAKE_BY_PIECE,
                                             screen->characterDetailPanelCtr.Get());
        ASSERT_TRUE(IsActive("UI Root/CharacterInfo/CharacterLevelUpPopup"));
        std::string shown = LabelText("UI Root/CharacterInfo/CharacterLevelUpPopup/ConfirmButton/Label");
        // The label groups thousands, so "1,500" becomes "1500" and can be compared with
        // std::to_string.
        std::erase(shown, ',');
        const int before = data.PlayerInfo->_gold();
        Tap("CharacterLevelUpPopup/ConfirmButton");
        StepSeconds(1.5);
        const bool gold = Row(id)._max_level_reward() == CharacterRules::kRewardGold;
        // At the cap a gold reward arrives along with the charge, so it is added back to find the
        // price. With a price of 1000 and a reward of 300 the purse drops by 700, and 700 + 300
        // gives 1000 again.
        EXPECT_EQ(std::to_string(before - data.PlayerInfo->_gold() +
                                 (level == 15 && gold ? Row(id)._reward_amount() : 0)),
                  shown);
        if (level < 15) {
            EXPECT_EQ(Row(id)._character_level(), level + 1);
            Tap("CharacterLevelUpConfirmPopup/ConfirmButton");
            ClosePopup();
        } else {
            // An exchange leaves the level at 15 and answers with a message that depends on the
            // reward kind.
            EXPECT_EQ(Row(id)._character_level(), 15);
            EXPECT_NE(PopupText().find(gold ? Message::Ins().CHARACTER_LEVEL_MAX_GOLD
                                            : Message::Ins().CHARACTER_LEVEL_MAX),
                      std::string::npos);
            ClosePopup();
        }
        StepSeconds(1.2);  // the request guard clears a second after the refresh
        ExpectSaveMatchesMemory();
    }
}

TEST_F(CharacterInfoCtrTest, ShortagesAndAFailedSaveChangeNothing) {
    const int id = Id(1);  // level 3 with 9 pieces
    GameDataManager& data = GameDataManager::Ins();
    data.PlayerInfo->_gold(0);
    test::SaveFolder::Exec(save, "UPDATE p_info SET gold = 0;");
    TapRow(id);
    Tap("Panel/CharacterDetailPanel/CreateButton");
    Tap("CharacterLevelUpPopup/ConfirmButton");
    StepSeconds(0.5);
    EXPECT_NE(PopupText().find(Message::Ins().SHORTAGE_OF_GOLDS), std::string::npos);
    // The flag must be true again after the refusal, as the second attempt below uses the same
    // popup, still open.
    EXPECT_TRUE(screen->isMakingFinished);
    EXPECT_TRUE(IsActive("UI Root/CharacterInfo/CharacterLevelUpPopup")) << "the popup stays";
    ClosePopup();

    // Gold is restored so that the next confirm gets past the shortage check and reaches the save,
    // which then fails on the dropped table.
    data.PlayerInfo->_gold(50000);
    test::SaveFolder::Exec(save, "UPDATE p_info SET gold = 50000; DROP TABLE p_character_info;");
    // A copy and not a reference, or the checks would compare the row with itself.
    const p_character_info before = Row(id);
    Tap("CharacterLevelUpPopup/ConfirmButton");
    StepSeconds(1);
    EXPECT_EQ(Row(id)._character_level(), before._character_level());
    EXPECT_EQ(Row(id)._piece_count(), before._piece_count());
    EXPECT_EQ(data.PlayerInfo->_gold(), 50000);
    EXPECT_TRUE(IsActive("UI Root/CharacterInfo/CharacterLevelUpPopup"));
}

TEST_F(CharacterInfoCtrTest, CloseOverTheReadyScreenReturnsToIt) {
    std::vector<EVENT_TYPE> posted;
    struct Listener : engine::Component {
        std::vector<EVENT_TYPE>* seen = nullptr;
        void OnEvent(EVENT_TYPE type, engine::Component*, const EventParams&) { seen->push_back(type); }
    };
    // Sits under UI Root and outside the screen that is about to close.
    auto& listener = At("UI Root")->AddChild("listener").Add<Listener>();
    listener.seen = &posted;
    for (EVENT_TYPE type : {EVENT_TYPE::RETURN_TO_READY_ITEM_CHARACTER, EVENT_TYPE::CLOSE_CHARACTER_INFO})
        EventManager::Ins().AddListener(type, OnEvent::Of(listener));
    bool stageInfo = true;
    auto saved = Links().isStageInfo;
    // The lambda refers to a local variable, so the earlier function has to be put back before the
    // test returns. The checks between are non-fatal here, so that line is reached.
    Links().isStageInfo = [&] { return stageInfo; };
    Tap("Panel/CloseButton");
    // Comparing the whole vector checks the order of the two events and that neither is posted
    // twice.
    EXPECT_EQ(posted, (std::vector<EVENT_TYPE>{EVENT_TYPE::RETURN_TO_READY_ITEM_CHARACTER,
                                               EVENT_TYPE::CLOSE_CHARACTER_INFO}));
    Links().isStageInfo = saved;
}

}  // namespace
}  // namespace volix
