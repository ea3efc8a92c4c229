#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "board/TileManager.h"
#include "characters/CharacterInfoCtr.h"
#include "characters/CharacterInoItemCtr.h"
#include "characters/CharacterRules.h"
#include "collections/CollectionCtr.h"
#include "collections/CollectionRules.h"
#include "collections/NormalCollectionCtr.h"
#include "core/CollectionBuff.h"
#include "core/EventManager.h"
#include "core/SqlScript.h"
#include "play/GameManager.h"
#include "shell/MainSceneFixture.h"
#include "ui/Find.h"
#include "ui/Label.h"

namespace volix::test {
namespace {

using engine::GameObject;

// The book against the real screens and the local server, for a player past the tutorials.
class CollectionRoadTest : public MainSceneTest {
protected:
    void SetUp() override {
        NewPlayer();
        SeedStages(200110202);
        Exec("UPDATE p_info SET tutorial = 9, is_first_gacha = 1, gold = 50000;");
        Relogin();
    }

    const r_character_norm* Norm(int id) {
        for (const r_character_norm& ref : *GameDataManager::Ins().RefCharacterNorm)
            if (ref._character_id() == id) return &ref;
        return nullptr;
    }
    // A character of the save at `level`, with the pieces its next step needs.
    void Give(const r_character_norm& ref, int level) {
        const r_need_piece* need = CharacterRules::FindNeedPiece(*GameDataManager::Ins().RefNeedPiece,
                                                                 ref._character_grade(), level + 1);
        const int pieces = need != nullptr ? need->_need_piece() : 0;
        Exec("DELETE FROM p_character_info WHERE character_id = " + std::to_string(ref._character_id()) +
             ";" +
             InsertLine("p_character_info")
                 .Int("player_uid", Uid())
                 .Int("character_id", ref._character_id())
                 .Int("piece_id", ref._piece_id())
                 .Int("need_piece", pieces)
                 .Int("character_level", level)
                 .Text("character_name", "x")
                 .Int("character_type", 1)
                 .Int("character_grade", ref._character_grade())
                 .Int("character_variation", 1)
                 .Int("character_option1", ref._character_option1())
                 .Int("character_option2", ref._character_option2())
                 .Int("character_option3", ref._character_option3())
                 .Int("sub_option1", ref._sub_option1())
                 .Int("sub_option2", ref._sub_option2())
                 .Int("sub_option3", ref._sub_option3())
                 .Text("character_image", "")
                 .Int("max_level_reward", ref._max_level_reward())
                 .Int("reward_amount", ref._reward_amount())
                 .Int("piece_count", level == 0 ? 200 : pieces)
                 .Int("is_select", 0)
                 .Int("is_select_sub1", 0)
                 .Int("is_select_sub2", 0)
                 .Int("new_get", 0)
                 .Line());
    }

    CollectionCtr* Book() {
        GameObject* go = At("UI Root/Collection");
        return go != nullptr ? go->Get<CollectionCtr>() : nullptr;
    }
    void EnterWithBook() {
        EnterMain();
        ASSERT_TRUE(Until([&] { return Book() != nullptr && Book()->Built(); }));
    }
    CharacterInoItemCtr* ListRow(int id) {
        GameObject* window = At("UI Root/CharacterInfo");
        CharacterInfoCtr* screen = window != nullptr ? window->Get<CharacterInfoCtr>() : nullptr;
        if (screen == nullptr) return nullptr;
        for (auto& handle : screen->characterInoItemList)
            if (handle && handle->RefCharacterInfo._character_id() == id) return handle.Get();
        return nullptr;
    }
};

// A theme set one member short: making that member on the character screen asks the real book,
// which answers yes, and the theme flag is saved and its mark shows in the book.
TEST_F(CollectionRoadTest, MakingTheLastThemeMemberRaisesTheThemeMark) {
    GameDataManager& data = GameDataManager::Ins();
    const r_collection_reward* theme = nullptr;
    int last = 0;
    for (const r_collection_reward& ref : *data.RefCollectionReward) {
        if (ref._collection_type() != CollectionRules::kTheme) continue;
        const int members[] = {ref._thema_character_id1(), ref._thema_character_id2(),
                               ref._thema_character_id3(), ref._thema_character_id4()};
        bool known = true;
        int count = 0;
        for (int m : members)
            if (m != 0) {
                known = known && Norm(m) != nullptr &&
                        CharacterRules::FindOwned(*data.PlayerCharacterInfoList, m) == nullptr;
                last = m;
                ++count;
            }
        if (known && count >= 2) {
            theme = &ref;
            break;
        }
    }
    ASSERT_NE(theme, nullptr) << "the content has a theme set of known characters";
    const int members[] = {theme->_thema_character_id1(), theme->_thema_character_id2(),
                           theme->_thema_character_id3(), theme->_thema_character_id4()};
    for (int m : members)
        if (m != 0) Give(*Norm(m), m == last ? 0 : 1);
    Exec("UPDATE p_collection_newcheck SET theme_new = 0;");
    Relogin();
    EnterWithBook();
    ASSERT_EQ(Query("SELECT theme_new FROM p_collection_newcheck"), "0") << "the set is still short";
    EXPECT_TRUE(Book()->ThemeCheckNew_charUid(last));

    ASSERT_TRUE(Click("UI Root/BottomMenu/Menu/Grid/CharacterButton"));
    StepSeconds(1);
    ASSERT_NE(ListRow(last), nullptr);
    ASSERT_TRUE(Click(ListRow(last)->GetGameObject().Path() + "/Background"));
    StepSeconds(0.6);
    ASSERT_TRUE(Click("UI Root/CharacterInfo/Panel/CharacterDetailPanel/CreateButton"));
    StepSeconds(0.6);
    ASSERT_TRUE(Click("UI Root/CharacterInfo/CharacterLevelUpPopup/ConfirmButton"));
    StepSeconds(1.5);
    EXPECT_EQ(
        Query("SELECT character_level FROM p_character_info WHERE character_id = " + std::to_string(last)),
        "1");
    EXPECT_TRUE(Until([&] { return Query("SELECT theme_new FROM p_collection_newcheck") == "1"; }));
    EXPECT_TRUE(Until([&] { return data.PlayerCollectionNewcheck->_theme_new() == 1; })) << "the reply read";
    // The book, opened as the main scene opens it, shows the theme tab's mark.
    Book()->GetGameObject().SetActive(true);
    Book()->CollectionPanelOpenAnimation();
    StepSeconds(0.6);
    GameObject* mark =
        At("UI Root/Collection/Panel/CharactorTap/CollectionTapButton/ThemaCollectionButton/New");
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->ActiveSelf());
}

// With five made characters and no score option or booster, the score bonus of a clear is the
// percent the book's buff box shows for the score buff.
TEST_F(CollectionRoadTest, TheScoreBuffTheBookShowsIsTheBonusOfAClear) {
    GameDataManager& data = GameDataManager::Ins();
    int given = 0;
    for (const r_character_norm& ref : *data.RefCharacterNorm) {
        if (CharacterRules::FindOwned(*data.PlayerCharacterInfoList, ref._character_id()) != nullptr)
            continue;
        if (given == 4) break;
        Give(ref, 1);
        ++given;
    }
    // No character option adds score: only the book's buff does.
    Exec(
        "UPDATE p_character_info SET character_option1 = 0, character_option2 = 0, character_option3 = 0, "
        "sub_option1 = 0, sub_option2 = 0, sub_option3 = 0;");
    Relogin();
    ASSERT_EQ(CharacterRules::MadeCount(*data.PlayerCharacterInfoList), 5);
    EnterWithBook();

    GameObject* grid =
        At("UI Root/Collection/Panel/CharactorTap/NormalCollectionPanel/RewardInfo/BuffBox/ScrollView/Grid");
    ASSERT_NE(grid, nullptr);
    std::string shown;
    for (std::size_t i = 0; i < grid->ChildCount(); ++i) {
        auto* item = grid->Child(i)->Get<NormalCollectionBuffItemCtr>();
        if (item == nullptr || item->targetBuff._buff_kind() != 101) continue;
        auto* label = ui::Find<ui::Label>(grid->Child(i), "Label");
        ASSERT_NE(label, nullptr);
        shown = label->Text();
    }
    ASSERT_FALSE(shown.empty()) << "the box shows a score buff for five made characters";
    // "[3f625c]name[-][ff8a00]1%[-]": the value is the last coloured run.
    const std::size_t open = shown.rfind("[ff8a00]");
    ASSERT_NE(open, std::string::npos) << shown;
    const float percent = std::stof(shown.substr(open + 8));
    EXPECT_GT(percent, 0.0f) << shown;

    const r_stage_info& ref = Ref(200110101);
    data.G_IntoPlayScene = std::make_shared<g_IntoPlayScene>();
    data.G_IntoPlayScene->SetPassiveItemInit();
    data.G_IntoPlayScene->g_IntoPlaySceneSet("Tile_21001", ref);
    LoadScene("PlayScene");
    bool optionsRun = false;
    engine::Component& probe = At("UI Root")->AddChild("Probe").Add<engine::Component>();
    EventManager::Ins().AddListener(
        EVENT_TYPE::END_CHARACTER_OPTION,
        OnEvent(probe, [&](EVENT_TYPE, engine::Component*, const EventParams&) { optionsRun = true; }));
    ASSERT_TRUE(Until([&] { return optionsRun; }));
    GameManager* game = GameManager::Existing();
    ASSERT_NE(game, nullptr);
    TileManager* board = game->m_ScriptTileManager.Get();
    ASSERT_NE(board, nullptr);
    for (const auto& option : board->Services().GetOptionList())
        ASSERT_NE(option.option_type, 101) << "no score option";
    for (int clearScore : {1000, 2400, 3700}) {
        SCOPED_TRACE(clearScore);
        const int expected = clearScore + static_cast<int>(std::lround(percent * clearScore / 100.0));
        EXPECT_EQ(board->ApplyBonus(clearScore), expected);
    }
}

}  // namespace
}  // namespace volix::test
