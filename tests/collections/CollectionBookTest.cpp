#include "collections/CollectionSceneTest.h"
#include "collections/LevelCollectionCtr.h"
#include "collections/NormalCollectionCtr.h"
#include "core/Message.h"
#include "engine/Log.h"

namespace volix::test {
namespace {

using engine::GameObject;

class CollectionBookTest : public CollectionSceneTest {
protected:
    void RunCheck(int kind) {
        book->StartRoutine(book->CheckNewmark(kind));
        StepFrames(3);
    }
    bool Mark(std::string_view path) {
        GameObject* go = Book(path);
        return go != nullptr && go->ActiveSelf();
    }
};

constexpr const char* kThemeMark = "Panel/CharactorTap/CollectionTapButton/ThemaCollectionButton/New";
constexpr const char* kLevelMark = "Panel/CharactorTap/CollectionTapButton/LevelCollectionButton/New";
constexpr const char* kNormalMark = "Panel/CharactorTap/CollectionTapButton/NormalCollectionButton/New";
constexpr const char* kCharMark = "Panel/UpperTapButton/CharacterTap/New";
constexpr const char* kStampMark = "Panel/UpperTapButton/StempTap/New";
constexpr const char* kCountryMark = "Panel/StempTap/CollectionTapButton/NormalCollectionButton/New";
constexpr const char* kLandmarkMark = "Panel/StempTap/CollectionTapButton/LandmarkCollectionButton/New";

// The checks set the in-memory flags only; opening a panel whose mark shows clears it in memory
// and in the save, once.
TEST_F(CollectionBookTest, MarksFollowTheChecksAndOpeningClearsThem) {
    AddCharacter(100, 2);
    AddCharacter(101, 1);
    AddStages(10);
    Start();
    GameDataManager& d = GameDataManager::Ins();
    d.PlayerCollectionNewcheck->_normal_new(1);
    for (int kind : {1, 2, 3, 4, 5, 9}) RunCheck(kind);
    const p_collection_newcheck& flags = *d.PlayerCollectionNewcheck;
    EXPECT_EQ(flags._country_new(), 1);
    EXPECT_EQ(flags._theme_new(), 1);
    EXPECT_EQ(flags._landmark_new(), 1);
    EXPECT_EQ(flags._level_new(), 1);
    EXPECT_EQ(flags._normal_new(), 1);                                 // kind 1 is never computed
    EXPECT_EQ(Int("SELECT theme_new FROM p_collection_newcheck"), 0);  // nothing written
    Exec("UPDATE p_collection_newcheck SET theme_new = 1, level_new = 1, normal_new = 1");

    Open();
    // The normal mark is hidden by the opening, its flag kept.
    EXPECT_FALSE(Mark(kNormalMark));
    EXPECT_EQ(flags._normal_new(), 1);
    EXPECT_TRUE(Mark(kThemeMark));
    EXPECT_TRUE(Mark(kCharMark));
    EXPECT_TRUE(Mark(kStampMark));

    Tap("Panel/CharactorTap/CollectionTapButton/ThemaCollectionButton");
    EXPECT_TRUE(IsActive("UI Root/Collection/Panel/CharactorTap/ThemeCollectionPanel"));
    EXPECT_FALSE(Mark(kThemeMark));
    EXPECT_EQ(flags._theme_new(), 0);
    EXPECT_EQ(Int("SELECT theme_new FROM p_collection_newcheck"), 0);
    EXPECT_TRUE(Mark(kCharMark));  // the level mark still shows
    Tap("Panel/CharactorTap/CollectionTapButton/LevelCollectionButton");
    EXPECT_FALSE(Mark(kCharMark));
    EXPECT_EQ(Int("SELECT level_new FROM p_collection_newcheck"), 0);
    // Opening the normal panel by its button: its flag was hidden by the opening, nothing written.
    Tap("Panel/CharactorTap/CollectionTapButton/NormalCollectionButton");
    EXPECT_EQ(Int("SELECT normal_new FROM p_collection_newcheck"), 1);

    // The stamp tab opens on the landmark panel, not the country panel.
    Tap("Panel/UpperTapButton/StempTap");
    EXPECT_TRUE(IsActive("UI Root/Collection/Panel/StempTap/LandmarkCollectionPanel"));
    EXPECT_FALSE(IsActive("UI Root/Collection/Panel/StempTap/CountryCollectionPanel"));
    EXPECT_FALSE(IsActive("UI Root/Collection/Panel/CharactorTap"));
    EXPECT_FALSE(Mark(kLandmarkMark));
    EXPECT_TRUE(Mark(kCountryMark));
    EXPECT_TRUE(Mark(kStampMark));

    // Close: the character tab with its normal panel, the stamp tab's landmark selection.
    book->Close();
    StepFrames(1);
    EXPECT_TRUE(Book("Panel/UpperTapButton/CharacterTap")->Get<ui::Toggle>()->Value());
    EXPECT_TRUE(
        Book("Panel/CharactorTap/CollectionTapButton/NormalCollectionButton")->Get<ui::Toggle>()->Value());
    EXPECT_TRUE(
        Book("Panel/StempTap/CollectionTapButton/LandmarkCollectionButton")->Get<ui::Toggle>()->Value());
    EXPECT_TRUE(IsActive("UI Root/Collection/Panel/CharactorTap"));
    EXPECT_FALSE(IsActive("UI Root/Collection/Panel/CharactorTap/NormalCollectionPanel"));
    EXPECT_EQ(Book("Panel")->Get<ui::Panel>()->Alpha(), 0.0f);
}

// The book at alpha 0 takes no taps; its panels were built and hidden in the background.
TEST_F(CollectionBookTest, ClosedBookTakesNoTaps) {
    AddCharacter(100, 2);
    AddCharacter(101, 1);
    Start();
    for (const char* p : {"NormalCollectionPanel", "ThemeCollectionPanel", "LevelCollectionPanel"})
        EXPECT_FALSE(IsActive(std::string("UI Root/Collection/Panel/CharactorTap/") + p)) << p;
    EXPECT_FALSE(IsActive("UI Root/Collection/Panel/StempTap"));
    EXPECT_FALSE(Click(*Book("Panel/CharactorTap/CollectionTapButton/ThemaCollectionButton")));
    EXPECT_FALSE(IsActive("UI Root/Collection/Panel/CharactorTap/ThemeCollectionPanel"));
    // Every path the book and its rows look up is in the layout.
    for (const engine::LogEntry& entry : engine::LogHistory())
        EXPECT_EQ(entry.text.find("lacks"), std::string::npos) << entry.text;
}

// The catalogue and the buff box for the made count.
TEST_F(CollectionBookTest, NormalPanelCountsMadeCharactersAndBuffs) {
    AddCharacter(100, 2);
    AddCharacter(101, 0);  // pieces only
    Start();
    GameDataManager& d = GameDataManager::Ins();
    r_buff buff;
    buff._buff_id(1);
    buff._buff_name("점수 보너스");
    buff._buff_kind(101);
    buff._buff_level(1);
    buff._calculation_type(2);
    buff._buff_value(0.125f);
    buff._buff_condition(1);
    d.RefBuff->push_back(buff);
    auto* normal = Book("Panel/CharactorTap/NormalCollectionPanel")->Get<NormalCollectionCtr>();
    normal->UpdateListInfo();
    Open();
    const std::string panel = "UI Root/Collection/Panel/CharactorTap/NormalCollectionPanel/";
    EXPECT_EQ(LabelText(panel + "CollectionListPanel/CurrentCharacterCnt/CountLabel"), "[3bff4d]01[-]/3");
    EXPECT_EQ(LabelText(panel + "RewardInfo/BuffBox/CountBg/CountLabel"), "[FFEF3B]01[-]/01");
    GameObject* grid = At(panel + "RewardInfo/BuffBox/ScrollView/Grid");
    StepFrames(1);
    ASSERT_EQ(grid->ChildCount(), 1u);
    EXPECT_NE(LabelText(grid->Child(0), "Label").find("+0.12%"), std::string::npos);
    // No row needs 2 or 3: "UpdateSoon" instead of the next list.
    EXPECT_EQ(At(panel + "BuffInfoPopup/Panel/InfoPanel/NextBuff/UpdateSoon")->Get<ui::Widget>()->Alpha(),
              1.0f);
    // The catalogue: the made character framed, the one with pieces an empty box.
    GameObject* cells = At(panel + "CollectionListPanel/ScrollView/Grid");
    ASSERT_EQ(cells->ChildCount(), 3u);
    int framed = 0, empty = 0;
    for (std::size_t i = 0; i < cells->ChildCount(); ++i) {
        const std::string sprite = cells->Child(i)->Get<ui::Sprite>()->SpriteName();
        framed += sprite == "character_frame_1";
        empty += sprite == "collection_box_non";
    }
    EXPECT_EQ(framed, 1);
    EXPECT_EQ(empty, 2);
}

// Level rows: the order list's four orders arrange the rows by their two numbers.
TEST_F(CollectionBookTest, LevelOrdersArrangeRows) {
    AddCharacter(100, 2, 1);
    AddCharacter(101, 1, 3);
    AddCharacter(102, 1, 2);
    Start();
    Exec(InsertLine("p_collection_info")
             .Int("player_uid", kUid)
             .Int("collection_id", 4750001)
             .Int("collection_type", 5)
             .Int("character_id", 100)
             .Line());
    GameDataManager::Ins().PlayerCollectionInfoList->push_back(
        Rows<p_collection_info>("p_collection_info").at(0));
    // A claim made elsewhere reaches the rows by the refresh event.
    EventManager::Ins().PostNotification(EVENT_TYPE::REFRESH_LEVEL_COLLECTION, nullptr);
    Open();
    Tap("Panel/CharactorTap/CollectionTapButton/LevelCollectionButton");
    GameObject* grid = Book("Panel/CharactorTap/LevelCollectionPanel/LevelListPanel/Scrollview/Grid");
    auto order = [&] {
        std::vector<int> ids;
        for (std::size_t i = 0; i < grid->ChildCount(); ++i)
            ids.push_back(grid->Child(i)->Get<LevelCollectionItemCtr>()->characterInfo._character_id());
        return ids;
    };
    auto* list =
        Book("Panel/CharactorTap/LevelCollectionPanel/LevelListPanel/OrderList")->Get<ui::PopupList>();
    const auto items = list->Items();
    ASSERT_EQ(items.size(), 4u);
    // 100 offers level 2 (grade 1); 101 level 1 (grade 3); 102 level 1 (grade 2).
    const std::vector<std::vector<int>> expected = {
        {100, 101, 102}, {101, 102, 100}, {101, 102, 100}, {100, 102, 101}};
    for (std::size_t i = 0; i < 4; ++i) {
        list->SetValue(items[i], true);
        StepFrames(1);
        EXPECT_EQ(order(), expected[i]) << items[i];
    }
    EXPECT_EQ(LabelText(grid->Child(0), "Character/LevelLabel"), Message::Ins().CHARACTER_LEVEL + "2");
}

}  // namespace
}  // namespace volix::test
