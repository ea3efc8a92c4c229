// A new player's first run over the real scenes and the local server, tapped by screen point: the
// title on a new device (terms, nickname typed, login), the story, the map walk, lesson 2 on its three maps,
// stages 1 to 5, the draw walk, lessons 4 to 9 each with its stage, and a fresh launch after it all.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "board/GameData.h"
#include "board/MoveListing.h"
#include "board/TileInfo.h"
#include "board/TileKinds.h"
#include "board/TileManager.h"
#include "core/Constants.h"
#include "play/GameManager.h"
#include "play/StageFinishCtr.h"
#include "shell/MainSceneFixture.h"
#include "support/LayoutCheck.h"
#include "tutorial/PlayerTaps.h"
#include "tutorial/TutorialManager.h"
#include "tutorial/TutorialStep.h"
#include "ui/Controls.h"
#include "ui/Label.h"
#include "ui/UISystem.h"

namespace volix {
namespace {

class FirstRunRoadTest : public test::MainSceneTest {
protected:
    // The finished stage leaves the process-wide play state at its end; later tests start from none.
    void TearDown() override {
        GameData::GetInstance().playState = GameState::PLAY_STATE::MAIN;
        test::MainSceneTest::TearDown();
    }
    static engine::GameObject* Below(engine::GameObject* root, std::string_view name) {
        return test::Below(root, name);
    }
    static void Tap(engine::GameObject* target) { test::PlayerTap(target); }
    int State() { return static_cast<int>(TutorialManager::Ins().tutorialState); }
    bool PlayScene() {
        return GetEngine().ActiveScene() == "PlayScene" && GetEngine().FindObject("@TileManager") != nullptr;
    }
    TileManager* Board() {
        engine::GameObject* at = GetEngine().FindObject("@TileManager");
        return at != nullptr ? at->Get<TileManager>() : nullptr;
    }
    // The live tiles of a tile list by cell: shown, touchable, taking taps.
    using Cells = std::vector<std::vector<TileInfo*>>;
    Cells TilesOf(engine::GameObject* list) {
        Cells grid(Constants::kMAX_ROW, std::vector<TileInfo*>(Constants::kMAX_COL, nullptr));
        for (std::size_t i = 0; list != nullptr && i < list->ChildCount(); ++i) {
            engine::GameObject* child = list->Child(i);
            auto* t = child->Get<TileInfo>();
            if (t == nullptr || !child->ActiveInHierarchy() || !t->IsShown() || !t->touchArea) continue;
            auto* collider = child->Get<ui::BoxCollider>();
            if (collider != nullptr && !collider->IsEnabled()) continue;
            if (t->m_nRow >= 0 && t->m_nRow < Constants::kMAX_ROW && t->m_nCol >= 0 &&
                t->m_nCol < Constants::kMAX_COL)
                grid[t->m_nRow][t->m_nCol] = t;
        }
        return grid;
    }
    // Taps the first joinable pair of the cells; false when there is none.
    bool TapAPair(const Cells& grid, double after) {
        std::vector<m_TileGuidePosition> pairs;
        ListJoinablePairs([&](int r, int c) { return grid[r][c]; }, *Board()->m_Algorithm, pairs);
        if (pairs.empty()) return false;
        // Letters go in their order, before any other pair.
        const m_TileGuidePosition* pick = &pairs[0];
        int letter = 0;
        for (const m_TileGuidePosition& p : pairs)
            if (const int code = grid[p.row][p.col]->m_nType;
                TileKinds::IsLetter(code) && (letter == 0 || code < letter)) {
                letter = code;
                pick = &p;
            }
        Tap(&grid[pick->row][pick->col]->GetGameObject());
        StepFrames(2);
        Tap(&grid[pick->row2][pick->col2]->GetGameObject());
        StepSeconds(after);
        return true;
    }
    bool TouchGuardUp() {
        engine::GameObject* guard = GetEngine().FindObject("UI Root/AnchorCenter/PreventTouch");
        const ui::Panel* panel = guard != nullptr ? guard->Get<ui::Panel>() : nullptr;
        return panel != nullptr && panel->Alpha() > 0;
    }
    // The stage's board, played pair by pair until its finish books the stage's score.
    void PlayOut() {
        GameDataManager& data = GameDataManager::Ins();
        ASSERT_TRUE(
            Until([&] { return GameData::GetInstance().playState == GameState::PLAY_STATE::PLAY; }, 600))
            << "the start banner hands the stage over";
        ASSERT_NE(data.G_IntoPlayScene->GetSelectStageInfo(), nullptr);
        const auto stageId = data.G_IntoPlayScene->GetSelectStageInfo()->_stage_id();
        SCOPED_TRACE(stageId);
        TileManager* board = Board();
        ASSERT_NE(board, nullptr);
        ASSERT_NE(board->m_Algorithm, nullptr);
        for (int guard = 0; guard < 300 && GameData::GetInstance().playState == GameState::PLAY_STATE::PLAY;
             ++guard) {
            // A player waits while the touch guard is up (the start banner, a character's cut-in).
            ASSERT_TRUE(Until([&] { return !TouchGuardUp(); }, 1200)) << "the touch guard comes down";
            if (GameData::GetInstance().playState != GameState::PLAY_STATE::PLAY) break;
            // The stage's own list, not the grid: a removed tile may still sit in its cell.
            Cells grid(Constants::kMAX_ROW, std::vector<TileInfo*>(Constants::kMAX_COL, nullptr));
            for (TileInfo* t : board->AllTiles())
                if (t->IsShown() && t->touchArea && t->m_nRow >= 0 && t->m_nRow < Constants::kMAX_ROW &&
                    t->m_nCol >= 0 && t->m_nCol < Constants::kMAX_COL)
                    grid[t->m_nRow][t->m_nCol] = t;
            // A bonus eraser waits for one breakable tile (a letter would only drop the selection).
            if (board->beakItem) {
                TileInfo* target = nullptr;
                for (const auto& row : grid)
                    for (TileInfo* t : row)
                        if (target == nullptr && t != nullptr && t->m_bRemovable &&
                            TileKinds::IsBreakableKind(t->m_nType))
                            target = t;
                if (target != nullptr) {
                    Tap(&target->GetGameObject());
                    StepSeconds(0.5);
                    continue;
                }
            }
            if (!TapAPair(grid, 0.3)) StepSeconds(0.5);
        }
        const std::string stageRow = "FROM p_stage_info WHERE stage_id = " + std::to_string(stageId);
        ASSERT_TRUE(Until([&] { return Query("SELECT score > 0 " + stageRow) == "1"; }, 1200))
            << "the stage finish books stage " << stageId;
        EXPECT_EQ(Query("SELECT COUNT(*) FROM p_stage_info WHERE stage_id > " + std::to_string(stageId)), "1")
            << "and opens the next stage";
        const auto* stage = data.G_IntoPlayScene->GetSelectStageInfo();
        ASSERT_NE(stage, nullptr);
        ASSERT_EQ(stage->_stage_id(), stageId);
    }
    // The result panel's next button: the main scene opens the next stage's ready screen.
    void NextFromTheResult() {
        engine::GameObject* button = nullptr;
        ASSERT_TRUE(Until(
            [&] {
                GameManager* game = GameManager::Existing();
                StageFinishCtr* finish = game != nullptr ? game->GetStageFinishCtr() : nullptr;
                button = finish != nullptr ? finish->goNextButton.Get() : nullptr;
                return button != nullptr && button->ActiveInHierarchy();
            },
            1200))
            << "the result panel shows its next button";
        StepSeconds(1.5);
        Tap(button);
        ASSERT_TRUE(Until([&] { return Main() != nullptr && Main()->IsStartUpDone(); }, 1200))
            << "the next button leads to the main scene";
    }
    // The title on a new device, as its player goes through it: the terms agreed, a nickname typed
    // into the field and confirmed, the account made and logged in, then the main scene.
    void FromTheTitle(const std::string& nick) {
        const std::string terms = "UI Root/AnchorCenter/TermsPanel";
        const std::string input = "UI Root/AnchorCenter/InputPanel";
        LoadScene("StartScene");
        ASSERT_TRUE(Until([&] { return IsActive(terms); }, 1800)) << "a new device is shown the terms";
        EXPECT_FALSE(IsActive(input)) << "the nickname waits for the terms";
        StepSeconds(1.0);
        Tap(At(terms + "/Popup/ConfirmButton"));
        ASSERT_TRUE(Until([&] { return IsActive(input); }, 300)) << "agreeing asks for a nickname";
        EXPECT_FALSE(IsActive(terms));
        StepSeconds(1.0);
        auto* field = At(input + "/InputPopup/Input")->Get<ui::InputField>();
        ASSERT_NE(field, nullptr);
        Tap(&field->GetGameObject());
        ASSERT_TRUE(field->IsSelected()) << "a tap on the field takes the typing";
        // One character at a time, as the keyboard hands them over.
        for (std::size_t i = 0; i < nick.size();) {
            std::size_t end = i + 1;
            while (end < nick.size() && (static_cast<unsigned char>(nick[end]) & 0xC0) == 0x80) ++end;
            ui::UISystem::Ins().TypeText(std::string_view(nick).substr(i, end - i));
            i = end;
        }
        StepFrames(1);
        EXPECT_EQ(field->Value(), nick);
        EXPECT_EQ(LabelText(input + "/InputPopup/Input/Label"), nick + "|")
            << "shown as typed, with the caret";
        Tap(At(input + "/ConfirmButton"));
        ASSERT_TRUE(Until([&] { return GetEngine().ActiveScene() == "MainScene"; }, 3600))
            << "the account is made, logged in, and the main scene loads";
        EXPECT_EQ(Query("SELECT nickname FROM p_info"), nick);
        EXPECT_EQ(Query("SELECT tutorial FROM p_info"), "0") << "no tutorial yet before the story";
        ASSERT_TRUE(GameDataManager::Ins().PlayerInfo);
        EXPECT_EQ(GameDataManager::Ins().PlayerInfo->_nickname(), nick);
        EXPECT_EQ(GameDataManager::Ins().PlayerInfo->_tutorial(), 0);
        ASSERT_TRUE(Until([&] { return Main() != nullptr && Main()->IsStartUpDone(); }, 1800))
            << "start-up never ended";
    }
    int Step(std::string_view path) {
        engine::GameObject* overlay = GetEngine().FindObject(path);
        TutorialStep* step = overlay != nullptr ? overlay->Get<TutorialStep>() : nullptr;
        return step != nullptr ? step->mainIndex : -1;
    }
    // Reads the opening story on until its skip shows (the narration hides it), then skips, until
    // the map walk starts.
    void SkipTheStory() {
        const engine::Handle<engine::GameObject> screen(GetEngine().FindObject("PF_Dialogue"));
        for (int i = 0; i < 30 && GetEngine().FindObject("UI Root/PF_Tutorial_0") == nullptr; ++i) {
            StepSeconds(1.0);
            if (!screen) continue;
            engine::GameObject* skip = screen->Find("SkipAnchor/Skip");
            if (skip != nullptr && skip->ActiveInHierarchy())
                Tap(skip);
            else if (engine::GameObject* next = screen->Find("Next"))
                Tap(next);
        }
    }

    void TapCatcherOf(std::string_view path) { Tap(Below(GetEngine().FindObject(path), "SpriteClick")); }
    // What the overlay's speech bubble shows in the frame as drawn now: none when no bubble is
    // drawn, else its words, "" for a box with none.
    static std::optional<std::string> BubbleWords(engine::GameObject* overlay) {
        engine::GameObject* bubble =
            overlay != nullptr ? overlay->Find("CharacterAnchor/SpeechBubble") : nullptr;
        if (bubble == nullptr || !test::Drawn(*bubble)) return std::nullopt;
        engine::GameObject* label = bubble->Find("Label");
        const ui::Label* text = label != nullptr ? label->Get<ui::Label>() : nullptr;
        if (text == nullptr || !test::Drawn(*label)) return std::string();
        return text->Text();
    }
    // The lines a tutorial shows as its player goes, read after each move: each line once, in the
    // order shown. A box with no words in it fails where it shows.
    struct LinesShown {
        std::vector<std::string> lines;
        void Read(engine::GameObject* overlay, int step) {
            const std::optional<std::string> words = BubbleWords(overlay);
            if (!words) return;
            EXPECT_NE(*words, "") << "an empty speech box at step " << step;
            if (!words->empty() && (lines.empty() || lines.back() != *words)) lines.push_back(*words);
        }
    };
    static std::vector<std::string> LinesOf(int group) {
        std::vector<std::string> lines;
        for (const r_dialogue& line : *GameDataManager::Ins().RefDialogueList)
            if (line._middle_class() == group) lines.push_back(line._dialogue_text());
        return lines;
    }
    // The map walk tapped through to the first stage's start; the play scene loads.
    void MapWalk() {
        engine::Handle<engine::GameObject> overlay(GetEngine().FindObject("UI Root/PF_Tutorial_0"));
        ASSERT_TRUE(overlay) << "the story's end starts the map walk";
        EXPECT_EQ(State(), 1);
        engine::Handle<TutorialStep> walk(overlay->Get<TutorialStep>());
        ASSERT_TRUE(walk);
        LinesShown shown;
        StepSeconds(1.1);
        shown.Read(overlay.Get(), walk->mainIndex);
        for (int i = 0; i < 20 && walk && walk->mainIndex < 18; ++i) {
            Tap(Below(overlay.Get(), "SpriteClick"));
            StepSeconds(1.1);
            if (walk && walk->mainIndex < 18) shown.Read(overlay.Get(), walk->mainIndex);
        }
        EXPECT_EQ(shown.lines, LinesOf(201)) << "each line of the walk once, in its order";
        ASSERT_TRUE(Until([&] { return GetEngine().ActiveScene() == "PlayScene"; }, 600));
    }
    // Lesson 2 tapped by screen point: two marked pairs on two maps, then a third map played out,
    // then the combo lines. `besideTheMarks` takes the first pair as a new player may: the upper
    // marked tile with another tile of its face (all four show the same picture).
    void LessonTwo(bool besideTheMarks) {
        ASSERT_TRUE(Until([&] { return GetEngine().FindObject("PF_Tutorial_1") != nullptr; }, 600))
            << "the play scene's start picks the first lesson";
        EXPECT_EQ(State(), 2);
        engine::GameObject* lesson = GetEngine().FindObject("PF_Tutorial_1");
        auto* ctr = lesson->Get<TutorialStep>();
        ASSERT_NE(ctr, nullptr);
        LinesShown shown;
        auto tile = [&](const std::string& name) { return lesson->Find("TileList_0/" + name); };
        auto catcher = [&] {
            Tap(Below(lesson, "SpriteClick"));
            StepSeconds(0.5);
            shown.Read(lesson, ctr->mainIndex);
        };
        auto pair = [&](const std::string& a, const std::string& b) {
            Tap(tile(a));
            StepFrames(2);
            Tap(tile(b));
            StepSeconds(0.5);
            shown.Read(lesson, ctr->mainIndex);
        };
        ASSERT_TRUE(Until([&] { return tile("3-5") != nullptr; }, 300));
        StepSeconds(0.5);
        shown.Read(lesson, ctr->mainIndex);
        catcher();
        catcher();
        ASSERT_EQ(ctr->mainIndex, 3);
        std::string second = "5-5";
        if (besideTheMarks) {
            const int face = tile("3-5")->Get<TileInfo>()->m_nNo;
            second.clear();
            engine::GameObject* list = lesson->Find("TileList_0");
            for (std::size_t i = 0; second.empty() && i < list->ChildCount(); ++i) {
                const TileInfo* t = list->Child(i)->Get<TileInfo>();
                const std::string& name = list->Child(i)->Name();
                if (t != nullptr && t->m_nNo == face && name != "3-5" && name != "5-5") second = name;
            }
            ASSERT_FALSE(second.empty()) << "the first map shows its face on a tile beside the marks";
        }
        pair("3-5", second);
        ASSERT_EQ(ctr->mainIndex, 4);
        catcher();
        ASSERT_TRUE(Until([&] { return ctr->mainIndex == 6; }, 300)) << "the second map is built";
        shown.Read(lesson, ctr->mainIndex);
        pair("3-5", "4-4");
        ASSERT_EQ(ctr->mainIndex, 7);
        catcher();
        ASSERT_TRUE(Until([&] { return ctr->mainIndex == 8; }, 300)) << "the third map is built";
        shown.Read(lesson, ctr->mainIndex);
        TileManager* board = Board();
        for (int guard = 0; guard < 100 && ctr->mainIndex == 8; ++guard) {
            std::vector<m_TileGuidePosition> pairs;
            ListJoinablePairs(
                [&](int r, int c) {
                    TileInfo* t = board->At(r, c);
                    return t != nullptr && t->IsShown() && t->touchArea ? t : nullptr;
                },
                *board->m_Algorithm, pairs);
            if (pairs.empty()) break;
            Tap(&board->At(pairs[0].row, pairs[0].col)->GetGameObject());
            StepFrames(2);
            Tap(&board->At(pairs[0].row2, pairs[0].col2)->GetGameObject());
            StepSeconds(1.0);
        }
        ASSERT_EQ(ctr->mainIndex, 9) << "the third map's last pair moves on to the combos";
        shown.Read(lesson, ctr->mainIndex);
        const std::vector<std::string> lines = LinesOf(202);
        ASSERT_FALSE(lines.empty());
        int tapsAfterTheLastLine = 0;
        for (int i = 0; i < 6 && State() != 0; ++i) {
            const bool last = !shown.lines.empty() && shown.lines.back() == lines.back();
            catcher();
            if (last) ++tapsAfterTheLastLine;
        }
        ASSERT_TRUE(Until([&] { return State() == 0; }, 600)) << "lesson 2's end starts the stage";
        EXPECT_EQ(shown.lines, lines) << "each line of the lesson once, in its order";
        EXPECT_EQ(tapsAfterTheLastLine, 1) << "the tap after the last line starts the stage";
        EXPECT_EQ(GameDataManager::Ins().PlayerInfo->_tutorial(), 2);
        EXPECT_EQ(Query("SELECT tutorial FROM p_info"), "2");
    }
    // Tutorial 3 from its first line to the notice board and the check-in behind it.
    void DrawWalk(int gems) {
        GameDataManager& data = GameDataManager::Ins();
        const std::string overlay = "UI Root/PF_Tutorial_3";
        ASSERT_NE(GetEngine().FindObject(overlay), nullptr) << "the fifth clear brings the draw walk";
        EXPECT_EQ(State(), 3);
        LinesShown shown;
        auto read = [&] { shown.Read(GetEngine().FindObject(overlay), Step(overlay)); };
        StepSeconds(1.1);
        read();
        for (int i = 0; i < 10 && Step(overlay) < 5; ++i) {
            TapCatcherOf(overlay);
            StepSeconds(1.1);
            read();
        }
        ASSERT_EQ(Step(overlay), 5);
        TapCatcherOf(overlay);
        StepSeconds(1.5);
        EXPECT_EQ(Query("SELECT tutorial || '/' || is_first_gacha FROM p_info"), "3/1");
        // The show: a carrier card picked, then the result confirmed; its end clicks the overlay.
        for (int i = 0; i < 40 && Step(overlay) < 7; ++i) {
            test::TapTheDrawShow(GetEngine());
            StepSeconds(0.5);
        }
        ASSERT_EQ(Step(overlay), 7);
        read();
        EXPECT_EQ(data.PlayerInfo->_gem(), gems - 30) << "the premium draw's price";
        EXPECT_EQ(Query("SELECT gem FROM p_info"), std::to_string(gems - 30));
        EXPECT_EQ(Query("SELECT piece_count || '/' || character_level FROM p_character_info WHERE "
                        "character_id = 1113001"),
                  "60/0");
        // The draw's report is answered with the save, which the draw step wrote.
        EXPECT_TRUE(Until([&] { return data.PlayerInfo->_tutorial() == 3; }, 300));
        EXPECT_EQ(data.PlayerInfo->_is_first_gacha(), 1);

        bool madeRowListed = false;
        for (int i = 0; i < 20 && State() != 0; ++i) {
            StepSeconds(0.2);
            if (Step(overlay) == 17)
                madeRowListed =
                    madeRowListed ||
                    At("UI Root/CharacterInfo/Panel/CharacterListPanel/ScrollView/Grid/094219999");
            TapCatcherOf(overlay);
            StepSeconds(1.0);
            if (State() != 0) read();
        }
        ASSERT_EQ(State(), 0);
        EXPECT_EQ(shown.lines, LinesOf(203)) << "each line of the walk once, in its order";
        EXPECT_TRUE(madeRowListed) << "the made character's row is the one equipped";
        EXPECT_EQ(Query("SELECT character_level || '/' || piece_count || '/' || is_select_sub1 || '/' || "
                        "is_select FROM p_character_info WHERE character_id = 1113001"),
                  "1/0/1/0")
            << "made and placed in the first sub slot";
        EXPECT_EQ(Query("SELECT tutorial || '/' || is_first_gacha FROM p_info"), "3/1");
        EXPECT_EQ(data.PlayerInfo->_tutorial(), 3);
        EXPECT_EQ(data.PlayerInfo->_is_first_gacha(), 1);
        EXPECT_FALSE(IsActive(overlay));

        // The notice board, and behind it the day's check-in.
        ASSERT_TRUE(Until([&] { return IsActive("UI Root/PF_ShowLandmark"); }, 300)) << "the notice board";
        StepSeconds(1.0);
        Tap(At("UI Root/PF_ShowLandmark/Sprite/buttonClose"));
        ASSERT_TRUE(Until([&] { return IsActive("UI Root/TodayCheck"); }, 600))
            << "closing the board brings the check-in";
        // Escape works again: it closes the day's reward note, then the check-in.
        for (int i = 0; i < 4 && IsActive("UI Root/TodayCheck"); ++i) {
            StepSeconds(1.5);
            PressBack();
            StepSeconds(0.5);
        }
        EXPECT_FALSE(IsActive("UI Root/TodayCheck"));
    }

    struct Lesson {
        int n;
        int stage;
        const char* overlay;
        int state;
        int lines;  // the dialogue group of its lines
        // Each letter one move of the player: c a catcher tap, p pairs until the step moves on,
        // s one tile tapped, w a wait for the board or an animation to move the step on.
        const char* moves;
    };
    // The board lessons in their order: each starts with its stage, its end begins the stage.
    static constexpr Lesson kLessons[] = {
        {4, 200110401, "PF_Tutorial_2", 4, 204, "cccpcc"},
        {5, 200110406, "PF_Tutorial_5", 6, 206, "ccscc"},
        {6, 200110501, "PF_Tutorial_4", 5, 205, "ccpwcc"},
        {7, 200110601, "PF_Tutorial_8", 9, 210, "cccpc"},
        {8, 200110606, "PF_Tutorial_7", 8, 209, "ccpccpwcc"},
        {9, 200110701, "PF_Tutorial_6", 7, 207, "ccwccc"},
    };
    void Lessons() {
        for (const Lesson& l : kLessons) ASSERT_NO_FATAL_FAILURE(PlayLesson(l));
    }
    // The countdowns the lesson's bombs show, in list order, -1 for one not shown; bombs that
    // left the board are not listed.
    std::vector<int> BombCountdowns(engine::GameObject& lesson) {
        std::vector<int> shown;
        engine::GameObject* list = lesson.Find("TileList_0");
        for (std::size_t i = 0; list != nullptr && i < list->ChildCount(); ++i) {
            engine::GameObject* child = list->Child(i);
            auto* t = child->Get<TileInfo>();
            if (t == nullptr || !TileKinds::IsBomb(t->m_nType) || !child->ActiveInHierarchy() ||
                !t->IsShown())
                continue;
            engine::GameObject* timer = child->Find("NormalState/SpriteBurstTile/Timer");
            const ui::Label* label = timer != nullptr ? timer->Get<ui::Label>() : nullptr;
            int value = -1;
            if (label != nullptr && timer->ActiveInHierarchy() && !label->Text().empty() &&
                label->Text().find_first_not_of("0123456789") == std::string::npos)
                value = std::stoi(label->Text());
            shown.push_back(value);
        }
        return shown;
    }
    // One lesson from the map: its stage's ready screen, the lesson's moves, then the stage played
    // out. `beforeMove` sees the lesson's overlay before each move and once after the last.
    void PlayLesson(const Lesson& l,
                    const std::function<void(engine::GameObject& lesson, int move)>& beforeMove = {}) {
        GameDataManager& data = GameDataManager::Ins();
        SCOPED_TRACE(l.overlay);
        // The stages between come from the save: every one before the lesson's cleared and
        // its city's stamp given.
        std::vector<int> before;
        for (const r_stage_info& r : *data.RefStageInfoList)
            if (r._stage_id() < l.stage) before.push_back(r._stage_id());
        SeedStages(l.stage, before);
        Exec("UPDATE p_info SET carrier = 5;");  // the days between refill the carriers
        Relogin();
        EnterMain();
        EXPECT_EQ(State(), 0);
        Main()->OpenReadyToPlay(Ref(l.stage));
        ASSERT_NO_FATAL_FAILURE(ReadyAndStart(l.stage));
        ASSERT_TRUE(Until([&] { return GetEngine().FindObject(l.overlay) != nullptr; }, 600))
            << "the play scene's start picks lesson " << l.n;
        EXPECT_EQ(State(), l.state);
        engine::GameObject* lesson = GetEngine().FindObject(l.overlay);
        auto* ctr = lesson->Get<TutorialStep>();
        ASSERT_NE(ctr, nullptr);
        ASSERT_TRUE(Until([&] { return ctr->mainIndex == 1; }, 300)) << "the lesson's board is built";
        StepSeconds(0.5);
        LinesShown shown;
        shown.Read(lesson, ctr->mainIndex);
        int move = 0;
        for (const char* m = l.moves; *m != '\0'; ++m, ++move) {
            SCOPED_TRACE(testing::Message()
                         << "move " << move << " '" << *m << "' at step " << ctr->mainIndex);
            if (beforeMove) ASSERT_NO_FATAL_FAILURE(beforeMove(*lesson, move));
            const int at = ctr->mainIndex;
            if (*m == 'c') {
                Tap(Below(lesson, "SpriteClick"));
                StepSeconds(0.5);
            } else if (*m == 's') {
                const Cells grid = TilesOf(lesson->Find("TileList_0"));
                TileInfo* first = nullptr;
                for (const auto& row : grid)
                    for (TileInfo* t : row) first = first != nullptr ? first : t;
                ASSERT_NE(first, nullptr);
                Tap(&first->GetGameObject());
                StepSeconds(0.5);
            } else if (*m == 'p') {
                for (int guard = 0; guard < 60 && ctr->mainIndex == at; ++guard) {
                    if (!TapAPair(TilesOf(lesson->Find("TileList_0")), 1.0)) StepSeconds(0.5);
                }
            } else {
                ASSERT_TRUE(Until([&] { return ctr->mainIndex != at; }, 1200));
                StepSeconds(0.5);
            }
            shown.Read(lesson, ctr->mainIndex);
            if (State() == 0) break;
            ASSERT_GT(ctr->mainIndex, at) << "the move moves the lesson on";
        }
        EXPECT_EQ(shown.lines, LinesOf(l.lines)) << "each line of the lesson once, in its order";
        if (beforeMove && State() != 0) ASSERT_NO_FATAL_FAILURE(beforeMove(*lesson, move));
        ASSERT_TRUE(Until([&] { return State() == 0; }, 300)) << "the lesson's last step";
        EXPECT_EQ(data.PlayerInfo->_tutorial(), l.n);
        ASSERT_TRUE(Until([&] { return Query("SELECT tutorial FROM p_info") == std::to_string(l.n); }, 300));
        ASSERT_NO_FATAL_FAILURE(PlayOut());
    }
    // The ready screen's ready and start buttons, tapped; the play scene loads.
    void ReadyAndStart(int stageId) {
        const std::string ready = "UI Root/ReadyToPlay/PlayInfoPanel/UpPanel/ReadyButton";
        const std::string start = "UI Root/ReadyToPlay/ItemListPanel/ItemPanel/StartButton";
        ASSERT_TRUE(Until([&] { return IsActive(ready); }, 600)) << "the ready screen of " << stageId;
        StepSeconds(1.0);
        Tap(At(ready));
        ASSERT_TRUE(Until([&] { return IsActive(start); }, 600));
        StepSeconds(1.0);
        Tap(At(start));
        ASSERT_TRUE(Until([&] { return PlayScene(); }, 1200)) << "stage " << stageId << " loads";
        ASSERT_NE(GameDataManager::Ins().G_IntoPlayScene->GetSelectStageInfo(), nullptr);
        EXPECT_EQ(GameDataManager::Ins().G_IntoPlayScene->GetSelectStageInfo()->_stage_id(), stageId);
    }
};

// The walkthrough's skip button answers a finger off its centre: the tap-anywhere catcher lies
// beneath it. The skip saves the walkthrough done and removes the overlay.
TEST_F(FirstRunRoadTest, TheMapWalksSkipButtonAnswersATapOffItsCentre) {
    ASSERT_NO_FATAL_FAILURE(FromTheTitle("건너뛰기"));
    SkipTheStory();
    engine::GameObject* overlay = GetEngine().FindObject("UI Root/PF_Tutorial_0");
    ASSERT_NE(overlay, nullptr) << "the story's end starts the map walk";
    StepSeconds(1.1);
    ASSERT_TRUE(test::TapOffCentre(overlay->Find("SkipAnchor/Skip"), -0.6f, 0.5f));
    ASSERT_TRUE(Until([&] { return GetEngine().FindObject("UI Root/PF_Tutorial_0") == nullptr; }, 120));
    EXPECT_EQ(GameDataManager::Ins().PlayerInfo->_tutorial(), 1);
    EXPECT_EQ(Query("SELECT tutorial FROM p_info"), "1");
}

// A new player may take lesson 2's first pair beside its marks: the upper marked tile with another
// tile of its face, since all four show the same picture. The lesson still reads each line once,
// in order, with no empty box, and the tap after its last line starts the stage.
TEST_F(FirstRunRoadTest, AFirstPairTakenBesideTheMarksKeepsLessonTwosLinesInStep) {
    ASSERT_NO_FATAL_FAILURE(FromTheTitle("옆자리"));
    SkipTheStory();
    ASSERT_NO_FATAL_FAILURE(MapWalk());
    ASSERT_NO_FATAL_FAILURE(LessonTwo(true));
}

// The bomb lesson does what its lines say: while it says the numbers go down, the bombs' numbers
// go down on the board; once it says the bombs exploded, they are gone from it.
TEST_F(FirstRunRoadTest, TheBombLessonsNumbersGoDownAndItsBombsLeaveTheBoard) {
    NewPlayer();
    Exec("UPDATE p_info SET tutorial = 8, is_first_gacha = 1;");
    GetEngine().GetPreferences().SetInt("isShowWebView", 1);  // the notice board was read before
    const Lesson& bombLesson = kLessons[std::size(kLessons) - 1];
    ASSERT_EQ(bombLesson.n, 9);
    bool counted = false, gone = false;
    ASSERT_NO_FATAL_FAILURE(PlayLesson(bombLesson, [&](engine::GameObject& lesson, int move) {
        if (move == 0) {
            const std::vector<int> start = BombCountdowns(lesson);
            ASSERT_EQ(start.size(), 2u) << "two bombs on the lesson's board";
            StepSeconds(2.0);
            const std::vector<int> later = BombCountdowns(lesson);
            ASSERT_EQ(later.size(), 2u);
            for (std::size_t i = 0; i < start.size(); ++i) {
                EXPECT_GT(start[i], 0) << "bomb " << i << " shows its number";
                EXPECT_LT(later[i], start[i]) << "bomb " << i << "'s number goes down";
                EXPECT_GE(later[i], 10) << "and waits for the player at 10";
            }
            counted = true;
        } else if (move == 3) {
            EXPECT_EQ(BombCountdowns(lesson), std::vector<int>{}) << "the exploded bombs left the board";
            gone = true;
        }
    }));
    EXPECT_TRUE(counted);
    EXPECT_TRUE(gone);
    EXPECT_EQ(Query("SELECT tutorial FROM p_info"), "9");
}

TEST_F(FirstRunRoadTest, ANewPlayerPlaysEveryTutorialThroughToPlainPlay) {
    ASSERT_NO_FATAL_FAILURE(FromTheTitle("길손"));
    GameDataManager& data = GameDataManager::Ins();
    const int carriers = data.PlayerInfo->_carrier();
    EXPECT_EQ(Query("SELECT isClear FROM p_stage_info WHERE stage_id = 200110101"), "1");
    engine::GameObject* story = GetEngine().FindObject("PF_Dialogue");
    ASSERT_NE(story, nullptr) << "the opening story plays";
    EXPECT_EQ(GetEngine().FindObject("UI Root/PF_Tutorial_0"), nullptr);
    SkipTheStory();
    ASSERT_NO_FATAL_FAILURE(MapWalk());
    EXPECT_EQ(data.PlayerInfo->_tutorial(), 1);
    EXPECT_EQ(Query("SELECT tutorial FROM p_info"), "1");
    EXPECT_EQ(data.PlayerInfo->_carrier(), carriers - 1);
    ASSERT_NO_FATAL_FAILURE(LessonTwo(false));

    // The banner hands the stage over to play; played out, its finish books the clear.
    EXPECT_EQ(Query("SELECT score FROM p_stage_info WHERE stage_id = 200110101"), "0");
    ASSERT_NO_FATAL_FAILURE(PlayOut());

    // Stages 2 to 5 by the result's next button and the ready screen, each played out.
    for (int stage = 200110102; stage <= 200110105; ++stage) {
        SCOPED_TRACE(stage);
        ASSERT_NO_FATAL_FAILURE(NextFromTheResult());
        EXPECT_EQ(State(), 0) << "no tutorial is due between the lessons";
        ASSERT_NO_FATAL_FAILURE(ReadyAndStart(stage));
        EXPECT_EQ(State(), 0);
        ASSERT_NO_FATAL_FAILURE(PlayOut());
    }
    EXPECT_EQ(data.PlayerInfo->_tutorial(), 2);

    // Tutorial 3: the fifth clear's next button leads to the map, where the draw walk starts.
    const int gems = data.PlayerInfo->_gem();
    ASSERT_NO_FATAL_FAILURE(NextFromTheResult());
    ASSERT_NO_FATAL_FAILURE(DrawWalk(gems));

    // Lessons 4 to 9, each at its stage, then the stage itself.
    ASSERT_NO_FATAL_FAILURE(Lessons());
    EXPECT_EQ(data.PlayerInfo->_tutorial(), 9);
    EXPECT_EQ(data.PlayerInfo->_is_first_gacha(), 1);
    EXPECT_EQ(Query("SELECT tutorial || '/' || is_first_gacha FROM p_info"), "9/1");

    // A fresh launch: the title logs in from the same save and lands on the map with no tutorial.
    LoadScene("StartScene");
    ASSERT_TRUE(Until([&] { return Main() != nullptr && Main()->IsStartUpDone(); }, 3600))
        << "the title leads into the main scene";
    EXPECT_EQ(data.PlayerInfo->_tutorial(), 9);
    EXPECT_EQ(data.PlayerInfo->_is_first_gacha(), 1);
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(GetEngine().FindObject("UI Root/PF_Tutorial_0"), nullptr);
    EXPECT_EQ(GetEngine().FindObject("UI Root/PF_Tutorial_3"), nullptr);
}

}  // namespace
}  // namespace volix
