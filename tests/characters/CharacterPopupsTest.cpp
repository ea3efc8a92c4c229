/*
 * Drives the character windows of the loaded showcase scene and checks what they put on screen. A
 * test finds a window's controller by scene path, hands it a row or table it has prepared, and
 * reads labels, sprites, colliders and active flags back by path. After changing a row or table it
 * calls the controller again before it reads the window. The tables belong to the GameDataManager
 * singleton, and some tests edit or replace them there, so the controller and the expected values
 * draw on the same data.
 */
#include <gtest/gtest.h>

#include <string>

#include "characters/CharacterDetailPanelCtr.h"
#include "characters/CharacterInfoCtr.h"
#include "characters/CharacterInoItemCtr.h"
#include "characters/CharacterLevelupPopupCtr.h"
#include "characters/CharacterRules.h"
#include "characters/PopupBuffItemCtr.h"
#include "characters/ProduceTimerCtr.h"
#include "characters/RewardCharacterInfoCtr.h"
#include "core/Message.h"
#include "core/PopupTexts.h"
#include "server/GameDataManager.h"
#include "support/SceneTest.h"
#include "ui/Controls.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/Prefab.h"
#include "ui/Sprite.h"

namespace volix {
namespace {

using engine::GameObject;

// The showcase's windows over its sample, offline.
class CharacterPopupsTest : public test::SceneTest {
protected:
    // The setting is written before the scene loads, so that anything reading it during loading
    // finds "none". The 0.3 seconds of stepping let the scene run its first frames before a test
    // touches a window.
    void SetUp() override {
        GetEngine().GetSettings().Set("character_panel", "none");
        LoadScene("CharacterShowcase");
        StepSeconds(0.3);
    }
    GameDataManager& Data() { return GameDataManager::Ins(); }
    // The index is not checked, so the content must hold more than i rows; the tests here use 0
    // and 5.
    const r_character_norm& Ref(std::size_t i) { return (*Data().RefCharacterNorm)[i]; }
    std::string SpriteName(const std::string& path) {
        GameObject* go = At(path);
        return go != nullptr && go->Get<ui::Sprite>() ? go->Get<ui::Sprite>()->SpriteName() : "<none>";
    }
};

TEST_F(CharacterPopupsTest, DetailPanelOfACharacterWithPiecesOnly) {
    CharacterInfoCtr* screen = At("UI Root/CharacterInfo")->Get<CharacterInfoCtr>();
    At("UI Root/CharacterInfo")->SetActive(true);
    screen->Init();
    const Message& m = Message::Ins();
    CharacterInoItemCtr* row = nullptr;
    // There is no break, so the last row at level 0 wins. Level 0 means that the player holds
    // pieces of the character but has not made it yet.
    for (auto& handle : screen->characterInoItemList)
        if (handle->CharacterInfo && handle->CharacterInfo->_character_level() == 0) row = handle.Get();
    ASSERT_NE(row, nullptr);
    row->CharacterInfo->_piece_count(7);
    At("UI Root/CharacterInfo/Panel/CharacterDetailPanel")->SetActive(true);
    CharacterDetailPanelCtr& detail = *screen->characterDetailPanelCtr;
    detail.Init(*row);
    const std::string base = "UI Root/CharacterInfo/Panel/CharacterDetailPanel/";
    EXPECT_EQ(LabelText(base + "Panel/InnerPanel/CharacterImage/CharacterLevel"), m.CHARACTER_LEVEL + "0");
    // The held count is padded to two digits and coloured, while the need after the slash is
    // plain: 7 pieces read "07".
    EXPECT_EQ(LabelText(base + "Panel/InnerPanel/CurrentCharacterPieceCnt/CountLabel"),
              "[3bff4d]07[-]/" + std::to_string(row->CharacterInfo->_need_piece()));
    const auto& skills = *Data().RefCharacterSkill;
    const int option = row->CharacterInfo->_character_option1();
    // The row is at level 0, yet the text expected is that of level 1, because a character not
    // made yet shows what it would have once made. The label holds more than the value, hence a
    // search and not an equality.
    EXPECT_NE(LabelText(base + "Panel/InnerPanel/MainSlotOption/CharacterStat_0")
                  .find("[ff8a00]" + CharacterRules::SkillValueText(skills, option, 1) + "[-]"),
              std::string::npos);
    EXPECT_FALSE(At(base + "SetCharacterButton")->Get<ui::BoxCollider>()->IsEnabled())
        << "not made: no equip";
    EXPECT_EQ(LabelText(base + "CreateButton/Label"), m.CHARACTER_LEVEL_UP);
    row->CharacterInfo->_piece_count(0);
    detail.Init(*row);
    // Zero is the exception to the padding and reads "0", not "00". Twelve characters cover the
    // colour tag (8), the digit (1) and the closing tag (3), which leaves the need out of the
    // comparison.
    EXPECT_EQ(LabelText(base + "Panel/InnerPanel/CurrentCharacterPieceCnt/CountLabel").substr(0, 12),
              "[3bff4d]0[-]");
    // A level-15 grade-2 character exchanges for gold; a reward of brand points names those.
    p_character_info capped = *row->CharacterInfo;
    // The edits go to a copy, so the row in the list keeps its level 0.
    capped._character_level(15);
    capped._character_grade(2);
    capped._max_level_reward(CharacterRules::kRewardGold);
    detail.RenewDetailPanel(capped);
    EXPECT_EQ(LabelText(base + "CreateButton/Label"), m.MAKE_CHARACTER_GOLD);
    // Grade and level stay as they were, so the change of label can come from the reward alone.
    capped._max_level_reward(CharacterRules::kRewardVPoint);
    detail.RenewDetailPanel(capped);
    EXPECT_EQ(LabelText(base + "CreateButton/Label"), m.MAKE_CHARACTER);
}

TEST_F(CharacterPopupsTest, LevelUpPopupShowsThePriceItCharges) {
    At("UI Root/CharacterInfo")->SetActive(true);
    auto* popup = At("UI Root/CharacterInfo/CharacterLevelUpPopup")->Get<CharacterLevelupPopupCtr>();
    ASSERT_NE(popup, nullptr);
    const Message& m = Message::Ins();
    const std::string base = "UI Root/CharacterInfo/CharacterLevelUpPopup/";
    // The row is copied out of the player's list, so the edits below do not reach the list. The
    // lookup is dereferenced directly, which requires the sample player to own the first character
    // of the content.
    p_character_info row =
        *CharacterRules::FindOwned(*Data().PlayerCharacterInfoList, Ref(0)._character_id());
    row._character_level(0);
    row._piece_count(7);
    row._need_piece(10);
    popup->CharacterSet(row);
    EXPECT_EQ(LabelText(base + "Progress/Label"), "[3bff4d]07[-]/10");
    EXPECT_EQ(LabelText(base + "Background/Label"), m.CHARACTER_TITLE_LEVEL_UP);
    EXPECT_TRUE(IsActive(base + "MainOption/Option_1/Make"));
    // At level 15 the popup turns from a level-up to an exchange: the reward block carries the
    // amount and the main option block is hidden.
    row._character_level(15);
    row._character_grade(4);
    row._max_level_reward(CharacterRules::kRewardVPoint);
    row._reward_amount(12500);
    popup->CharacterSet(row);
    // The price of a step is kept in the row of the level above, so this needs a grade 4 row for
    // level 16. StepPrice is also the rule by which a step is charged, which ties the label to the
    // real cost.
    const int price = *CharacterRules::StepPrice(*Data().RefNeedPiece, 4, 15);
    EXPECT_EQ(LabelText(base + "ConfirmButton/Label"), FormatThousands(price));
    EXPECT_TRUE(IsActive(base + "ConfirmButton/Sprite"));
    EXPECT_EQ(LabelText(base + "Background/Label"), m.CHARACTER_TITLE_MAKING);
    EXPECT_EQ(LabelText(base + "Character_2/Label"), m.CHARACTER_LEVEL + "15");
    EXPECT_EQ(LabelText(base + "MaxLevelReward/RewardBG/Label"), m.COUNT + " 12,500");
    EXPECT_FALSE(IsActive(base + "MainOption"));
    row._max_level_reward(CharacterRules::kRewardGold);
    popup->CharacterSet(row);
    EXPECT_EQ(LabelText(base + "Background/Label"), m.CHARACTER_TITLE_GOLD) << "the title follows the reward";
}

TEST_F(CharacterPopupsTest, InfoViewOfACharacterNotOwnedAndTheOwnedCount) {
    auto* info = At("UI Root/RewardCharacterInfo")->Get<RewardCharacterInfoCtr>();
    ASSERT_NE(info, nullptr);
    const r_character_norm& notOwned = Ref(5);
    // The case rests on the sample player lacking this character, so the test stops here if the
    // sample changes.
    ASSERT_EQ(CharacterRules::FindOwned(*Data().PlayerCharacterInfoList, notOwned._character_id()), nullptr);
    info->InitInfo(notOwned._character_id(), false);
    const std::string base = "UI Root/RewardCharacterInfo/";
    // A character not owned has no player row to take the need from, so the expected number is the
    // grade's need at level 1.
    const r_need_piece* need =
        CharacterRules::FindNeedPiece(*Data().RefNeedPiece, notOwned._character_grade(), 1);
    EXPECT_EQ(SpriteName(base + "Panel/InnerPanel/CharacterImage/CharacterSprite"), "0");
    EXPECT_EQ(LabelText(base + "Panel/InnerPanel/CharacterImage/CurrentCharacterPieceCnt/CountLabel"),
              "[3bff4d]0[-]/" + std::to_string(need->_need_piece()));
    EXPECT_EQ(LabelText(base + "Title"), Message::Ins().INFO_TITLE);
    const p_character_info& owned = (*Data().PlayerCharacterInfoList)[0];
    info->InitInfo(owned._character_id(), true);
    EXPECT_EQ(LabelText(base + "Panel/InnerPanel/CharacterImage/CurrentCharacterPieceCnt/CountLabel"),
              "[3bff4d]" + CharacterRules::TwoDigits(owned._piece_count()) + "[-]/" +
                  std::to_string(owned._need_piece()));
    // The expected level is a literal 0 and is not read from the row, unlike the piece count and
    // the need above.
    EXPECT_EQ(LabelText(base + "Panel/InnerPanel/CharacterImage/CharacterLevel"),
              Message::Ins().CHARACTER_LEVEL + "0");
    // A play skill is teal, a bonus skill orange.
    const std::string stat = LabelText(base + "Panel/InnerPanel/MainSlotOption/CharacterStat_0");
    const r_character_skill* skill =
        CharacterRules::FindSkill(*Data().RefCharacterSkill, owned._character_option1());
    // Skill type 1 selects the orange tag and any other type the teal one.
    EXPECT_NE(stat.find(skill->_skill_type() == 1 ? "[ff8a00]" : "[2abea4]"), std::string::npos);
    EXPECT_EQ(stat.substr(stat.size() - 2), " \n");
}

TEST_F(CharacterPopupsTest, BuffRowStates) {
    GameObject* row = ui::Instantiate("PF_CollectionBuffItem", At("UI Root"));
    ASSERT_NE(row, nullptr);
    auto& item = row->Add<PopupBuffItemCtr>();
    std::vector<r_buff> buffs;
    for (int level = 1; level <= 2; ++level) {
        r_buff b;
        b._buff_id(99);
        b._buff_name("점수");
        b._buff_kind(101);
        b._buff_level(level);
        b._calculation_type(2);
        b._buff_value(static_cast<float>(level));
        // The two levels differ in condition, 3 against 9, so the counts below reveal which
        // level's row was read.
        b._buff_condition(level == 1 ? 3 : 9);
        buffs.push_back(b);
    }
    // The row under test gets a single level, so the value before it and the condition after it
    // have to come from this table.
    Data().RefBuff = std::make_shared<std::vector<r_buff>>(buffs);
    const int made = CharacterRules::MadeCount(*Data().PlayerCharacterInfoList);
    item.Init(buffs[1], BUFF_STATE::LEVEL_UP, false);
    EXPECT_TRUE(row->Find("LevelUp")->ActiveSelf());
    EXPECT_FALSE(row->Find("Lock")->ActiveSelf());
    // Calculation type 2 reads as a percentage. Each value text begins with its own space, which
    // is why two spaces follow the arrow.
    EXPECT_EQ(LabelText(row, "LevelUp/BeforeValue"), " +1% ▶  +2%");
    EXPECT_FALSE(row->Find("LevelUp/Label")->ActiveSelf());
    item.Init(buffs[1], BUFF_STATE::LOCK, false);
    EXPECT_EQ(LabelText(row, "Lock/CharacterCount"), CharacterRules::TwoDigits(made) + "/09");
    // Given level 1, the NEXT state shows the condition of level 2: 9, not its own 3.
    item.Init(buffs[0], BUFF_STATE::NEXT, false);
    EXPECT_EQ(LabelText(row, "NextNeed/CharacterCount"), CharacterRules::TwoDigits(made) + "/09");
    EXPECT_EQ(LabelText(row, "NextNeed/Name"), "점수");
}

TEST_F(CharacterPopupsTest, ProductionPopupBuildsAndCountsDown) {
    auto* timer = At("UI Root/TopInfo/ProduceTimer")->Get<ProduceTimerCtr>();
    ASSERT_NE(timer, nullptr);
    GameObject* grid = timer->goGrid.Get();
    ASSERT_NE(grid, nullptr);
    timer->goProduceTimerPopup->SetActive(true);
    // No rows, two made characters, productions unlocking at 3, 5 and 10.
    Data().PlayerBuffItemInfoList->clear();
    auto& owned = *Data().PlayerCharacterInfoList;
    for (std::size_t i = 0; i < owned.size(); ++i) owned[i]._character_level(i < 2 ? 1 : 0);
    std::vector<r_buff> buffs;
    for (int condition : {3, 5, 10}) {
        r_buff b;
        b._buff_id(condition);
        b._buff_kind(302);
        b._buff_level(1);
        b._buff_value(2);
        b._buff_condition(condition);
        buffs.push_back(b);
    }
    Data().RefBuff = std::make_shared<std::vector<r_buff>>(buffs);
    timer->Build();
    StepFrames(2);
    auto slots = grid->Get<ui::Grid>()->GetChildList();
    // Three productions still give six slots; those without a production stay empty.
    ASSERT_EQ(slots.size(), 6u);
    EXPECT_EQ(LabelText(slots[0], "Lock/Label"), "[fff000]02[-][392612]/03");
    EXPECT_EQ(LabelText(slots[2], "Lock/Label"), "[fff000]02[-][392612]/10");
    // A locked or empty slot shows its lock alone: no count drawn beneath it.
    for (GameObject* slot : slots) EXPECT_FALSE(slot->Find("Count")->ActiveInHierarchy()) << slot->Path();
    // With no production under way there is nothing to collect, so the button must not take taps.
    EXPECT_FALSE(At(timer->goGetButton->Path())->Get<ui::BoxCollider>()->IsEnabled());

    p_buff_item item;
    // The id matches the production that unlocks at 3, which is the one in the first slot.
    item._buff_id(3);
    item._start_time(Data().serverTime.AddSeconds(-275));
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds. The frames stepped after Build use up a
    // fraction of a second and the rest is cut to whole seconds, so the label reads 01:02:04.
    item._finish_time(Data().serverTime.AddSeconds(3725));
    item._item_amount(1234);
    Data().PlayerBuffItemInfoList->push_back(item);
    timer->Build();
    StepFrames(3);
    // The slots are fetched again after Build instead of relying on the pointers taken before it.
    slots = grid->Get<ui::Grid>()->GetChildList();
    ASSERT_FALSE(slots.empty());
    EXPECT_EQ(LabelText(slots[0], "Count"), "1,234");
    EXPECT_TRUE(slots[0]->Find("Count")->ActiveInHierarchy()) << "a running slot shows its count again";
    EXPECT_EQ(LabelText(slots[0], "Remain"), "01:02:04");
    EXPECT_TRUE(slots[0]->Find("Producing")->ActiveSelf());
    EXPECT_FALSE(slots[0]->Find("GetButton")->ActiveSelf());
}

}  // namespace
}  // namespace volix
