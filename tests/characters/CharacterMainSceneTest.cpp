#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "characters/CharacterDetailPanelCtr.h"
#include "characters/CharacterInfoCtr.h"
#include "characters/CharacterInoItemCtr.h"
#include "characters/CharacterRules.h"
#include "shell/MainSceneFixture.h"

namespace volix {
namespace {

using engine::GameObject;

// The character screen in the main scene against the local server, for a player past the
// tutorials whose save holds the characters the test gives it.
class CharacterMainSceneTest : public test::MainSceneTest {
protected:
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
        const r_need_piece* need = CharacterRules::FindNeedPiece(needs, ref._character_grade(), level + 1);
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

    CharacterInfoCtr* Screen() {
        GameObject* window = At("UI Root/CharacterInfo");
        return window != nullptr ? window->Get<CharacterInfoCtr>() : nullptr;
    }
    CharacterInoItemCtr* ListRow(int id) {
        for (auto& handle : Screen()->characterInoItemList)
            if (handle && handle->RefCharacterInfo._character_id() == id) return handle.Get();
        return nullptr;
    }
    // A read of the save that waits while the in-process server holds it.
    std::string Read(const std::string& sql) {
        sqlite3* db = nullptr;
        sqlite3_open(Save().c_str(), &db);
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* statement = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(statement, 0);
            out = text ? reinterpret_cast<const char*>(text) : "NULL";
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return out;
    }
    int Saved(const std::string& column, int id) {
        const std::string text =
            Read("SELECT " + column + " FROM p_character_info WHERE character_id = " + std::to_string(id));
        int value = -999;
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
        EXPECT_EQ(Read("SELECT gold FROM p_info"),
                  std::to_string(GameDataManager::Ins().PlayerInfo->_gold()));
    }
};

TEST_F(CharacterMainSceneTest, ANewAccountStartsWithAMadeMain) {
    const auto& owned = *GameDataManager::Ins().PlayerCharacterInfoList;
    ASSERT_EQ(owned.size(), 1u);
    EXPECT_EQ(Query("SELECT character_id FROM p_character_info WHERE is_select = 1 AND character_level = 1"),
              std::to_string(owned[0]._character_id()))
        << "the save holds it too";
    EXPECT_EQ(owned[0]._is_select(), 1);
    EXPECT_EQ(owned[0]._character_level(), 1);
    EXPECT_EQ(owned[0]._character_grade(), 1);
}

TEST_F(CharacterMainSceneTest, FromTheMenuEquipASubMakeOneAndLeave) {
    GiveCharacter(12, 2, 40);  // made, with pieces for a level-up
    GiveCharacter(20, 0, 60);  // pieces for a make
    Relogin();
    EnterMain();
    ASSERT_NE(Screen(), nullptr) << "the character window has its controller";
    ASSERT_TRUE(Click("UI Root/BottomMenu/Menu/Grid/CharacterButton"));
    StepSeconds(1);
    ASSERT_TRUE(IsActive("UI Root/CharacterInfo/Panel"));
    EXPECT_EQ(Main()->mainSceneState, MAINSCENE_STATE::OPEN_CHARACTER_INFO);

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
    EXPECT_EQ(Stack().back(), EVENT_TYPE::OPEN_CHARACTER_DETAIL);
    ASSERT_TRUE(Click("UI Root/CharacterInfo/Panel/CharacterDetailPanel/SetCharacterButton"));
    StepSeconds(0.6);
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
    EXPECT_EQ(Stack().back(), EVENT_TYPE::OPEN_LEVELUP_POPUP);
    ASSERT_TRUE(Click("UI Root/CharacterInfo/CharacterLevelUpPopup/ConfirmButton"));
    StepSeconds(1.5);
    EXPECT_EQ(
        CharacterRules::FindOwned(*GameDataManager::Ins().PlayerCharacterInfoList, made)->_character_level(),
        1);
    ExpectSaveMatchesMemory();
    ASSERT_TRUE(Click("UI Root/CharacterInfo/CharacterLevelUpConfirmPopup/ConfirmButton"));
    StepSeconds(1);
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(Popup()->Name(), "PF_PopupCollectionBuff");
    ASSERT_TRUE(Click(Popup()->Path() + "/Panel/GoButton"));
    StepSeconds(1);
    EXPECT_EQ(Popup(), nullptr);

    // Back out: the detail panel first, then the screen.
    {
        std::string stack;
        for (EVENT_TYPE e : Stack()) stack += std::to_string(static_cast<int>(e)) + " ";
        ASSERT_EQ(Stack().back(), EVENT_TYPE::OPEN_CHARACTER_DETAIL) << stack;
    }
    PressBack();
    StepSeconds(0.6);
    EXPECT_FALSE(IsActive("UI Root/CharacterInfo/Panel/CharacterDetailPanel"));
    ASSERT_TRUE(Click("UI Root/CharacterInfo/Panel/CloseButton"));
    StepSeconds(1);
    EXPECT_FALSE(IsActive("UI Root/CharacterInfo"));
    EXPECT_TRUE(Stack().empty());
}

}  // namespace
}  // namespace volix
