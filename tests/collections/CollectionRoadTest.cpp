/*
 * Drives the collection book through the real main and play scenes, with the local database behind
 * them. A test seeds rows by SQL, logs in again so that memory is read from those rows, and only
 * then enters a scene; a row written after the login would not be seen by the screens. From there
 * it clicks scene objects by path and steps time until animations and replies have landed. Results
 * are compared in three places that can differ for a while: the stored tables, the data manager's
 * memory and the marks shown in the scene.
 */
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
#include "play/StageFinishCtr.h"
#include "shell/MainSceneFixture.h"
#include "support/PlayBoard.h"
#include "ui/Find.h"
#include "ui/Label.h"

namespace volix::test {
namespace {

using engine::GameObject;

// The book against the real screens and the local server, for a player past the tutorials.
class CollectionRoadTest : public MainSceneTest {
protected:
    // Stops after the login, before the main scene, so that each test can still write rows of its
    // own. A test that does so has to call Relogin again before EnterWithBook.
    void SetUp() override {
        NewPlayer();
        SeedStages(200110202);
        Exec("UPDATE p_info SET tutorial = 9, is_first_gacha = 1, gold = 50000;");
        Relogin();
    }

    // Linear search of the loaded reference table. The result points into that table and is
    // nullptr when no row has the id, so callers check it before they pass the row on to Give.
    const r_character_norm* Norm(int id) {
        for (const r_character_norm& ref : *GameDataManager::Ins().RefCharacterNorm)
            if (ref._character_id() == id) return &ref;
        return nullptr;
    }
    // A character of the save at `level`, with the pieces its next step needs.
    void Give(const r_character_norm& ref, int level) {
        // The need is looked up for the step after `level`: a character at level 0 gets the pieces
        // of the step to level 1. When the table has no such step the need falls back to 0.
        const r_need_piece* need = CharacterRules::FindNeedPiece(*GameDataManager::Ins().RefNeedPiece,
                                                                 ref._character_grade(), level + 1);
        const int pieces = need != nullptr ? need->_need_piece() : 0;
        // The old row is deleted first, so giving a character that the save already holds replaces
        // it and does not add a second row. A level 0 character holds 200 pieces whatever its need
        // is, and a made one holds exactly the need. Only the database changes here; memory
        // follows at the next Relogin.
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

    // Returns nullptr while the scene has no book, which lets the waiting loops poll it from the
    // first frame.
    CollectionCtr* Book() {
        GameObject* go = At("UI Root/Collection");
        return go != nullptr ? go->Get<CollectionCtr>() : nullptr;
    }
    // Finding the book is not enough: its rows and marks are read by the tests, so the wait goes
    // on until it reports itself built.
    void EnterWithBook() {
        EnterMain();
        ASSERT_TRUE(Until([&] { return Book() != nullptr && Book()->Built(); }));
    }
    // Clicks and then lets `seconds` pass for the screen's animation. A failed assertion ends only
    // this helper and not the calling test, so callers go on to check that the expected screen is
    // open.
    void Tap(const std::string& path, double seconds = 0.8) {
        ASSERT_TRUE(Click(path)) << path;
        StepSeconds(seconds);
    }
    // The order of the three conditions matters: Main() is tested for null before it is asked
    // whether start-up has finished, because this is polled during the scene change.
    bool StartedUp() {
        return GetEngine().ActiveScene() == "MainScene" && Main() != nullptr && Main()->IsStartUpDone();
    }
    // Gives nullptr until the play scene has its manager, so it can be polled while the scene
    // loads.
    TileManager* Board() {
        GameManager* manager = GameManager::Existing();
        return manager != nullptr ? manager->m_ScriptTileManager.Get() : nullptr;
    }
    // Finds the row by character id and not by place, so the tests do not depend on how the list
    // is sorted. Empty handles are skipped, and a missing window or screen gives nullptr.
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
    // Takes the first theme set whose members are all in the reference table and absent from the
    // save. An owned member might already be made, and then the set would not be short by exactly
    // the one character chosen here.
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
                // Overwritten by each non-zero member, so at the break it holds the last member of
                // the chosen set. With members 100, 101, 102 and 0 it would be 102.
                last = m;
                ++count;
            }
        // Two members are the least that work: one to be made beforehand and one left for the test
        // to make.
        if (known && count >= 2) {
            theme = &ref;
            break;
        }
    }
    ASSERT_NE(theme, nullptr) << "the content has a theme set of known characters";
    const int members[] = {theme->_thema_character_id1(), theme->_thema_character_id2(),
                           theme->_thema_character_id3(), theme->_thema_character_id4()};
    // All members but the last start at level 1. The last one starts at level 0 with its pieces,
    // which is owned but not made, so one press of the create button completes the set.
    for (int m : members)
        if (m != 0) Give(*Norm(m), m == last ? 0 : 1);
    // Starts the stored flag from 0, so that the 1 expected later can only come from making the
    // character.
    Exec("UPDATE p_collection_newcheck SET theme_new = 0;");
    Relogin();
    EnterWithBook();
    ASSERT_EQ(Query("SELECT theme_new FROM p_collection_newcheck"), "0") << "the set is still short";
    // The question is asked as if the character were already made: `last` is still at level 0 in
    // memory, and the answer is yes because the other members are at level 1.
    EXPECT_TRUE(Book()->ThemeCheckNew_charUid(last));

    ASSERT_TRUE(Click("UI Root/BottomMenu/Menu/Grid/CharacterButton"));
    StepSeconds(1);
    ASSERT_NE(ListRow(last), nullptr);
    // The path comes from the row that was found, as its name in the list is not known beforehand.
    ASSERT_TRUE(Click(ListRow(last)->GetGameObject().Path() + "/Background"));
    StepSeconds(0.6);
    ASSERT_TRUE(Click("UI Root/CharacterInfo/Panel/CharacterDetailPanel/CreateButton"));
    StepSeconds(0.6);
    ASSERT_TRUE(Click("UI Root/CharacterInfo/CharacterLevelUpPopup/ConfirmButton"));
    StepSeconds(1.5);
    EXPECT_EQ(
        Query("SELECT character_level FROM p_character_info WHERE character_id = " + std::to_string(last)),
        "1");
    // The flag reaches the table and the memory at separate moments, so each is waited for on its
    // own.
    EXPECT_TRUE(Until([&] { return Query("SELECT theme_new FROM p_collection_newcheck") == "1"; }));
    EXPECT_TRUE(Until([&] { return data.PlayerCollectionNewcheck->_theme_new() == 1; })) << "the reply read";
    // The book, opened as the main scene opens it, shows the theme tab's mark.
    Book()->GetGameObject().SetActive(true);
    Book()->CollectionPanelOpenAnimation();
    StepSeconds(0.6);
    GameObject* mark =
        At("UI Root/Collection/Panel/CharactorTap/CollectionTapButton/ThemaCollectionButton/New");
    ASSERT_NE(mark, nullptr);
    // ActiveSelf asks for the mark's own state, so a hidden parent could not turn a raised mark
    // into a failure.
    EXPECT_TRUE(mark->ActiveSelf());
}

// With five made characters and no score option or booster, the score bonus of a clear is the
// percent the book's buff box shows for the score buff.
TEST_F(CollectionRoadTest, TheScoreBuffTheBookShowsIsTheBonusOfAClear) {
    GameDataManager& data = GameDataManager::Ins();
    // Four characters are added at level 1, skipping the ones already owned. The check for five
    // after the login therefore also relies on the new player's save holding one made character.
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
        // Kind 101 is the score buff. Children without the item component are passed over, so
        // other objects in the grid do no harm.
        if (item == nullptr || item->targetBuff._buff_kind() != 101) continue;
        auto* label = ui::Find<ui::Label>(grid->Child(i), "Label");
        ASSERT_NE(label, nullptr);
        shown = label->Text();
    }
    ASSERT_FALSE(shown.empty()) << "the box shows a score buff for five made characters";
    // "[3f625c]name[-][ff8a00]1%[-]": the value is the last coloured run.
    const std::size_t open = shown.rfind("[ff8a00]");
    ASSERT_NE(open, std::string::npos) << shown;
    // The marker "[ff8a00]" is 8 characters long, so the substring starts at the number. From
    // "1%[-]" stof reads 1 and stops at the percent sign.
    const float percent = std::stof(shown.substr(open + 8));
    EXPECT_GT(percent, 0.0f) << shown;

    const r_stage_info& ref = Ref(200110101);
    // The hand-over to the play scene is filled directly, without the ready screen. It has to be
    // complete before LoadScene, since it names the stage to be played.
    data.G_IntoPlayScene = std::make_shared<g_IntoPlayScene>();
    data.G_IntoPlayScene->SetPassiveItemInit();
    data.G_IntoPlayScene->g_IntoPlaySceneSet("Tile_21001", ref);
    LoadScene("PlayScene");
    bool optionsRun = false;
    // The probe exists only to own the listener. It is added after the scene load, to the new
    // scene's root, and before the first wait, so that the event cannot pass unnoticed.
    engine::Component& probe = At("UI Root")->AddChild("Probe").Add<engine::Component>();
    EventManager::Ins().AddListener(
        EVENT_TYPE::END_CHARACTER_OPTION,
        OnEvent(probe, [&](EVENT_TYPE, engine::Component*, const EventParams&) { optionsRun = true; }));
    ASSERT_TRUE(Until([&] { return optionsRun; }));
    GameManager* game = GameManager::Existing();
    ASSERT_NE(game, nullptr);
    TileManager* board = game->m_ScriptTileManager.Get();
    ASSERT_NE(board, nullptr);
    // A score option would add to the same bonus, and the comparison below would then no longer
    // measure the book's buff alone.
    for (const auto& option : board->Services().GetOptionList())
        ASSERT_NE(option.option_type, 101) << "no score option";
    for (int clearScore : {1000, 2400, 3700}) {
        SCOPED_TRACE(clearScore);
        // At 1 percent a clear score of 2400 gives 24 more, so 2424. lround takes halves away from
        // zero: 1.25 percent of 1000 is 12.5 and counts as 13, and the board has to round in the
        // same way.
        const int expected = clearScore + static_cast<int>(std::lround(percent * clearScore / 100.0));
        EXPECT_EQ(board->ApplyBonus(clearScore), expected);
    }
}

// The first city's tenth stage, cleared from its ready screen on the real map and played from the
// board's move listing: back in the main scene, its start-up checks raise the country, theme,
// landmark and level flags in memory, the stored row stays as it was, and the badge shows.
TEST_F(CollectionRoadTest, ClearingTheTenthStageOfACityRaisesTheFourFlagsAndTheBadge) {
    GameDataManager& data = GameDataManager::Ins();
    SeedStages(200110110);
    // A theme set made whole: every member made, so theme and level have rewards open.
    const r_collection_reward* theme = nullptr;
    // Unlike the first test this accepts sets with owned members, because the loop below makes
    // whichever members are still missing. Zero members are ignored.
    for (const r_collection_reward& ref : *data.RefCollectionReward) {
        if (ref._collection_type() != CollectionRules::kTheme) continue;
        bool known = true;
        for (int m : {ref._thema_character_id1(), ref._thema_character_id2(), ref._thema_character_id3(),
                      ref._thema_character_id4()})
            known = known && (m == 0 || Norm(m) != nullptr);
        if (known) {
            theme = &ref;
            break;
        }
    }
    ASSERT_NE(theme, nullptr);
    // Members that are already made keep their row. The ownership test reads the memory of the
    // earlier login, while Give writes to the database for the next one.
    for (int m : {theme->_thema_character_id1(), theme->_thema_character_id2(), theme->_thema_character_id3(),
                  theme->_thema_character_id4()})
        if (const p_character_info* own = CharacterRules::FindOwned(*data.PlayerCharacterInfoList, m);
            m != 0 && (own == nullptr || own->_character_level() == 0))
            Give(*Norm(m), 1);
    // Without claims no reward counts as taken, and with all flags at 0 whatever is raised later
    // comes from the checks of this run.
    Exec(
        "DELETE FROM p_collection_info; UPDATE p_collection_newcheck SET normal_new = 0, country_new = 0, "
        "theme_new = 0, landmark_new = 0, level_new = 0;");
    Relogin();
    data.PlayerInfo->_tutorial(9);
    // The sample country asks for 90 stars, three cities' worth: its first milestone is brought
    // to one star past the nine cleared stages, so the tenth stage's clear reaches it.
    r_collection_reward* country = nullptr;
    // Taken by non-const reference, because the milestone is edited in the loaded table and not in
    // the database. The edit therefore follows the login.
    for (r_collection_reward& ref : *data.RefCollectionReward)
        if (ref._collection_type() == CollectionRules::kCountry &&
            ref._country_id() == Ref(200110110)._country_id())
            country = &ref;
    ASSERT_NE(country, nullptr);
    int stars = 0;
    for (const p_stage_info& row : *data.PlayerStageInfoList)
        if (row._country_id() == country->_country_id()) stars += row._get_star();
    ASSERT_EQ(stars, 9);
    // With 9 stars the need becomes 10: it is missed by one now and met as soon as the tenth stage
    // brings at least one star.
    country->_reward1_need_count(stars + 1);

    EnterWithBook();
    // Reads the row anew on each call, so it also works after the main scene has been loaded
    // again. The order is country, theme, landmark, level, and the expected vectors below rely on
    // it.
    const auto flags = [&data] {
        const p_collection_newcheck& row = *data.PlayerCollectionNewcheck;
        return std::vector<int>{row._country_new(), row._theme_new(), row._landmark_new(), row._level_new()};
    };
    const std::string badge = "UI Root/BottomMenu/Menu/Grid/CollectionButton/New";
    ASSERT_TRUE(data.PlayerCollectionNewcheck);
    EXPECT_EQ(flags(), (std::vector<int>{0, 1, 0, 1})) << "country and landmark wait for the tenth stage";

    // Map, country, city, the tenth (landmark) stage, its ready screen, start.
    Tap("UI Root/WorldMap/ScrollView/Map/PF_Country_21001/Base");
    ASSERT_TRUE(IsActive("UI Root/CitySelect"));
    Tap("UI Root/CitySelect/CityPanel/CityList/ScrollView/Grid/1");
    ASSERT_TRUE(IsActive("UI Root/StageSelect"));
    Tap("UI Root/StageSelect/SpecialStage/LeftPanel/StageIcon");
    ASSERT_TRUE(IsActive("UI Root/ReadyToPlay"));
    EXPECT_EQ(LabelText("UI Root/ReadyToPlay/PlayInfoPanel/UpPanel/Title/Label"),
              Ref(200110110)._stage_name());
    Tap("UI Root/ReadyToPlay/PlayInfoPanel/UpPanel/ReadyButton");
    Tap("UI Root/ReadyToPlay/ItemListPanel/ItemPanel/StartButton", 0.6);

    // The play scene, to a clear.
    ASSERT_TRUE(Until([&] { return Board() != nullptr && Board()->bStartAniEnd; })) << "no board";
    // Confirms that the taps led to the tenth stage before any time is spent on playing it.
    ASSERT_EQ(data.G_IntoPlayScene->GetSelectStageInfo()->_stage_id(), 200110110);
    TileManager& board = *Board();
    EXPECT_GT(PlayToTheEnd(GetEngine(), board, 800), 0);
    // GAME_OVER is the end state for a cleared stage as well, so the clear itself is checked
    // separately through board.result.
    ASSERT_EQ(GameData::GetInstance().playState, GameState::PLAY_STATE::GAME_OVER);
    StageFinishCtr* finish = GameManager::Existing()->GetStageFinishCtr();
    ASSERT_NE(finish, nullptr);
    ASSERT_TRUE(Until([&] { return finish->isEnd; })) << "the result never settled";
    ASSERT_TRUE(board.result.cleared);
    // A clear time above 0 marks a cleared stage: the nine seeded ones and the one just played.
    EXPECT_EQ(Query("SELECT count(*) FROM p_stage_info WHERE city_id = " +
                    std::to_string(Ref(200110110)._city_id()) + " AND clear_time > 0"),
              "10");

    // Exit: the main scene, whose start-up runs the four checks again.
    Tap(finish->GetGameObject().Find("ResultPanel/Buttons/ExitButton")->Path(), 0.1);
    ASSERT_TRUE(Until([&] { return StartedUp(); })) << "Exit never reached the main scene";
    ASSERT_TRUE(data.PlayerCollectionNewcheck);
    EXPECT_EQ(flags(), (std::vector<int>{1, 1, 1, 1}));
    // The normal kind is not among the four checks, so its flag stays at the 0 written above.
    EXPECT_EQ(data.PlayerCollectionNewcheck->_normal_new(), 0);
    EXPECT_TRUE(IsActive(badge));
    // The checks keep to memory: the stored row changes only when a panel is opened.
    EXPECT_EQ(
        Query("SELECT country_new || theme_new || landmark_new || level_new FROM p_collection_newcheck"),
        "0000");

    // The badge's button opens the book on those marks; the normal mark stays hidden.
    ASSERT_TRUE(Until([&] { return Book() != nullptr && Book()->Built(); }));
    Tap("UI Root/BottomMenu/Menu/Grid/CollectionButton", 0.6);
    const std::string tabs = "UI Root/Collection/Panel/";
    // Both tabs have a NormalCollectionButton. Under CharactorTap it stands for the normal kind,
    // under StempTap for the country kind, so the two marks are expected to differ.
    EXPECT_FALSE(IsActive(tabs + "CharactorTap/CollectionTapButton/NormalCollectionButton/New"));
    for (const char* mark : {"CharactorTap/CollectionTapButton/ThemaCollectionButton/New",
                             "CharactorTap/CollectionTapButton/LevelCollectionButton/New",
                             "StempTap/CollectionTapButton/NormalCollectionButton/New",
                             "StempTap/CollectionTapButton/LandmarkCollectionButton/New",
                             "UpperTapButton/CharacterTap/New", "UpperTapButton/StempTap/New"})
        EXPECT_TRUE(At(tabs + mark) != nullptr && At(tabs + mark)->ActiveSelf()) << mark;
}

}  // namespace
}  // namespace volix::test
