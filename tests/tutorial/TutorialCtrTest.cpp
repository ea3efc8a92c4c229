#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameServices.h"
#include "board/BoardFixture.h"
#include "board/MapText.h"
#include "board/MoveListing.h"
#include "board/TileInfo.h"
#include "board/TileKinds.h"
#include "core/JsonRows.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "server/GameDataManager.h"
#include "support/SceneTest.h"
#include "tutorial/TutorialCtr.h"
#include "tutorial/TutorialManager.h"
#include "ui/Atlas.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Prefab.h"
#include "ui/Sprite.h"

namespace volix {
namespace {

using engine::GameObject;

template <class Row>
std::shared_ptr<std::vector<Row>> ContentRows(const char* file) {
    std::ifstream in(std::filesystem::path(VOLIX_SOURCE_DIR) / "content" / "data" / file);
    nlohmann::json source = nlohmann::json::parse(in);
    // The source writes a map as its lines; the reference row holds them as one text.
    for (nlohmann::json& row : source)
        if (auto it = row.find("map_info"); it != row.end() && it->is_array()) {
            std::string text;
            for (const auto& line : *it) text += (text.empty() ? "" : "\n") + line.get<std::string>();
            *it = text;
        }
    auto rows = RowsFromJsonArray<Row>(source, file, JsonRead::PresentKeys);
    EXPECT_TRUE(rows.ok()) << file;
    return std::make_shared<std::vector<Row>>(rows.ok() ? rows.value() : std::vector<Row>{});
}

struct Lesson {
    int n;
    int state;
    const char* overlay;
    int dialogueClass;
};
constexpr Lesson kLesson2{2, 2, "PF_Tutorial_1", 202};
constexpr Lesson kLesson4{4, 4, "PF_Tutorial_2", 204};
constexpr Lesson kLesson5{5, 6, "PF_Tutorial_5", 206};
constexpr Lesson kLesson6{6, 5, "PF_Tutorial_4", 205};
constexpr Lesson kLesson7{7, 9, "PF_Tutorial_8", 210};
constexpr Lesson kLesson8{8, 8, "PF_Tutorial_7", 209};
constexpr Lesson kLesson9{9, 7, "PF_Tutorial_6", 207};

// A lesson overlay on a board of its own, as the director spawns it on the board root (child 4),
// with the play scene's stage start and clear show counted.
class LessonTest : public test::SceneTest {
protected:
    test::FakeBoardServices services;
    TileManager* board = nullptr;
    GameObject* overlay = nullptr;
    TutorialCtr* ctr = nullptr;
    std::vector<r_dialogue> lines;
    int gameStarts = 0;
    int clearShows = 0;

    LessonTest() {
        GameDataManager& data = GameDataManager::Ins();
        data.RefTutorialStageInfoList = ContentRows<r_tutorial_stage_info>("r_tutorial_stage_info.json");
        data.RefDialogueList = ContentRows<r_dialogue>("r_dialogue.json");
        data.PlayerInfo = std::make_shared<p_info>();
        LessonStage::Installed().gameStart = [this] { ++gameStarts; };
        LessonStage::Installed().requestClearAnimation = [this] { ++clearShows; };
    }
    ~LessonTest() override { LessonStage::Installed() = {}; }

    void Start(const Lesson& lesson) {
        GetEngine().CreateObject("UI Root").Add<ui::UIRoot>();
        GameObject& host = GetEngine().CreateObject("@TileManager");
        host.Add<ui::UIRoot>();  // the board draws and takes taps as the play scene's does
        board = &host.Add<TileManager>();
        board->SetServices(&services);
        services.tutorialState = lesson.state;
        TutorialManager::Ins().tutorialState = static_cast<TutorialManager::TUTORIAL_STATE>(lesson.state);
        for (const char* own : {"Own1", "Own2", "Own3"}) board->m_RootMap->AddChild(own);
        overlay = ui::Instantiate(lesson.overlay, board->m_RootMap);
        ASSERT_NE(overlay, nullptr);
        overlay->SetName(lesson.overlay);
        ASSERT_EQ(board->m_RootMap->Child(4), overlay);
        for (const r_dialogue& line : *GameDataManager::Ins().RefDialogueList)
            if (line._middle_class() == lesson.dialogueClass) lines.push_back(line);
        ctr = static_cast<TutorialCtr*>(&TutorialCtr::AddController(*overlay));
        ctr->Init(lesson.n, 1, lines);
        StepFrames(3);
    }

    GameObject* List() { return overlay->Find("TileList_0"); }
    GameObject* TileObject(const char* name) { return List()->Find(name); }
    TileInfo* Tile(const char* name) {
        GameObject* go = TileObject(name);
        return go != nullptr ? go->Get<TileInfo>() : nullptr;
    }
    void Catcher() {
        ctr->ClickTutorial(nullptr);
        StepFrames(2);
    }
    void Tap(TileInfo* tile) {
        ASSERT_NE(tile, nullptr);
        board->PressLessonTile(tile);
        board->ReleaseLessonTile(tile);
        StepFrames(1);
    }
    void Tap(const char* name) { Tap(Tile(name)); }
    std::string Speech() {
        auto* label = ui::Find<ui::Label>(overlay, "CharacterAnchor/SpeechBubble/Label");
        return label != nullptr ? label->Text() : "<no label>";
    }
    bool CatcherTakesTaps() {
        auto* collider = ui::Find<ui::BoxCollider>(overlay, "SpriteClick");
        return collider != nullptr && collider->IsEnabled();
    }
    bool Marked(const char* tile) {
        GameObject* mark = TileObject(tile) != nullptr ? TileObject(tile)->Find("PF_Touch") : nullptr;
        return mark != nullptr && mark->ActiveSelf();
    }
    // Removes joinable pairs of shown tiles that take touches, one pair at a time, until none is
    // left or `until` holds.
    void PlayAllPairs(const std::function<bool()>& until = {}) {
        for (int guard = 0; guard < 100; ++guard) {
            if (until && until()) return;
            std::vector<m_TileGuidePosition> pairs;
            ListJoinablePairs(
                [this](int r, int c) {
                    TileInfo* t = board->At(r, c);
                    return t != nullptr && t->IsShown() && t->touchArea ? t : nullptr;
                },
                *board->m_Algorithm, pairs);
            if (pairs.empty()) return;
            Tap(board->At(pairs[0].row, pairs[0].col));
            Tap(board->At(pairs[0].row2, pairs[0].col2));
            StepFrames(60);
        }
    }
    void ExpectFinished(int n) {
        EXPECT_EQ(TutorialManager::Ins().tutorialState, TutorialManager::TUTORIAL_STATE::NONE);
        EXPECT_EQ(gameStarts, 1);
        ASSERT_TRUE(static_cast<bool>(services.readyBanner)) << "the start banner plays";
        EXPECT_EQ(GameDataManager::Ins().PlayerInfo->_tutorial(), n);
        EXPECT_FALSE(overlay->ActiveSelf());
        for (TileInfo* tile : board->AllTiles())
            EXPECT_FALSE(tile->GetGameObject().IsChildOf(*overlay)) << "the stage lists no lesson tile";
    }
};

TEST_F(LessonTest, LessonTwoWalksThroughItsThreeMapsAndStartsTheStage) {
    Start(kLesson2);
    ASSERT_NE(Tile("3-5"), nullptr);
    EXPECT_EQ(Speech(), lines[0]._dialogue_text());
    EXPECT_TRUE(CatcherTakesTaps());
    Catcher();
    Catcher();  // step 2: the catcher lets taps through to the two marked tiles
    EXPECT_FALSE(CatcherTakesTaps());
    EXPECT_TRUE(Marked("3-5"));
    EXPECT_TRUE(Marked("5-5"));

    Tap("3-5");
    Tap("5-5");  // selecting the marked pair advances without removing it
    EXPECT_EQ(ctr->mainIndex, 4);
    EXPECT_TRUE(Tile("3-5")->IsShown());
    EXPECT_TRUE(overlay->Find("TileList_0/Effect/BurstLine_0")->ActiveSelf());
    EXPECT_EQ(Speech(), lines[2]._dialogue_text());

    Catcher();  // the pair goes, the list is cleared and the second map built
    StepFrames(4);
    EXPECT_EQ(ctr->mainIndex, 6);
    EXPECT_EQ(Speech(), lines[3]._dialogue_text());
    EXPECT_TRUE(Marked("3-5"));
    EXPECT_TRUE(Marked("4-4"));
    EXPECT_FALSE(overlay->Find("TileList_0/Effect/BurstLine_0")->ActiveSelf());
    for (TileInfo* tile : board->AllTiles()) EXPECT_TRUE(tile->GetGameObject().IsChildOf(*List()));

    Tap("3-5");
    Tap("4-4");
    EXPECT_EQ(ctr->mainIndex, 7);
    EXPECT_TRUE(overlay->Find("TileList_0/Effect/BurstLine_1")->ActiveSelf());
    Catcher();
    StepFrames(4);
    EXPECT_EQ(ctr->mainIndex, 8);
    EXPECT_FALSE(CatcherTakesTaps());

    PlayAllPairs();  // the third board, played freely to its last breakable pair
    StepFrames(5);

    EXPECT_EQ(ctr->mainIndex, 9);
    EXPECT_EQ(Speech(), lines[6]._dialogue_text());
    Catcher();
    ASSERT_NE(overlay->Find("FiveCombo"), nullptr);
    Catcher();
    EXPECT_FALSE(overlay->Find("FiveCombo")->ActiveSelf());
    ASSERT_NE(overlay->Find("SevenCombo"), nullptr);
    Catcher();
    EXPECT_FALSE(overlay->Find("SevenCombo")->ActiveSelf());
    EXPECT_EQ(Speech(), lines[9]._dialogue_text());
    EXPECT_EQ(gameStarts, 0);
    Catcher();
    StepFrames(5);
    ExpectFinished(2);
}

// Lesson 2's last board is played freely and waits for every tile to go. An order that leaves its
// last four tiles crosswise (A B over B A) joins none of them; the board mixes their faces, as a
// stage's board would, so the lesson goes on rather than waiting for ever.
TEST_F(LessonTest, LessonTwosFreeBoardIsMixedWhenNoPairIsLeft) {
    Start(kLesson2);
    Catcher();
    Catcher();
    Tap("3-5");
    Tap("5-5");
    Catcher();
    StepFrames(4);
    Tap("3-5");
    Tap("4-4");
    Catcher();
    StepFrames(4);
    ASSERT_EQ(ctr->mainIndex, 8);

    // The block's top left corner crosswise in two faces, every other tile beside its twin in two more.
    std::vector<TileInfo*> shown;
    int top = 99, left = 99;
    for (TileInfo* tile : board->AllTiles())
        if (tile->IsShown() && tile->GetGameObject().IsChildOf(*List())) {
            shown.push_back(tile);
            top = std::min(top, tile->m_nRow);
            left = std::min(left, tile->m_nCol);
        }
    ASSERT_EQ(shown.size(), 24u);
    std::vector<int> faces;
    for (TileInfo* tile : shown)
        if (std::find(faces.begin(), faces.end(), tile->m_nNo) == faces.end()) faces.push_back(tile->m_nNo);
    ASSERT_GE(faces.size(), 4u);
    for (TileInfo* tile : shown) {
        const int r = tile->m_nRow - top, c = tile->m_nCol - left;
        const bool corner = r < 2 && c < 2;
        tile->UpdateSpriteTile(corner ? faces[(r + c) % 2] : faces[2 + (r + c / 2) % 2]);
    }

    for (int round = 0; round < 10 && ctr->mainIndex == 8; ++round) {
        PlayAllPairs([this] { return ctr->mainIndex != 8; });
        StepFrames(60);
    }
    EXPECT_EQ(ctr->mainIndex, 9) << "every tile of the free board went";
    EXPECT_EQ(Speech(), lines[6]._dialogue_text());
}

TEST_F(LessonTest, LessonTwoDropsACatcherTapWhileItsNextBoardIsBuilt) {
    Start(kLesson2);
    Catcher();
    Catcher();
    Tap("3-5");
    Tap("5-5");
    ctr->ClickTutorial(nullptr);  // step 4 runs step 5, which loads the second map
    ASSERT_TRUE(Click("@TileManager/2_Map/PF_Tutorial_1/SpriteClick"));
    StepFrames(4);
    EXPECT_EQ(ctr->mainIndex, 6);
    EXPECT_EQ(Speech(), lines[3]._dialogue_text());
}

TEST_F(LessonTest, LessonFourAdvancesWhenTheMarkedLocksAreOpened) {
    Start(kLesson4);
    for (int i = 0; i < 3; ++i) Catcher();
    EXPECT_FALSE(CatcherTakesTaps());
    for (GameObject* marked :
         {ctr->touchObject1.Get(), ctr->touchObject2.Get(), ctr->touchObject3.Get(), ctr->touchObject4.Get()})
        ASSERT_NE(marked, nullptr);
    PlayAllPairs();
    StepFrames(30);
    EXPECT_FALSE(TileObject("2-2")->ActiveSelf() && Tile("2-2")->IsShown());
    EXPECT_EQ(ctr->mainIndex, 5);
    EXPECT_TRUE(CatcherTakesTaps());
    Catcher();
    Catcher();
    StepFrames(5);
    ExpectFinished(4);
}

TEST_F(LessonTest, LessonFiveAdvancesOnAFirstSelectionAndRecordsFive) {
    Start(kLesson5);
    Catcher();
    Catcher();
    ASSERT_NE(ctr->touchObject1.Get(), nullptr);
    Tap(ctr->touchObject1->Parent()->Get<TileInfo>());
    EXPECT_EQ(ctr->mainIndex, 4);
    EXPECT_FALSE(ctr->touchObject1->ActiveSelf());
    Catcher();
    Catcher();
    StepFrames(5);
    ExpectFinished(5);
}

TEST_F(LessonTest, LessonSixClearsItsBowlsThenWaitsForTheClearShow) {
    Start(kLesson6);
    Catcher();
    Catcher();
    PlayAllPairs();
    StepFrames(5);
    ASSERT_EQ(clearShows, 1);
    EXPECT_FLOAT_EQ(overlay->Child(0)->Get<ui::Sprite>()->Alpha(), 0.0f);
    for (size_t i = 0; i < List()->ChildCount(); ++i) {
        if (List()->Child(i)->Name() != "TileSelecter") {
            EXPECT_FALSE(List()->Child(i)->ActiveSelf());
        }
    }
    ctr->ClickTutorial(overlay);  // the clear show's end
    StepFrames(2);
    EXPECT_FLOAT_EQ(overlay->Child(0)->Get<ui::Sprite>()->Alpha(), 0.75f);
    Catcher();
    Catcher();
    StepFrames(5);
    ExpectFinished(6);
}

TEST_F(LessonTest, LessonSevenAdvancesOnTheLastLetterPair) {
    Start(kLesson7);
    for (int i = 0; i < 3; ++i) Catcher();
    EXPECT_FALSE(TileObject("6-3")->Get<ui::BoxCollider>()->IsEnabled());
    PlayAllPairs();
    StepFrames(5);
    EXPECT_EQ(ctr->mainIndex, 5);
    Catcher();
    StepFrames(5);
    ExpectFinished(7);
}

TEST_F(LessonTest, LessonEightTeachesGermsOnTilesThatIgnoreTouches) {
    Start(kLesson8);
    Catcher();
    for (const char* name : {"2-3", "2-8", "5-3", "5-8"})
        EXPECT_FALSE(TileObject(name)->Get<ui::BoxCollider>()->IsEnabled()) << name;
    Catcher();
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(ctr->touchObject1 && ctr->touchObject4) << i;
    PlayAllPairs([this] { return ctr->mainIndex != 3; });  // a germ hit, and it lives
    StepFrames(5);
    EXPECT_EQ(ctr->mainIndex, 4);
    EXPECT_FALSE(ctr->touchObject1->ActiveSelf());
    Catcher();
    Catcher();
    EXPECT_EQ(ctr->mainIndex, 6);
    PlayAllPairs([this] { return clearShows > 0; });  // until no germ is left
    StepFrames(5);

    ASSERT_EQ(clearShows, 1);
    EXPECT_FALSE(overlay->Find("BlackBG")->ActiveSelf());
    ctr->ClickTutorial(overlay);
    StepFrames(2);
    EXPECT_TRUE(overlay->Find("BlackBG")->ActiveSelf());
    Catcher();
    Catcher();
    StepFrames(5);
    ExpectFinished(8);
}

// Each line of the bomb lesson holds on its board: the numbers go down while it says so, waiting
// for the player at 10; the tap after "when it reaches 0 it explodes" runs them out, and when the
// lesson says the bombs exploded they are gone, with both smokes.
TEST_F(LessonTest, LessonNinesBombsCountDownRunOutAndLeaveWithTheirSmoke) {
    Start(kLesson9);
    ASSERT_EQ(overlay->ChildCount(), 4u);
    TileInfo* bombs[] = {Tile("2-2"), Tile("2-7")};
    for (TileInfo* bomb : bombs) {
        ASSERT_NE(bomb, nullptr);
        ASSERT_TRUE(TileKinds::IsBomb(bomb->m_nType));
        EXPECT_EQ(bomb->timerText, "20");
    }
    EXPECT_EQ(Speech(), lines[0]._dialogue_text());
    StepSeconds(3.05);
    for (TileInfo* bomb : bombs) EXPECT_EQ(bomb->timerText, "17");
    StepSeconds(30);
    for (TileInfo* bomb : bombs) {
        EXPECT_EQ(bomb->timerText, "10") << "a bomb waits for the player to read on";
        EXPECT_TRUE(bomb->IsShown());
    }
    Catcher();
    EXPECT_EQ(Speech(), lines[1]._dialogue_text());
    Catcher();
    StepSeconds(1);
    for (TileInfo* bomb : bombs) {
        EXPECT_EQ(bomb->timerText, "0");
        EXPECT_FALSE(bomb->IsShown()) << "the bombs run out and leave the board";
    }
    EXPECT_EQ(ctr->mainIndex, 3) << "the smoke still shows";
    StepSeconds(5.0);  // the explosion's whole show
    EXPECT_EQ(ctr->mainIndex, 4);
    EXPECT_EQ(Speech(), lines[2]._dialogue_text());
    for (TileInfo* bomb : bombs) EXPECT_FALSE(bomb->IsShown());
    StepFrames(2);
    EXPECT_EQ(overlay->ChildCount(), 4u);
    for (int i = 0; i < 3; ++i) Catcher();
    StepFrames(5);
    ExpectFinished(9);
}

TEST_F(LessonTest, AMapThatCannotBeBuiltStartsTheStageAtOnce) {
    GameDataManager::Ins().RefTutorialStageInfoList = std::make_shared<std::vector<r_tutorial_stage_info>>();
    Start(kLesson4);
    StepFrames(5);
    ExpectFinished(4);
}

}  // namespace
}  // namespace volix

namespace volix {
namespace {

// What each lesson map must hold for its script: the kind at each marked position of the tile
// list and at each tile the script names.
struct LessonContent {
    Lesson lesson;
    std::vector<int> marked;         // positions in "TileList_0"
    std::vector<const char*> named;  // tiles the script addresses by name
    bool (*kind)(int code);          // what the marks and the named tiles teach; none: any tile
};

bool AnyTile(int) {
    return true;
}
bool LockOrKey(int code) {
    return TileKinds::IsLock(code) || TileKinds::IsKey(code);
}

TEST_F(LessonTest, EachLessonMapHoldsWhatItsScriptPointsAt) {
    const LessonContent cases[] = {
        {kLesson2, {2, 4}, {"3-5", "5-5"}, AnyTile},
        {kLesson4, {1, 4, 11, 14}, {"2-2", "4-2"}, LockOrKey},
        {kLesson5, {1, 2}, {}, AnyTile},
        {kLesson6, {1, 4, 11, 14}, {}, TileKinds::IsBowl},
        {kLesson7, {}, {"6-3", "6-8"}, AnyTile},
        {kLesson8, {1, 4, 5, 8}, {"2-3", "2-8", "5-3", "5-8"}, AnyTile},
        {kLesson9, {}, {"2-2"}, TileKinds::IsBomb},
    };
    for (const LessonContent& c : cases) {
        SCOPED_TRACE(c.lesson.overlay);
        RestartEngine();
        InstallGameServices(GetEngine());
        GameDataManager& data = GameDataManager::Ins();
        data.RefTutorialStageInfoList = ContentRows<r_tutorial_stage_info>("r_tutorial_stage_info.json");
        data.RefDialogueList = ContentRows<r_dialogue>("r_dialogue.json");
        data.PlayerInfo = std::make_shared<p_info>();
        lines.clear();
        Start(c.lesson);
        for (int position : c.marked) {
            ASSERT_LT(static_cast<size_t>(position), List()->ChildCount()) << position;
            TileInfo* tile = List()->Child(static_cast<size_t>(position))->Get<TileInfo>();
            ASSERT_NE(tile, nullptr) << "position " << position;
            EXPECT_TRUE(c.kind(tile->m_nType)) << "position " << position << " holds " << tile->m_nType;
        }
        for (const char* name : c.named) {
            TileInfo* tile = Tile(name);
            ASSERT_NE(tile, nullptr) << name;
            EXPECT_TRUE(c.kind(tile->m_nType)) << name << " holds " << tile->m_nType;
        }
    }
}

TEST_F(LessonTest, LessonMapsKeepTheirTaughtLayout) {
    const auto& maps = *GameDataManager::Ins().RefTutorialStageInfoList;
    auto map = [&maps](int id) -> const r_tutorial_stage_info* {
        for (const r_tutorial_stage_info& row : maps)
            if (row._map_id() == id) return &row;
        return nullptr;
    };
    // The swap pass of lesson 2: one face on each of its first two maps.
    for (int id : {290020001, 290020002}) {
        ASSERT_NE(map(id), nullptr) << id;
        EXPECT_EQ(map(id)->_block_count(), 1) << id;
    }
    TileGrid grid;
    ASSERT_TRUE(MapText::Convert(map(290020002)->_map_info(), 1, false, false, grid).ok);
    EXPECT_TRUE(grid[3][5] && grid[4][4]) << "the marked pair of the second map";
    ASSERT_TRUE(MapText::Convert(map(290020007)->_map_info(), 4, false, false, grid).ok);
    int letters604 = 0;
    for (const auto& row : grid)
        for (const auto& cell : row) letters604 += cell && cell->m_nType == 604;
    EXPECT_EQ(letters604, 2);
    // The tiles lessons 7 and 8 turn off are fixed: a face tile there would leave its dealt partner
    // with no match, and that partner could wall the taught tiles in for good.
    struct Off {
        int mapId;
        std::vector<std::pair<int, int>> cells;
    };
    for (const Off& off :
         {Off{290020007, {{6, 3}, {6, 8}}}, Off{290020008, {{2, 3}, {2, 8}, {5, 3}, {5, 8}}}}) {
        ASSERT_NE(map(off.mapId), nullptr) << off.mapId;
        ASSERT_TRUE(
            MapText::Convert(map(off.mapId)->_map_info(), map(off.mapId)->_block_count(), false, false, grid)
                .ok);
        for (const auto& [r, c] : off.cells) {
            ASSERT_TRUE(grid[r][c].has_value()) << off.mapId << " " << r << "-" << c;
            EXPECT_FALSE(grid[r][c]->m_bRemovable)
                << off.mapId << " " << r << "-" << c << " holds " << grid[r][c]->m_nType;
        }
    }
    // The bowl lesson reaches two tiles left only with its bowls gone: two other removable tiles.
    ASSERT_TRUE(MapText::Convert(map(290020006)->_map_info(), 4, false, false, grid).ok);
    int others = 0;
    for (const auto& row : grid)
        for (const auto& cell : row)
            others += cell && cell->m_bRemovable && !TileKinds::IsBowl(cell->m_nType);
    EXPECT_EQ(others, 2);
}

// Every picture the lesson and dialogue layouts name is in its atlas, and so is every background
// and portrait the story lines ask for.
TEST(LessonArt, EverySpriteNamedExists) {
    engine::Engine engine(test::HeadlessOptions(std::filesystem::temp_directory_path()));
    std::vector<std::string> missing;
    std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& node,
                                                                              const std::string& file) {
        if (auto it = node.find("sprite"); it != node.end() && it->is_object()) {
            const std::string atlas = it->value("atlas", "");
            const std::string sprite = it->value("sprite", "");
            if (!sprite.empty()) {
                auto found = ui::AtlasLibrary::Get(atlas);
                if (!found || found->Find(sprite) == nullptr)
                    missing.push_back(file + ": " + atlas + "/" + sprite);
            }
        }
        if (auto it = node.find("children"); it != node.end())
            for (const auto& child : *it) walk(child, file);
    };
    for (const char* name :
         {"PF_Tutorial_1", "PF_Tutorial_2", "PF_Tutorial_4", "PF_Tutorial_5", "PF_Tutorial_6",
          "PF_Tutorial_7", "PF_Tutorial_8", "PF_Touch", "PF_FiveCombo", "PF_SevenCombo", "PF_Dialogue",
          "PF_Zzz", "PF_ExclamationMark", "PF_QuestionMark", "PF_ElapseTime"}) {
        std::ifstream in(std::filesystem::path(VOLIX_SOURCE_DIR) / "assets" / "prefabs" /
                         (std::string(name) + ".json"));
        ASSERT_TRUE(in) << name;
        walk(nlohmann::json::parse(in), name);
    }
    auto dialogue = ui::AtlasLibrary::Get("Dialogue");
    ASSERT_TRUE(dialogue);
    const auto story = ContentRows<r_dialogue>("r_dialogue.json");
    for (const r_dialogue& line : *story) {
        for (int id : {line._background_id(), line._left_character_id(), line._right_character_id()})
            if (id != 0 && dialogue->Find(std::to_string(id)) == nullptr)
                missing.push_back("line " + std::to_string(line._dialogue_id()) + ": Dialogue/" +
                                  std::to_string(id));
    }
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

}  // namespace
}  // namespace volix
